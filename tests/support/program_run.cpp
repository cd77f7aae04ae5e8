#include "program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace testing_support {
namespace {

// In the child before exec: system calls only, no library state that
// another thread of the suite might have held at the fork.
[[noreturn]] void failInChild(const char* what, int exitCode = 127) {
  const std::string_view text(what);
  if (::write(STDERR_FILENO, text.data(), text.size()) < 0) _exit(exitCode);
  _exit(exitCode);
}

constexpr int noUnprivilegedUser = 125;
constexpr std::string_view noUnprivilegedUserText = "cannot run as the unprivileged user\n";

void limit(int resource, rlim_t value) {
  const rlimit bounds{value, value};
  if (setrlimit(resource, &bounds) != 0) failInChild("setrlimit failed\n");
}

// The command line of a process, its words each ended by a NUL, as the
// host shows it; empty once the process has gone.
std::string commandLineOf(pid_t process) {
  std::ifstream in("/proc/" + std::to_string(process) + "/cmdline", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until the child runs the program (its command line is the one the
// run started: under an emulator, which runs the tests too, the process's
// file is the emulator's before the exec and after it) and sleeps inside a
// host call (the only way the program ever sleeps), then sends it the break.
void interruptWhenBlocked(pid_t child, const std::string& commandLine) {
  const std::string process = "/proc/" + std::to_string(child);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const bool running = commandLineOf(child) == commandLine;
    std::ifstream stat(process + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    if (running && state == "S") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGINT);
}

}  // namespace

std::filesystem::path programPath(std::string_view name) {
  return std::filesystem::path(BATCHSIX_PROGRAM_DIR) / name;
}

std::filesystem::path preloadProgramPath(std::string_view name) {
  return std::filesystem::path(BATCHSIX_PRELOAD_PROGRAM_DIR) / name;
}

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "program-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category());
  directory_ = pattern;
  // Open to every user, so that a run under an unprivileged uid can work here.
  std::filesystem::permissions(directory_, std::filesystem::perms::all);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // Make everything removable again, whatever a test did to permissions.
  std::filesystem::permissions(directory_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory_, ignored)) {
    if (!entry.is_symlink()) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(directory_, ignored);
}

bool Sandbox::exists(std::string_view name) const {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path(name), ignored));
}

namespace {

constexpr std::string_view preloadSetting =
#if defined(BATCHSIX_SANITIZER_RUNTIME)
    // The sanitizer's run-time library must come first of all.
    "LD_PRELOAD=" BATCHSIX_SANITIZER_RUNTIME ":" BATCHSIX_CALL_PROBE;
#else
    "LD_PRELOAD=" BATCHSIX_CALL_PROBE;
#endif

// The environment of a run: the suite's own, without any preload or probe
// setting of its own, and with the probe's when the run has one. Under an
// emulator the preload goes to the emulator's command line instead, for
// the program alone: the emulator is a program of the build host, which
// cannot load the probe.
std::vector<std::string> runEnvironment(bool probing, const RunOptions& options,
                                        const std::string& heapReport, const std::string& callLog) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view setting(*entry);
    if (setting.starts_with("LD_PRELOAD=") || setting.starts_with("PROBE_")) continue;
    environment.emplace_back(setting);
  }
  if (probing) {
    if (!runsUnderEmulator()) environment.emplace_back(preloadSetting);
    environment.push_back("PROBE_HEAP_REPORT=" + heapReport);
    environment.push_back("PROBE_CALL_LOG=" + callLog);
    if (!options.faults.empty()) environment.push_back("PROBE_FAULTS=" + options.faults);
  }
  return environment;
}

// Fills the pipe until it takes no more, and gives the count of bytes.
std::size_t fillPipe(int writeEnd) {
  const int flags = fcntl(writeEnd, F_GETFL);
  fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
  const std::string filler(4096, '#');
  std::size_t filled = 0;
  for (;;) {
    const ssize_t put = ::write(writeEnd, filler.data(), filler.size());
    if (put > 0) {
      filled += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  // The program's writes must wait, not fail.
  fcntl(writeEnd, F_SETFL, flags);
  return filled;
}

}  // namespace

bool runsAsRoot() { return geteuid() == 0; }

// A run made ready: everything the child needs is made before the fork, as
// the child of a process with threads may only make system calls.
struct PreparedRun {
  bool probing = false;
  bool dropPrivileges = false;
  std::string directory;
  std::string heapReport;
  std::string callLog;
  std::vector<std::string> command;  // the program, after the emulator if there is one
  std::vector<std::string> environment;
};

// A started program, with the read ends of its standard output and error.
struct StartedRun {
  pid_t child = -1;
  int output = -1;
  int errors = -1;
  std::size_t filler = 0;  // bytes of fullStandardOutput's filler ahead of the program's
};

std::vector<char*> pointersTo(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

namespace {

// The child's side of a start, up to the exec: the standard handles, the
// directory, the user, the limits. System calls only.
[[noreturn]] void startInChild(const PreparedRun& run, const RunOptions& options,
                               char* const argv[], char* const environment[], int output,
                               int errors) {
  dup2(output, STDOUT_FILENO);
  dup2(errors, STDERR_FILENO);
  const int nothing = open("/dev/null", O_RDONLY);
  dup2(nothing, STDIN_FILENO);
  if (chdir(run.directory.c_str()) != 0) failInChild("chdir failed\n");
  if (options.fileSizeLimit) limit(RLIMIT_FSIZE, *options.fileSizeLimit);
  if (run.dropPrivileges) {
    if (setgroups(0, nullptr) != 0 || setgid(unprivilegedUser) != 0 ||
        setuid(unprivilegedUser) != 0) {
      failInChild(noUnprivilegedUserText.data(), noUnprivilegedUser);
    }
  }
  // Close every descriptor but the standard three, then apply the limit.
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  if (options.openFileLimit) limit(RLIMIT_NOFILE, *options.openFileLimit);
  execve(argv[0], argv, environment);
  failInChild("execve failed\n");
}

}  // namespace

RunResult Sandbox::run(std::string_view program, const RunOptions& options) const {
  const PreparedRun prepared = prepare(program, options);
  StartedRun started = spawn(prepared, options);
  return collect(prepared, started, options);
}

PreparedRun Sandbox::prepare(std::string_view program, const RunOptions& options) const {
  PreparedRun run;
  run.probing = options.probeCalls || !options.faults.empty();
  std::filesystem::path binary = run.probing ? preloadProgramPath(program) : programPath(program);
  run.dropPrivileges = options.withoutPrivileges && runsAsRoot();
  if (run.dropPrivileges) {
    // A copy the other user can surely execute, whatever the checkout's permissions.
    const auto copy = path(".programs") / program;
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(binary, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy.parent_path(), std::filesystem::perms::all);
    binary = copy;
  }
  run.directory = directory_.string();
  run.heapReport = path(".heap-report").string();
  run.callLog = path(".call-log").string();
  run.command = programCommand(binary);
  if (run.probing && runsUnderEmulator()) {
    // The emulator sets the preload for the program only, ahead of its file.
    run.command.insert(run.command.end() - 1, {"-E", std::string(preloadSetting)});
  }
  run.environment = runEnvironment(run.probing, options, run.heapReport, run.callLog);
  return run;
}

StartedRun Sandbox::spawn(const PreparedRun& run, const RunOptions& options) const {
  const std::vector<char*> argv = pointersTo(run.command);
  const std::vector<char*> environment = pointersTo(run.environment);
  int output[2];
  int errors[2];
  if (pipe2(output, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  if (pipe2(errors, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  StartedRun started;
  started.filler = options.fullStandardOutput ? fillPipe(output[1]) : 0;
  started.child = fork();
  if (started.child < 0) throw std::system_error(errno, std::generic_category());
  if (started.child == 0) {
    startInChild(run, options, argv.data(), environment.data(), output[1], errors[1]);
  }
  close(output[1]);
  close(errors[1]);
  started.output = output[0];
  started.errors = errors[0];
  return started;
}

RunResult Sandbox::collect(const PreparedRun& run, StartedRun& started,
                           const RunOptions& options) const {
  const pid_t child = started.child;
  std::thread interrupter;
  if (options.interruptWhenBlocked) {
    std::string commandLine;
    for (const std::string& word : run.command) commandLine += word + '\0';
    if (options.fullStandardOutput) {
      // The program waits on the full pipe until the break has been sent
      // and has had time to take effect.
      interruptWhenBlocked(child, commandLine);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } else {
      interrupter = std::thread([child, commandLine] { interruptWhenBlocked(child, commandLine); });
    }
  }
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  pollfd streams[2] = {{started.output, POLLIN, 0}, {started.errors, POLLIN, 0}};
  std::string* texts[2] = {&result.standardOutput, &result.standardError};
  int streamsOpen = 2;
  while (streamsOpen > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                              std::chrono::steady_clock::now());
    if (left.count() <= 0 && !result.hung) {
      kill(child, SIGKILL);
      result.hung = true;
    }
    const int ready = poll(streams, 2, result.hung ? -1 : static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno != EINTR) break;
    for (int k = 0; k < 2; ++k) {
      if (streams[k].fd < 0 || streams[k].revents == 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(streams[k].fd, chunk, sizeof chunk);
      if (got > 0) {
        texts[k]->append(chunk, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(streams[k].fd);
        streams[k].fd = -1;
        --streamsOpen;
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (interrupter.joinable()) interrupter.join();
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
    result.noUnprivilegedUser = run.dropPrivileges && result.exitCode == noUnprivilegedUser &&
                                result.standardError == noUnprivilegedUserText;
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  const std::size_t filler = started.filler;
  if (filler > 0) {
    if (result.standardOutput.size() >= filler &&
        result.standardOutput.find_first_not_of('#') >= filler) {
      result.standardOutput.erase(0, filler);
    } else {
      result.standardOutput = "(the filler of the pipe was lost)";
    }
  }
  if (run.probing) {
    result.usedHeap = std::filesystem::exists(run.heapReport);
    std::ifstream log(run.callLog);
    HostCall call{};
    while (log >> call.kind >> call.file >> call.requested >> call.result) {
      result.calls.push_back(call);
      if (call.kind == 'r' || call.kind == 'w') {
        result.transfers.push_back({call.kind, call.requested, call.result});
      }
    }
    std::error_code ignored;
    std::filesystem::remove(run.heapReport, ignored);
    std::filesystem::remove(run.callLog, ignored);
  }
  return result;
}

}  // namespace testing_support
