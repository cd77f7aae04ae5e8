// Every program, with an input it reads without complaint: for the tests
// that hold for all six alike.
#pragma once

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include "program_families.h"

namespace testing_support {

struct Program {
  const char* name;
  const char* input;
};

inline constexpr Program programs[] = {
    {"pairline", "PT\r\n"},
    {"pairring", "PT\r\n"},
    {"peakcount", "2\r\n900 1000\r\n930 1100\r\n"},
    {"peakspan", "2\r\n900 1000\r\n930 1100\r\n"},
    {"rectrel", "0 0 4 4\r\n2 2 6 6\r\n"},
    {"rectarea", "0 0 4 4\r\n2 2 6 6\r\n"},
};

// The table names every program of the build, in the recorded order.
constexpr bool namesEveryRecordedProgram() {
  if (std::size(programs) != std::size(recordedPrograms)) return false;
  for (std::size_t at = 0; at < std::size(programs); ++at) {
    if (std::string_view(programs[at].name) != recordedPrograms[at]) return false;
  }
  return true;
}
static_assert(namesEveryRecordedProgram(), "a program of the build lacks its entry here");

inline void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

// The name of a case of a program and another table's case: "program_case".
template <typename Case>
std::string programCaseName(const ::testing::TestParamInfo<std::tuple<Program, Case>>& parameter) {
  return std::string(std::get<0>(parameter.param).name) + "_" + std::get<1>(parameter.param).name;
}

}  // namespace testing_support
