// The run-time frame as users meet it, with real fault conditions: missing
// and refused files, exhausted handles, a full device, a file-size limit,
// and the break key during a blocked read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "program_run.h"

namespace {

using testing_support::reportPrefix;
using testing_support::RunOptions;
using testing_support::Sandbox;
using testing_support::unprivilegedUser;

constexpr const char* programs[] = {"pairline", "pairring"};

std::string parameterName(const testing::TestParamInfo<const char*>& parameter) {
  return parameter.param;
}

class Frame : public testing::TestWithParam<const char*> {
 protected:
  const char* program() const { return GetParam(); }
};

TEST_P(Frame, NormalRunPrintsNothing) {
  Sandbox sandbox;
  sandbox.write("input.txt", "PT\r\n");
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "");
}

TEST_P(Frame, BreakDuringBlockedReadEndsWith255Silently) {
  Sandbox sandbox;
  ASSERT_EQ(mkfifo(sandbox.path("input.txt").c_str(), 0666), 0);
  sandbox.write("output.txt", "old");
  RunOptions options;
  options.interruptWhenBlocked = true;
  const auto run = sandbox.run(program(), options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(sandbox.read("output.txt"), "old");
}

TEST_P(Frame, OutputToACharacterDeviceIsWrittenPerStatement) {
  Sandbox sandbox;
  sandbox.write("input.txt", "PT\r\n");
  std::filesystem::create_symlink("/dev/null", sandbox.path("output.txt"));
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "");
}

#if !defined(BATCHSIX_SANITIZED)
// The host sees the program's files only in whole buffers: input in
// pieces of up to 128 bytes, a short output in one write at the close.
TEST_P(Frame, RunMakesNoHeapAllocationAndMovesWholeBuffers) {
  Sandbox sandbox;
  sandbox.write("input.txt", std::string(200, 'P') + "T\r\nmore\r\n");
  RunOptions options;
  options.probeCalls = true;
  const auto run = sandbox.run(program(), options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.usedHeap);
  using testing_support::Transfer;
  const std::vector<Transfer> expected = {{'r', 128, 128}, {'r', 128, 81}, {'w', 3, 3}};
  EXPECT_EQ(run.transfers, expected);
}
#endif

INSTANTIATE_TEST_SUITE_P(Programs, Frame, testing::ValuesIn(programs), parameterName);

// ---------------------------------------------------------------------------
// Faults made real. Each case prepares the directory and the run, and names
// the error the run must end with and what "output.txt" must then hold.
// ---------------------------------------------------------------------------

constexpr std::filesystem::perms readOnly = std::filesystem::perms::owner_read |
                                            std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read;

struct FaultCase {
  const char* name;
  void (*prepare)(const Sandbox&, RunOptions&);
  int errorNumber;
  std::optional<std::string> output;  // nothing: "output.txt" does not exist
  bool outputIsNoPlainFile = false;   // a device or a directory: not read back
};

const FaultCase faultCases[] = {
    {"MissingInput", [](const Sandbox& s, RunOptions&) { s.write("output.txt", "old"); }, 2,
     "old"},
    {"InputIsADirectory",
     [](const Sandbox& s, RunOptions&) { std::filesystem::create_directory(s.path("input.txt")); },
     5, std::nullopt},
    {"InputBelowAPlainFile",
     [](const Sandbox& s, RunOptions&) {
       s.write("plain", "");
       std::filesystem::create_symlink(s.path("plain/input.txt"), s.path("input.txt"));
     },
     3, std::nullopt},
    {"ReadOnlyOutput",
     [](const Sandbox& s, RunOptions& options) {
       s.write("input.txt", "PT\r\n");
       s.write("output.txt", "old");
       std::filesystem::permissions(s.path("output.txt"), readOnly);
       options.user = unprivilegedUser;
     },
     5, "old"},
    {"OutputIsADirectory",
     [](const Sandbox& s, RunOptions& options) {
       s.write("input.txt", "PT\r\n");
       std::filesystem::create_directory(s.path("output.txt"));
       options.user = unprivilegedUser;
     },
     5, std::nullopt, true},
    {"OutputInMissingDirectory",
     [](const Sandbox& s, RunOptions&) {
       s.write("input.txt", "PT\r\n");
       std::filesystem::create_symlink(s.path("missing/output.txt"), s.path("output.txt"));
     },
     2, std::nullopt},
    {"TooManyOpenFiles",
     [](const Sandbox& s, RunOptions& options) {
       s.write("input.txt", "PT\r\n");
       options.openFileLimit = 5;  // the five standard handles take them all
     },
     4, std::nullopt},
    {"OutputOnAFullDevice",
     [](const Sandbox& s, RunOptions&) {
       s.write("input.txt", "PT\r\n");
       std::filesystem::create_symlink("/dev/full", s.path("output.txt"));
     },
     101, std::nullopt, true},
    {"FileSizeLimitRefusesOutput",
     [](const Sandbox& s, RunOptions& options) {
       s.write("input.txt", "PT\r\n");
       options.fileSizeLimit = 0;
     },
     101, ""},
};

class Faults : public testing::TestWithParam<std::tuple<const char*, FaultCase>> {};

TEST_P(Faults, EndTheRunWithTheirNumber) {
  const auto& [program, fault] = GetParam();
  Sandbox sandbox;
  RunOptions options;
  fault.prepare(sandbox, options);
  const auto run = sandbox.run(program, options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, fault.errorNumber);
  // "Runtime error NNN at 0000:OOOO." and the line end: the check in the main file.
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(fault.errorNumber) + "0000:", 0), 0u)
      << run.standardOutput;
  EXPECT_EQ(run.standardOutput.size(), reportPrefix(fault.errorNumber).size() + 12);
  EXPECT_EQ(run.standardOutput.substr(run.standardOutput.size() - 3), ".\r\n");
  if (!fault.outputIsNoPlainFile) {
    EXPECT_EQ(sandbox.read("output.txt"), fault.output);
  }
}

INSTANTIATE_TEST_SUITE_P(Real, Faults,
                         testing::Combine(testing::ValuesIn(programs),
                                          testing::ValuesIn(faultCases)),
                         [](const auto& parameter) {
                           return std::string(std::get<0>(parameter.param)) + "_" +
                                  std::get<1>(parameter.param).name;
                         });

}  // namespace
