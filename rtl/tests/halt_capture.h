// Runs a piece of code that ends the run in a child process and gives what
// the run left behind: its exit code and its standard output.
#pragma once

#include <functional>
#include <string>

namespace rtl_testing {

struct Halted {
  int exitCode = -1;  // -1 when the child did not exit normally
  std::string standardOutput;
};

Halted runToHalt(const std::function<void()>& body);

}  // namespace rtl_testing
