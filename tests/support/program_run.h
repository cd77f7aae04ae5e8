// Runs a real program binary as a user does: in a fresh temporary
// directory, with real files, under real limits and signals.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct RunOptions {
  // Run without the privilege to override file permissions: as root, as
  // the unprivileged user below; any other user has no such privilege.
  bool withoutPrivileges = false;
  std::optional<unsigned> openFileLimit;  // ulimit -n
  std::optional<unsigned> fileSizeLimit;  // ulimit -f, in bytes
  bool interruptWhenBlocked = false;      // send SIGINT once the program waits in a host call
  // Standard output a pipe that is full before the program starts and is
  // read only after the break of interruptWhenBlocked has been sent.
  bool fullStandardOutput = false;
  bool probeCalls = false;  // note heap use and the host calls on the program's own files
  // Faults that the probe makes on the program's own files (implies
  // probeCalls): "index:fault,...", see call_probe.cpp.
  std::string faults;
  // A run that has not ended by then is killed and counts as hung.
  std::chrono::milliseconds timeout{60000};
};

// One read or write of the program's own files, as the host saw it.
struct Transfer {
  char direction;         // 'r' or 'w'
  std::size_t requested;  // bytes asked for
  long result;            // bytes moved, or -1
  friend bool operator==(const Transfer&, const Transfer&) = default;
};

// One host call on the program's own files, as the probe saw it.
struct HostCall {
  char kind;              // 'o' open, 's' status, 'r' read, 'w' write, 'c' close
  std::string file;       // the name the file was opened by
  std::size_t requested;  // bytes asked for by a read or write
  long result;            // bytes moved, the handle, 0, or -1
  friend bool operator==(const HostCall&, const HostCall&) = default;
};

struct RunResult {
  int exitCode = -1;  // -1 when the process ended by a signal
  int signal = 0;     // the signal that ended it, 0 otherwise
  bool hung = false;  // killed when its time was up
  // withoutPrivileges as root: the host let no process switch to the
  // unprivileged user, and the program did not run.
  bool noUnprivilegedUser = false;
  std::string standardOutput;
  std::string standardError;
  bool usedHeap = false;            // with probeCalls: main allocated on the heap
  std::vector<Transfer> transfers;  // with probeCalls: reads and writes, in the order made
  std::vector<HostCall> calls;      // with probeCalls: every call, in the order made
};

// The user nobody: a uid without privileges, so that access checks are real
// when the suite runs as root.
inline constexpr unsigned unprivilegedUser = 65534;

// True when the suite runs with the privilege to override file permissions.
bool runsAsRoot();

// The path of a program built with the suite.
std::filesystem::path programPath(std::string_view name);
// The path of its dynamically linked copy, for runs that preload a probe or
// an injector (a statically linked program ignores LD_PRELOAD); every run
// with a probe or faults uses it.
std::filesystem::path preloadProgramPath(std::string_view name);

// The words that start a program of the build: the emulator's, when the
// programs are built for another CPU and run under one, then the binary and
// the arguments.
std::vector<std::string> programCommand(const std::filesystem::path& binary,
                                        const std::vector<std::string>& arguments = {});
// The words as an exec call takes them: a pointer to each, then a null
// pointer; valid while the words live. (POSIX runners.)
std::vector<char*> pointersTo(const std::vector<std::string>& words);
// Whether the programs run under an emulator.
bool runsUnderEmulator();
// How many runs one test process may have going at once, of the wanted
// count: one under an emulator, where a child forked while another thread
// of the process runs may hang.
unsigned concurrentRuns(unsigned wanted);

// A run in the making: what a host's runner prepares before the start, and
// what it holds of the started program until it has collected the result.
struct PreparedRun;
struct StartedRun;

// A fresh temporary directory, removed with everything in it at the end.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path path(std::string_view name) const { return directory_ / name; }

  void write(std::string_view name, std::string_view bytes) const;
  // The exact bytes of a file, or nothing when it does not exist.
  std::optional<std::string> read(std::string_view name) const;
  bool exists(std::string_view name) const;

  // Runs the named program with this directory as its current directory,
  // no arguments, and standard input from /dev/null.
  RunResult run(std::string_view program, const RunOptions& options = {}) const;

 private:
  // A run is made in three steps: the command, environment and files are
  // made ready, the program is started, and its outputs and end are taken.
  PreparedRun prepare(std::string_view program, const RunOptions& options) const;
  StartedRun spawn(const PreparedRun& run, const RunOptions& options) const;
  RunResult collect(const PreparedRun& run, StartedRun& started, const RunOptions& options) const;

  std::filesystem::path directory_;
};

// The report line of a run-time error with any location: "Runtime error NNN at ".
std::string reportPrefix(int errorNumber);

// Whether the output is one report line of the error at any place:
// "Runtime error NNN at SSSS:OOOO." and the line end.
bool isReportLine(const std::string& output, int errorNumber);

// Runs the program on this "input.txt" in a fresh directory and checks a
// normal run: exit code 0, nothing on standard output, and exactly these
// bytes in "output.txt".
void expectNormalRun(std::string_view program, std::string_view input,
                     const std::string& expectedOutput);

// The name of a parameterised case from its `name` member.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& parameter) {
  return parameter.param.name;
}

}  // namespace testing_support
