// The run-time frame of the Windows programs as users meet it, with the
// fault conditions that Windows makes real: a missing "input.txt", folders
// in place of the files, a read-only "output.txt", and files that another
// program holds open without sharing them.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "every_program.h"
#include "program_run.h"

namespace {

using testing_support::isReportLine;
using testing_support::Program;
using testing_support::programCaseName;
using testing_support::programs;
using testing_support::Sandbox;

// A file held open by this process with no sharing at all, for as long as
// the object lives.
class HeldFile {
 public:
  explicit HeldFile(const std::filesystem::path& path)
      : handle_(CreateFileA(path.string().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

struct FaultCase {
  const char* name;
  // Prepares the folder; may hold a file open for the run.
  void (*prepare)(const Sandbox&, const char* input, std::optional<HeldFile>& held);
  int errorNumber;
  std::optional<std::string> output;  // nothing: "output.txt" is no plain file or does not exist
};

const FaultCase faultCases[] = {
    {"MissingInput",
     [](const Sandbox& s, const char*, std::optional<HeldFile>&) { s.write("output.txt", "old"); },
     2, "old"},
    {"InputIsAFolder",
     [](const Sandbox& s, const char*, std::optional<HeldFile>&) {
       std::filesystem::create_directory(s.path("input.txt"));
       s.write("output.txt", "old");
     },
     5, "old"},
    {"InputHeldWithoutSharing",
     [](const Sandbox& s, const char* input, std::optional<HeldFile>& held) {
       s.write("input.txt", input);
       s.write("output.txt", "old");
       held.emplace(s.path("input.txt"));
     },
     5, "old"},
    {"ReadOnlyOutput",
     [](const Sandbox& s, const char* input, std::optional<HeldFile>&) {
       s.write("input.txt", input);
       s.write("output.txt", "old");
       SetFileAttributesA(s.path("output.txt").string().c_str(), FILE_ATTRIBUTE_READONLY);
     },
     5, "old"},
    {"OutputIsAFolder",
     [](const Sandbox& s, const char* input, std::optional<HeldFile>&) {
       s.write("input.txt", input);
       std::filesystem::create_directory(s.path("output.txt"));
     },
     5, std::nullopt},
    {"OutputHeldWithoutSharing",
     [](const Sandbox& s, const char* input, std::optional<HeldFile>& held) {
       s.write("input.txt", input);
       held.emplace(s.path("output.txt"));
     },
     5, std::nullopt},
};

class Faults : public testing::TestWithParam<std::tuple<Program, FaultCase>> {};

TEST_P(Faults, EndTheRunWithTheirNumber) {
  const auto& [program, fault] = GetParam();
  Sandbox sandbox;
  std::optional<HeldFile> held;
  fault.prepare(sandbox, program.input, held);
  if (held) {
    ASSERT_TRUE(held->held());
  }
  const auto run = sandbox.run(program.name);
  held.reset();
  EXPECT_EQ(run.exitCode, fault.errorNumber);
  EXPECT_TRUE(isReportLine(run.standardOutput, fault.errorNumber)) << run.standardOutput;
  if (fault.output) {
    EXPECT_EQ(sandbox.read("output.txt"), fault.output);
  }
}

INSTANTIATE_TEST_SUITE_P(Real, Faults,
                         testing::Combine(testing::ValuesIn(programs),
                                          testing::ValuesIn(faultCases)),
                         programCaseName<FaultCase>);

// A normal run shows nothing.
class Programs : public testing::TestWithParam<Program> {};

TEST_P(Programs, NormalRunPrintsNothing) {
  Sandbox sandbox;
  sandbox.write("input.txt", GetParam().input);
  const auto run = sandbox.run(GetParam().name);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_TRUE(sandbox.read("output.txt").has_value());
}

INSTANTIATE_TEST_SUITE_P(Each, Programs, testing::ValuesIn(programs),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

}  // namespace
