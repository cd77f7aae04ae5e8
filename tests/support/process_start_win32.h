// Starting a program on Windows, shared by the program and tool runners.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// Starts binary with commandLine in folder, its standard handles the given
// inheritable ones. Wine now and then refuses a start while many processes
// start at once, so a refused start is made again, twice, 50 ms apart; a
// missing program is refused at once. False when it did not start
// (GetLastError tells why).
bool startProcess(const std::string& binary, std::string commandLine, const std::string& folder,
                  HANDLE input, HANDLE output, HANDLE error, PROCESS_INFORMATION& process);

}  // namespace testing_support
