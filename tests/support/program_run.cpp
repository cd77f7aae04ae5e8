#include "program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace testing_support {
namespace {

[[noreturn]] void failInChild(const char* what) {
  std::perror(what);
  _exit(127);
}

void limit(int resource, rlim_t value) {
  const rlimit bounds{value, value};
  if (setrlimit(resource, &bounds) != 0) failInChild("setrlimit");
}

// Waits until the child runs the program and sleeps inside a host call
// (the only way the program ever sleeps), then sends it the break.
void interruptWhenBlocked(pid_t child, const std::string& binary) {
  const std::string process = "/proc/" + std::to_string(child);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ignored;
    const bool running = std::filesystem::read_symlink(process + "/exe", ignored) == binary;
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
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory_, ignored)) {
    if (!entry.is_symlink()) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(directory_, ignored);
}

void Sandbox::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path(name).string());
}

std::optional<std::string> Sandbox::read(std::string_view name) const {
  std::error_code ignored;
  if (!std::filesystem::exists(path(name), ignored)) return std::nullopt;
  // A device or a directory has no bytes to compare (and /dev/full never ends).
  if (!std::filesystem::is_regular_file(path(name))) {
    throw std::runtime_error(path(name).string() + " is not a plain file");
  }
  std::ifstream in(path(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Sandbox::exists(std::string_view name) const {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path(name), ignored));
}

RunResult Sandbox::run(std::string_view program, const RunOptions& options) const {
  std::string binary =
      (options.probeCalls ? preloadProgramPath(program) : programPath(program)).string();
  if (options.user) {
    // A copy the other user can surely execute, whatever the checkout's permissions.
    const auto copy = path(".programs") / program;
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(binary, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy.parent_path(), std::filesystem::perms::all);
    binary = copy.string();
  }
  const std::string heapReport = path(".heap-report").string();
  const std::string transferLog = path(".transfer-log").string();
  int output[2];
  if (pipe(output) != 0) throw std::system_error(errno, std::generic_category());

  const pid_t child = fork();
  if (child < 0) throw std::system_error(errno, std::generic_category());
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    close(nothing);
    if (chdir(directory_.c_str()) != 0) failInChild("chdir");
    if (options.probeCalls) {
      setenv("LD_PRELOAD", BATCHSIX_CALL_PROBE, 1);
      setenv("PROBE_HEAP_REPORT", heapReport.c_str(), 1);
      setenv("PROBE_TRANSFER_LOG", transferLog.c_str(), 1);
    }
    if (options.fileSizeLimit) limit(RLIMIT_FSIZE, *options.fileSizeLimit);
    if (options.user) {
      if (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0) {
        failInChild("setuid");
      }
    }
    // Close every descriptor but the standard three, then apply the limit.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (options.openFileLimit) limit(RLIMIT_NOFILE, *options.openFileLimit);
    char* const argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    execv(binary.c_str(), argv);
    failInChild("execv");
  }

  close(output[1]);
  std::thread interrupter;
  if (options.interruptWhenBlocked) {
    interrupter = std::thread([child, binary] { interruptWhenBlocked(child, binary); });
  }
  RunResult result;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(output[0], chunk, sizeof chunk);
    if (got > 0) {
      result.standardOutput.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(output[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (interrupter.joinable()) interrupter.join();
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  if (options.probeCalls) {
    result.usedHeap = std::filesystem::exists(heapReport);
    std::ifstream log(transferLog);
    Transfer transfer{};
    while (log >> transfer.direction >> transfer.requested >> transfer.result) {
      result.transfers.push_back(transfer);
    }
    std::error_code ignored;
    std::filesystem::remove(heapReport, ignored);
    std::filesystem::remove(transferLog, ignored);
  }
  return result;
}

void expectNormalRun(std::string_view program, std::string_view input,
                     const std::string& expectedOutput) {
  Sandbox sandbox;
  sandbox.write("input.txt", input);
  const auto run = sandbox.run(program);
  EXPECT_EQ(run.exitCode, 0) << program;
  EXPECT_EQ(run.standardOutput, "") << program;
  EXPECT_EQ(sandbox.read("output.txt"), expectedOutput) << program;
}

std::string reportPrefix(int errorNumber) {
  char text[32];
  std::snprintf(text, sizeof text, "Runtime error %03d at ", errorNumber);
  return text;
}

}  // namespace testing_support
