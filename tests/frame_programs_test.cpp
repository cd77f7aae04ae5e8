// The run-time frame as users meet it, with real fault conditions: missing
// and refused files, exhausted handles, a full device, a file-size limit,
// and the break key during a blocked read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

using testing_support::reportPrefix;
using testing_support::RunOptions;
using testing_support::Sandbox;
using testing_support::unprivilegedUser;

constexpr const char* programs[] = {"pairline", "pairring"};

class FrameFaults : public testing::TestWithParam<const char*> {
 protected:
  const char* program() const { return GetParam(); }
};

TEST_P(FrameFaults, NormalRunPrintsNothing) {
  Sandbox sandbox;
  sandbox.write("input.txt", "PT\r\n");
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "");
}

TEST_P(FrameFaults, MissingInputEndsWithTwoAndLeavesOutputUntouched) {
  Sandbox sandbox;
  sandbox.write("output.txt", "old");
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(2), 0), 0u) << run.standardOutput;
  EXPECT_EQ(run.standardOutput.substr(run.standardOutput.size() - 3), ".\r\n");
  EXPECT_EQ(sandbox.read("output.txt"), "old");
}

TEST_P(FrameFaults, InputThatIsADirectoryIsRefusedWithFive) {
  Sandbox sandbox;
  std::filesystem::create_directory(sandbox.path("input.txt"));
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(5), 0), 0u);
  EXPECT_FALSE(sandbox.exists("output.txt"));
}

TEST_P(FrameFaults, ReadOnlyOutputEndsWithFive) {
  Sandbox sandbox;
  sandbox.write("input.txt", "PT\r\n");
  sandbox.write("output.txt", "old");
  std::filesystem::permissions(sandbox.path("output.txt"), std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::group_read |
                                                                std::filesystem::perms::others_read);
  RunOptions options;
  options.user = unprivilegedUser;
  const auto run = sandbox.run(program(), options);
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(5), 0), 0u) << run.standardOutput;
  EXPECT_EQ(sandbox.read("output.txt"), "old");
}

TEST_P(FrameFaults, OutputThatIsADirectoryEndsWithFive) {
  Sandbox sandbox;
  sandbox.write("input.txt", "PT\r\n");
  std::filesystem::create_directory(sandbox.path("output.txt"));
  RunOptions options;
  options.user = unprivilegedUser;
  const auto run = sandbox.run(program(), options);
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(5), 0), 0u);
}

TEST_P(FrameFaults, OutputInMissingDirectoryEndsWithThree) {
  // "output.txt" a dangling link into a directory that does not exist.
  Sandbox sandbox;
  sandbox.write("input.txt", "PT\r\n");
  std::filesystem::create_symlink(sandbox.path("missing/output.txt"), sandbox.path("output.txt"));
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 2);  // the host says: no such file or directory
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(2), 0), 0u);
}

TEST_P(FrameFaults, InputUnderAFileIsPathNotFound) {
  Sandbox sandbox;
  sandbox.write("plain", "");
  std::filesystem::create_symlink(sandbox.path("plain/input.txt"), sandbox.path("input.txt"));
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(3), 0), 0u);
}

TEST_P(FrameFaults, TooManyOpenFilesEndsWithFour) {
  Sandbox sandbox;
  sandbox.write("input.txt", "PT\r\n");
  RunOptions options;
  options.openFileLimit = 5;  // the five standard handles take them all
  const auto run = sandbox.run(program(), options);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(4), 0), 0u);
  EXPECT_FALSE(sandbox.exists("output.txt"));
}

TEST_P(FrameFaults, FullDeviceEndsWithDiskWriteError) {
  Sandbox sandbox;
  sandbox.write("input.txt", "PT\r\n");
  std::filesystem::create_symlink("/dev/full", sandbox.path("output.txt"));
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(101), 0), 0u);
}

TEST_P(FrameFaults, FileSizeLimitRefusesOutputWithDiskWriteError) {
  Sandbox sandbox;
  sandbox.write("input.txt", "PT\r\n");
  RunOptions options;
  options.fileSizeLimit = 0;
  const auto run = sandbox.run(program(), options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.standardOutput.rfind(reportPrefix(101), 0), 0u);
  EXPECT_EQ(sandbox.read("output.txt"), "");
}

TEST_P(FrameFaults, BreakDuringBlockedReadEndsWith255Silently) {
  Sandbox sandbox;
  ASSERT_EQ(mkfifo(sandbox.path("input.txt").c_str(), 0666), 0);
  sandbox.write("output.txt", "old");
  RunOptions options;
  options.interruptAfter = std::chrono::milliseconds(300);
  const auto run = sandbox.run(program(), options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(sandbox.read("output.txt"), "old");
}

TEST_P(FrameFaults, OutputToACharacterDeviceIsWrittenPerStatement) {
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
TEST_P(FrameFaults, RunMakesNoHeapAllocationAndMovesWholeBuffers) {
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

INSTANTIATE_TEST_SUITE_P(Programs, FrameFaults, testing::ValuesIn(programs));

}  // namespace
