// The run-time frame as users meet it, with real fault conditions: missing
// and refused files, exhausted handles, a full device, a file-size limit,
// and the break key during a blocked read.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "every_program.h"
#include "program_run.h"
#include "statement_sites.h"

namespace {

using testing_support::isReportLine;
using testing_support::Program;
using testing_support::programCaseName;
using testing_support::programs;
using testing_support::RunOptions;
using testing_support::Sandbox;

class Frame : public testing::TestWithParam<Program> {
 protected:
  const char* program() const { return GetParam().name; }
};

TEST_P(Frame, NormalRunPrintsNothing) {
  Sandbox sandbox;
  sandbox.write("input.txt", GetParam().input);
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_TRUE(sandbox.read("output.txt").has_value());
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

// A break that arrives while the report waits for room in a full pipe is
// held off: the report is written whole and the run ends with its number.
TEST_P(Frame, BreakWhileTheReportWaitsIsHeldOff) {
  Sandbox sandbox;  // no "input.txt": the run ends with 2
  RunOptions options;
  options.fullStandardOutput = true;
  options.interruptWhenBlocked = true;
  const auto run = sandbox.run(program(), options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(isReportLine(run.standardOutput, 2)) << run.standardOutput;
}

// Runs the program with "output.txt" a FIFO and checks that it is written
// as a character device: the reader gets the bytes a disk file gets, and
// (where the calls can be watched) each line in one write of its own, made
// when its statement ends.
void expectFifoOutputLineByLine(const char* program, const char* input) {
  Sandbox disk;
  disk.write("input.txt", input);
  ASSERT_EQ(disk.run(program).exitCode, 0);
  const std::optional<std::string> expected = disk.read("output.txt");
  ASSERT_TRUE(expected.has_value());

  Sandbox sandbox;
  sandbox.write("input.txt", input);
  ASSERT_EQ(mkfifo(sandbox.path("output.txt").c_str(), 0666), 0);
  // Held open without waiting, so that the program's open finds a reader;
  // the pipe keeps the few lines until they are read.
  const int reader = open(sandbox.path("output.txt").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  RunOptions options;
#if !defined(BATCHSIX_SANITIZED)
  options.probeCalls = true;
#endif
  const auto run = sandbox.run(program, options);
  std::string received;
  char chunk[4096];
  for (ssize_t got; (got = read(reader, chunk, sizeof chunk)) > 0;) {
    received.append(chunk, static_cast<std::size_t>(got));
  }
  close(reader);
  EXPECT_EQ(run.exitCode, 0) << program;
  EXPECT_EQ(run.standardOutput, "") << program;
  EXPECT_EQ(received, *expected) << program;
#if !defined(BATCHSIX_SANITIZED)
  using testing_support::Transfer;
  std::vector<Transfer> lineWrites;
  for (std::size_t start = 0; start < received.size();) {
    const std::size_t end = received.find("\r\n", start) + 2;
    lineWrites.push_back({'w', end - start, static_cast<long>(end - start)});
    start = end;
  }
  std::vector<Transfer> writes;
  for (const Transfer& transfer : run.transfers) {
    if (transfer.direction == 'w') writes.push_back(transfer);
  }
  EXPECT_EQ(writes, lineWrites) << program;
#endif
}

TEST_P(Frame, OutputToACharacterDeviceIsWrittenPerStatement) {
  expectFifoOutputLineByLine(program(), GetParam().input);
}

#if !defined(BATCHSIX_SANITIZED)
// The host sees the program's files only in whole buffers: input in
// pieces of up to 128 bytes, a short output in one write at the close.
TEST(LetterPairs, RunMakesNoHeapAllocationAndMovesWholeBuffers) {
  for (const char* program : {"pairline", "pairring"}) {
    Sandbox sandbox;
    sandbox.write("input.txt", std::string(200, 'P') + "T\r\nmore\r\n");
    RunOptions options;
    options.probeCalls = true;
    const auto run = sandbox.run(program, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.usedHeap);
    using testing_support::Transfer;
    const std::vector<Transfer> expected = {{'r', 128, 128}, {'r', 128, 81}, {'w', 3, 3}};
    EXPECT_EQ(run.transfers, expected) << program;
  }
}

// The probe itself: a program that takes memory from the heap is seen to,
// so that a run in which the probe notes none has made none.
TEST(CallProbe, NotesAHeapAllocationOfMain) {
  Sandbox sandbox;
  sandbox.write("input.txt", "x\r\n");
  RunOptions options;
  options.probeCalls = true;
  const auto run = sandbox.run("heap_user", options);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.calls.empty()) << "the probe saw no call";
  EXPECT_TRUE(run.usedHeap);
}
#endif

#if defined(BATCHSIX_STATIC_PROGRAMS)
// Whether an executable of the given ELF class names a program interpreter.
// The file is of the machine the test runs on, so its byte order is native.
template <typename Header, typename Segment>
bool namesInterpreterIn(std::ifstream& in) {
  Header header{};
  in.seekg(0);
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  for (unsigned k = 0; in && k < header.e_phnum; ++k) {
    Segment segment{};
    in.seekg(static_cast<std::streamoff>(header.e_phoff + k * header.e_phentsize));
    in.read(reinterpret_cast<char*>(&segment), sizeof segment);
    if (in && segment.p_type == PT_INTERP) return true;
  }
  return false;
}

// Whether an executable names a program interpreter, the dynamic loader
// that would bind shared libraries before main; 32-bit and 64-bit files
// alike.
bool namesInterpreter(const std::filesystem::path& executable) {
  std::ifstream in(executable, std::ios::binary);
  unsigned char identity[EI_NIDENT] = {};
  in.read(reinterpret_cast<char*>(identity), sizeof identity);
  EXPECT_TRUE(in && std::memcmp(identity, ELFMAG, SELFMAG) == 0) << executable;
  switch (identity[EI_CLASS]) {
    case ELFCLASS32: return namesInterpreterIn<Elf32_Ehdr, Elf32_Phdr>(in);
    case ELFCLASS64: return namesInterpreterIn<Elf64_Ehdr, Elf64_Phdr>(in);
    default:
      ADD_FAILURE() << executable << ": an ELF class of neither 32 nor 64 bits";
      return false;
  }
}

// A release program is linked statically and loads nothing; the copy that
// the preloading tests run is linked dynamically, or the probe would see
// nothing at all.
TEST_P(Frame, ReleaseProgramIsStaticItsPreloadCopyDynamic) {
  EXPECT_FALSE(namesInterpreter(testing_support::programPath(program())));
  EXPECT_TRUE(namesInterpreter(testing_support::preloadProgramPath(program())));
}
#endif

INSTANTIATE_TEST_SUITE_P(Programs, Frame, testing::ValuesIn(programs),
                         testing_support::caseName<Program>);

// ---------------------------------------------------------------------------
// Faults made real. Each case prepares the directory and the run, and names
// the error the run must end with, the statement whose check reports it, and
// what "output.txt" must then hold.
// ---------------------------------------------------------------------------

constexpr std::filesystem::perms readOnly = std::filesystem::perms::owner_read |
                                            std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read;

using testing_support::SourceSite;
using testing_support::StatementSites;

struct FaultCase {
  const char* name;
  void (*prepare)(const Sandbox&, RunOptions&, const char* input);
  int errorNumber;
  SourceSite StatementSites::*statement;
  std::optional<std::string> output;  // nothing: "output.txt" does not exist
  bool outputIsNoPlainFile = false;   // a device or a directory: not read back
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const FaultCase faultCases[] = {
    {"MissingInput",
     [](const Sandbox& s, RunOptions&, const char*) { s.write("output.txt", "old"); }, 2,
     &StatementSites::openInput, "old"},
    {"InputIsADirectory",
     [](const Sandbox& s, RunOptions&, const char*) {
       std::filesystem::create_directory(s.path("input.txt"));
     },
     5, &StatementSites::openInput, std::nullopt},
    {"InputBelowAPlainFile",
     [](const Sandbox& s, RunOptions&, const char*) {
       s.write("plain", "");
       std::filesystem::create_symlink(s.path("plain/input.txt"), s.path("input.txt"));
     },
     3, &StatementSites::openInput, std::nullopt},
    {"ReadOnlyOutput",
     [](const Sandbox& s, RunOptions&, const char* input) {
       s.write("input.txt", input);
       s.write("output.txt", "old");
       std::filesystem::permissions(s.path("output.txt"), readOnly);
     },
     5, &StatementSites::openOutput, "old"},
    {"OutputIsADirectory",
     [](const Sandbox& s, RunOptions&, const char* input) {
       s.write("input.txt", input);
       std::filesystem::create_directory(s.path("output.txt"));
     },
     5, &StatementSites::openOutput, std::nullopt, true},
    // The host lets root create a file in any folder: root runs this as an
    // unprivileged user.
    {"OutputInAFolderWithoutWritePermission",
     [](const Sandbox& s, RunOptions& options, const char* input) {
       s.write("input.txt", input);
       std::filesystem::permissions(s.directory(),
                                    std::filesystem::perms::owner_write |
                                        std::filesystem::perms::group_write |
                                        std::filesystem::perms::others_write,
                                    std::filesystem::perm_options::remove);
       options.withoutPrivileges = true;
     },
     5, &StatementSites::openOutput, std::nullopt},
    {"OutputInMissingDirectory",
     [](const Sandbox& s, RunOptions&, const char* input) {
       s.write("input.txt", input);
       std::filesystem::create_symlink(s.path("missing/output.txt"), s.path("output.txt"));
     },
     2, &StatementSites::openOutput, std::nullopt},
    {"TooManyOpenFiles",
     [](const Sandbox& s, RunOptions& options, const char* input) {
       s.write("input.txt", input);
       options.openFileLimit = 5;  // the five standard handles take them all
     },
     4, &StatementSites::openInput, std::nullopt},
    {"OutputOnAFullDevice",
     [](const Sandbox& s, RunOptions&, const char* input) {
       s.write("input.txt", input);
       std::filesystem::create_symlink("/dev/full", s.path("output.txt"));
     },
     101, &StatementSites::writeFirstLine, std::nullopt, true},
    {"FileSizeLimitRefusesOutput",
     [](const Sandbox& s, RunOptions& options, const char* input) {
       s.write("input.txt", input);
       options.fileSizeLimit = 0;
     },
     101, &StatementSites::closeOutput, ""},
};

class Faults : public testing::TestWithParam<std::tuple<Program, FaultCase>> {};

TEST_P(Faults, EndTheRunWithTheirNumber) {
  const auto& [program, fault] = GetParam();
  Sandbox sandbox;
  RunOptions options;
  fault.prepare(sandbox, options, program.input);
  if (options.withoutPrivileges && !testing_support::runsAsRoot() &&
      access(sandbox.directory().c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this user may write where the permissions forbid it";
  }
  const auto run = sandbox.run(program.name, options);
  if (run.noUnprivilegedUser) GTEST_SKIP() << "the host lets no process switch to uid 65534";
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, fault.errorNumber);
  const StatementSites* statements = testing_support::statementsOf(program.name);
  ASSERT_NE(statements, nullptr);
  EXPECT_EQ(run.standardOutput,
            testing_support::reportAt(fault.errorNumber, statements->*fault.statement));
  if (!fault.outputIsNoPlainFile) {
    EXPECT_EQ(sandbox.read("output.txt"), fault.output);
  }
}

INSTANTIATE_TEST_SUITE_P(Real, Faults,
                         testing::Combine(testing::ValuesIn(programs),
                                          testing::ValuesIn(faultCases)),
                         programCaseName<FaultCase>);

}  // namespace
