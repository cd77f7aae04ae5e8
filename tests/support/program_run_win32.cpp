// The Windows runner: each program's .exe started by CreateProcess in a
// fresh folder, standard input from the null device, standard output and
// standard error on pipes. The options that only POSIX has (another user,
// limits, the break signal, the call probe and its faults) are refused.
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "process_start_win32.h"
#include "program_run.h"

namespace testing_support {
namespace {

std::string hostErrorText(const char* what) {
  return std::string(what) + " failed with " + std::to_string(GetLastError());
}

HANDLE inheritedNullDevice() {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, OPEN_EXISTING, 0, nullptr);
}

// Everything the pipe brings until its writers have gone.
std::string drain(HANDLE readEnd) {
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(readEnd);
  return bytes;
}

// A pipe whose write end the program inherits.
void programPipe(HANDLE& readEnd, HANDLE& writeEnd) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
    throw std::runtime_error(hostErrorText("CreatePipe"));
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

bool startProcess(const std::string& binary, std::string commandLine, const std::string& folder,
                  HANDLE input, HANDLE output, HANDLE error, PROCESS_INFORMATION& process) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  BOOL made = FALSE;
  for (int attempt = 0; attempt < 3 && !made; ++attempt) {
    if (attempt > 0) Sleep(50);
    made = CreateProcessA(binary.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          folder.c_str(), &startup, &process);
    if (!made && GetLastError() == ERROR_FILE_NOT_FOUND) break;
  }
  return made != FALSE;
}

// Windows grants no user the write to a read-only file.
bool runsAsRoot() { return false; }

std::filesystem::path programPath(std::string_view name) {
  return std::filesystem::path(BATCHSIX_PROGRAM_DIR) / (std::string(name) + ".exe");
}

// Nothing is preloaded on Windows: the copy is the program itself.
std::filesystem::path preloadProgramPath(std::string_view name) { return programPath(name); }

Sandbox::Sandbox() {
  // A name no other test process takes: this process's id and a count.
  static unsigned made = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto folder = base / ("program-run-" + std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(made++));
    if (CreateDirectoryA(folder.string().c_str(), nullptr)) {
      directory_ = folder;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error(hostErrorText("CreateDirectory"));
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // Make everything removable again, whatever a test did to attributes.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory_, ignored)) {
    SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(directory_, ignored);
}

bool Sandbox::exists(std::string_view name) const {
  std::error_code ignored;
  return std::filesystem::exists(path(name), ignored);
}

namespace {

// The options that only the POSIX runner has.
bool hasPosixOption(const RunOptions& options) {
  return options.withoutPrivileges || options.openFileLimit || options.fileSizeLimit ||
         options.interruptWhenBlocked || options.fullStandardOutput || options.probeCalls ||
         !options.faults.empty();
}

}  // namespace

// A run made ready: the program's file and the command line it gets.
struct PreparedRun {
  std::string binary;
  std::string commandLine;
  std::string folder;
};

// A started program, with the read ends of its standard output and error.
struct StartedRun {
  PROCESS_INFORMATION process{};
  HANDLE output = nullptr;
  HANDLE errors = nullptr;
};

RunResult Sandbox::run(std::string_view program, const RunOptions& options) const {
  if (hasPosixOption(options)) {
    ADD_FAILURE() << "a run option that only the POSIX runner has";
    return RunResult{};
  }
  const PreparedRun prepared = prepare(program, options);
  StartedRun started = spawn(prepared, options);
  return collect(prepared, started, options);
}

PreparedRun Sandbox::prepare(std::string_view program, const RunOptions&) const {
  PreparedRun run;
  run.binary = programPath(program).string();
  run.commandLine = "\"" + run.binary + "\"";
  run.folder = directory_.string();
  return run;
}

StartedRun Sandbox::spawn(const PreparedRun& run, const RunOptions&) const {
  StartedRun started;
  HANDLE outputWrite = nullptr;
  HANDLE errorWrite = nullptr;
  programPipe(started.output, outputWrite);
  programPipe(started.errors, errorWrite);
  const HANDLE nothing = inheritedNullDevice();
  const bool made = startProcess(run.binary, run.commandLine, run.folder, nothing, outputWrite,
                                 errorWrite, started.process);
  const std::string failure = made ? std::string() : hostErrorText("CreateProcess");
  CloseHandle(outputWrite);
  CloseHandle(errorWrite);
  CloseHandle(nothing);
  if (!made) {
    CloseHandle(started.output);
    CloseHandle(started.errors);
    throw std::runtime_error(failure + " for " + run.binary);
  }
  return started;
}

RunResult Sandbox::collect(const PreparedRun&, StartedRun& started,
                           const RunOptions& options) const {
  RunResult result;
  std::string standardOutput;
  std::string standardError;
  std::thread outputReader([&] { standardOutput = drain(started.output); });
  std::thread errorReader([&] { standardError = drain(started.errors); });
  const HANDLE process = started.process.hProcess;
  if (WaitForSingleObject(process, static_cast<DWORD>(options.timeout.count())) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    result.hung = true;
  } else {
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    result.exitCode = static_cast<int>(exitCode);
  }
  outputReader.join();
  errorReader.join();
  result.standardOutput = std::move(standardOutput);
  result.standardError = std::move(standardError);
  CloseHandle(started.process.hThread);
  CloseHandle(process);
  return result;
}

}  // namespace testing_support
