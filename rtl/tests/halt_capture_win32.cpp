// The Windows form of runToHalt. Windows has no fork: the test program
// starts itself again, running only the current test, and that second run
// carries out the body of the same runToHalt call (counted within the
// test) with its standard output on a pipe to this one. The calls before
// it return at once in the second run: what their bodies did stayed in
// their own processes, as with fork.
#include "halt_capture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rtl_testing {
namespace {

// "<capture handle> <call index> <test name>" in the second run.
constexpr const char* haltRunVariable = "RTL_HALT_RUN";
// The process id of the first run, in the second.
constexpr const char* firstRunVariable = "RTL_HALT_FIRST_RUN";
constexpr DWORD haltRunTimeout = 60000;

std::string currentTestName() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return info == nullptr ? std::string()
                         : std::string(info->test_suite_name()) + "." + info->name();
}

// The number of this runToHalt call within the current test, from 0.
int callIndex(const std::string& test) {
  static std::string lastTest;
  static int calls = 0;
  if (test != lastTest) {
    lastTest = test;
    calls = 0;
  }
  return calls++;
}

struct HaltRun {
  unsigned long long capture = 0;
  int index = -1;
  std::string test;
};

bool haltRun(HaltRun& run) {
  char value[1024];
  const DWORD length = GetEnvironmentVariableA(haltRunVariable, value, sizeof value);
  if (length == 0 || length >= sizeof value) return false;
  int consumed = 0;
  if (std::sscanf(value, "%llu %d %n", &run.capture, &run.index, &consumed) != 2) return false;
  run.test = value + consumed;
  return true;
}

HANDLE nullDevice() {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherited, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

Halted runToHalt(const std::function<void()>& body) {
  const std::string test = currentTestName();
  const int index = callIndex(test);
  HaltRun run;
  if (haltRun(run)) {
    if (run.index != index || run.test != test) return {};
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(run.capture));
    body();
    ExitProcess(254);  // the body was meant to end the run
  }

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) std::abort();
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const std::string value = std::to_string(reinterpret_cast<unsigned long long>(writeEnd)) + " " +
                            std::to_string(index) + " " + test;
  SetEnvironmentVariableA(haltRunVariable, value.c_str());
  // Scratch directories of the second run are those of this one.
  SetEnvironmentVariableA(firstRunVariable, std::to_string(GetCurrentProcessId()).c_str());

  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string commandLine = std::string("\"") + self + "\" --gtest_filter=" + test;
  const HANDLE nothing = nullDevice();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = nothing;  // the test framework's own output
  startup.hStdError = nothing;
  PROCESS_INFORMATION process{};
  // Wine now and then refuses a start while many processes start at once.
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) Sleep(50);
    started = CreateProcessA(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &process);
  }
  SetEnvironmentVariableA(haltRunVariable, nullptr);
  SetEnvironmentVariableA(firstRunVariable, nullptr);
  CloseHandle(writeEnd);
  CloseHandle(nothing);
  Halted halted;
  if (!started) {
    CloseHandle(readEnd);
    return halted;
  }
  char chunk[256];
  DWORD got = 0;
  while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    halted.standardOutput.append(chunk, got);
  }
  CloseHandle(readEnd);
  if (WaitForSingleObject(process.hProcess, haltRunTimeout) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
  } else {
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.hProcess, &exitCode) && exitCode <= 255) {
      halted.exitCode = static_cast<int>(exitCode);
    }
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return halted;
}

}  // namespace rtl_testing
