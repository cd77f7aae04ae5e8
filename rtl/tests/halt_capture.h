// Runs a piece of code that ends the run in a child process and gives what
// the run left behind: its exit code and its standard output; and the
// report a halt at a place gives.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace rtl_testing {

struct Halted {
  int exitCode = -1;  // -1 when the child did not exit normally
  std::string standardOutput;
};

Halted runToHalt(const std::function<void()>& body);

// A call that halts the run, the error number it halts with, and the line
// it stands on: the offset its report gives.
struct HaltingCall {
  const char* name;
  std::function<void()> call;
  int errorNumber;
  int line;
};

// The report of a halt with this error number at segment:offset.
inline std::string haltReport(int errorNumber, unsigned segment, unsigned offset) {
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n", errorNumber, segment,
                offset);
  return report;
}

}  // namespace rtl_testing
