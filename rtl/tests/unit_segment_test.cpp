// A unit that carries its own segment number: the build compiles this file
// with the number 0x0A05, as program_family does for a family's shared
// code. Every operation that halts at its caller reports this unit's
// segment and the line of the call.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "halt_capture.h"
#include "rtl/division.h"
#include "rtl/real6.h"
#include "rtl/stack.h"

namespace {

using CallerCase = rtl_testing::HaltingCall;

const rtl::Real6 largest{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}};
volatile std::int16_t zero = 0;

// Each call stands on the line recorded beside it, which the formatter
// must leave as it is.
// clang-format off
const CallerCase callerCases[] = {
    {"RunError", [] { rtl::RunError(106); }, 106, __LINE__},
    {"CheckIo", [] { rtl::IoResult = 3; rtl::checkIo(); }, 3, __LINE__},
    {"CheckStack", [] { rtl::checkStack(65535); }, 202, __LINE__},
    {"CheckedArithmetic", [] { rtl::checked::addReal(largest, largest); }, 205, __LINE__},
    {"IntegerDivision", [] { rtl::divide(std::int16_t{1}, zero); }, 200, __LINE__},
};
// clang-format on

class UnitSegment : public testing::TestWithParam<CallerCase> {};

TEST_P(UnitSegment, IsTheCallingUnitsNumberWithTheLineOfTheCall) {
  const CallerCase& c = GetParam();
  const auto halted = rtl_testing::runToHalt(c.call);
  EXPECT_EQ(halted.standardOutput,
            rtl_testing::haltReport(c.errorNumber, 0x0A05, static_cast<unsigned>(c.line)));
  EXPECT_EQ(halted.exitCode, c.errorNumber);
}

INSTANTIATE_TEST_SUITE_P(Calls, UnitSegment, testing::ValuesIn(callerCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
