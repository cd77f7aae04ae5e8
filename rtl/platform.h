// The platform layer: the only code that talks to the host. It offers the
// file services by handle, the one-byte console output, process exit and the
// run's handlers, and reports every host failure as the system's own error
// number. One file per host implements it: platform/posix.cpp, and
// platform/win32.cpp for Windows, each with its own table of host errors.
#pragma once

#include <cstdint>

namespace rtl::host {

using Handle = std::uint16_t;

inline constexpr Handle standardInput = 0;
inline constexpr Handle standardOutput = 1;

// The standard handles of the process, 0 to 4, which the library never
// closes: input, output, error, and the auxiliary and printer handles.
// openStandardHandles holds every one of them that the process was not
// given on the null device, so that the program's own files get handles
// from 5 on.
bool isStandardHandle(Handle handle);
void openStandardHandles();

// The file services of the host. Each call returns 0 on success or the
// system's error number. An interrupted call is retried, unless a break is
// pending: then the run ends through the break path (exit code 255) inside
// the call.
std::uint16_t openExisting(const char* name, Handle& handle);  // read only
// Creates the file, or truncates it when it exists. An existing disk file
// without any write permission is read-only: it is refused with 5, for
// every user, and left untouched.
std::uint16_t createFile(const char* name, Handle& handle);
std::uint16_t readBlock(Handle handle, std::uint8_t* buffer, std::uint16_t size,
                        std::uint16_t& count);
std::uint16_t writeBlock(Handle handle, const std::uint8_t* bytes, std::uint16_t count,
                         std::uint16_t& written);
// The handle is released whatever the call returns: a close is never
// repeated.
std::uint16_t closeHandle(Handle handle);
// The device question: sets characterDevice for every handle that is not a
// disk file (terminals, the null device, pipes, FIFOs and sockets). Regular
// files and block devices are disk files. A host that cannot answer gives
// its error number and leaves characterDevice unset.
std::uint16_t isCharacterDevice(Handle handle, bool& characterDevice);

// The table of file services through which the library reaches the host.
// It holds the real host's calls unless a test replaces entries to make a
// call fail on cue; such a test puts hostFileServices back when it is done.
struct FileServices {
  std::uint16_t (*openExisting)(const char* name, Handle& handle);
  std::uint16_t (*createFile)(const char* name, Handle& handle);
  std::uint16_t (*readBlock)(Handle handle, std::uint8_t* buffer, std::uint16_t size,
                             std::uint16_t& count);
  std::uint16_t (*writeBlock)(Handle handle, const std::uint8_t* bytes, std::uint16_t count,
                              std::uint16_t& written);
  std::uint16_t (*closeHandle)(Handle handle);
  std::uint16_t (*isCharacterDevice)(Handle handle, bool& characterDevice);
};

inline constexpr FileServices hostFileServices{openExisting, createFile, readBlock,
                                               writeBlock,   closeHandle, isCharacterDevice};
inline FileServices fileServices = hostFileServices;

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

// Mapping of one host error onto the system's numbers, for the direction
// of the call that failed; exposed so that the table can be tested.
enum class Direction { open, read, write, close };
std::uint16_t systemErrorNumber(int hostError, Direction direction);

}  // namespace rtl::host
