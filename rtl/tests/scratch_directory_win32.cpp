// The Windows form of the scratch directory. Its name follows from the test
// and the order of the directories within it, so that the second run of a
// test that runToHalt starts (see halt_capture_win32.cpp) works in the
// same directories as the first.
#include "scratch_directory.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

namespace rtl_testing {
namespace {

std::string currentTestName() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return info == nullptr ? std::string()
                         : std::string(info->test_suite_name()) + "." + info->name();
}

// The first run's process id: this process's, unless it is a second run.
std::string firstRun(bool& second) {
  char value[32];
  const DWORD length = GetEnvironmentVariableA("RTL_HALT_FIRST_RUN", value, sizeof value);
  second = length > 0 && length < sizeof value;
  return second ? std::string(value) : std::to_string(GetCurrentProcessId());
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
  static std::string lastTest;
  static int made = 0;
  const std::string test = currentTestName();
  if (test != lastTest) {
    lastTest = test;
    made = 0;
  }
  bool second = false;
  const std::string run = firstRun(second);
  directory_ =
      std::filesystem::temp_directory_path() /
      ("rtl-test-" + run + "-" + std::to_string(std::hash<std::string>{}(test) % 1000000007u) +
       "-" + std::to_string(made++));
  if (!second) std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace rtl_testing
