// The platform layer's services beyond the table of file services, for the
// library itself and the host layer's own tests; not installed. One file
// per host implements them with the table: platform/posix.cpp, and
// platform/win32.cpp for Windows.
#pragma once

#include <cstdint>

#include "rtl/platform.h"

namespace rtl::host {

// The handles of the process's standard input and output, which the
// library's standard files use.
inline constexpr Handle standardInput = 0;
inline constexpr Handle standardOutput = 1;

// The standard handles of the process, 0 to 4, which the library never
// closes: input, output, error, and the auxiliary and printer handles.
// openStandardHandles holds every one of them that the process was not
// given on the null device, so that the program's own files get handles
// from 5 on.
bool isStandardHandle(Handle handle);
void openStandardHandles();

// Writes one byte to the process's standard output, retrying until it is
// taken or refused; no break is noticed while it runs.
void writeConsoleByte(std::uint8_t byte);

[[noreturn]] void exitProcess(std::uint16_t exitCode);

// The run's handlers: break (interrupt signal) and division fault, whose
// previous handlers are saved by arm and put back by restore. A break that
// the process was started with switched off (an ignored interrupt signal)
// stays switched off. The host signals for a closed pipe and an exceeded
// file-size limit are ignored from arm until the process ends, so that
// those failures come back as error numbers, for the report too.
//
// What the frame does on a break and on a division fault it tells the
// layer here. A break takes effect inside the host call that notices it:
// onBreak may run from the signal handler, interrupting the call, and must
// therefore be async-signal-safe. onDivisionFault runs from the handler of
// the faulting instruction.
struct HaltHooks {
  void (*onBreak)();                                                     // never returns
  void (*onDivisionFault)(std::uint16_t segment, std::uint16_t offset);  // never returns
};
void armHandlers(const HaltHooks& hooks);
void restoreHandlers();

// Keeps a break that arrives from now on pending, so that it cannot cut the
// halt path short; the process ends with its own exit code regardless.
void holdBreak();

// The kind of file service whose host error is mapped: the same host error
// can mean another system number for a read than for a write.
enum class FailedCall { open, read, write, close };

// Mapping of one host error onto the system's numbers; exposed so that the
// table can be tested.
std::uint16_t systemErrorNumber(int hostError, FailedCall call);

}  // namespace rtl::host
