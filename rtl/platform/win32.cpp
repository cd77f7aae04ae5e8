// The platform layer over Win32. Every host call of the library is made
// here, and every host error leaves here as the system's number, through the
// one table below. The library numbers the handles itself: 0 to 4 are the
// standard handles, and the program's files get 5 and up.
#include "rtl/platform/host.h"

#include <windows.h>

#include <atomic>
#include <cstddef>

#include "rtl/platform/win32.h"

namespace rtl::host {
namespace {

// ---------------------------------------------------------------------------
// Host errors onto the system's numbers. Windows keeps the numbers below 100
// that its file services share with the system (2 file not found, 3 path not
// found, 4 too many open files, 5 access denied, 6 invalid handle, ...);
// they pass unchanged, except the device errors 19 to 31, which are the
// system's critical errors 150 to 162, and the few listed here. Every other
// error is a general failure.
// ---------------------------------------------------------------------------

struct ErrorMapping {
  DWORD hostError;
  std::uint16_t number;
};

constexpr std::uint16_t accessDenied = 5;
constexpr std::uint16_t pathNotFound = 3;
constexpr std::uint16_t diskFull = 101;
constexpr std::uint16_t criticalBase = 150;
constexpr std::uint16_t writeFault = 160;
constexpr std::uint16_t generalFailure = 162;

constexpr DWORD firstDeviceError = ERROR_WRITE_PROTECT;  // 19
constexpr DWORD lastDeviceError = ERROR_GEN_FAILURE;     // 31
constexpr DWORD firstHostOnlyError = 100;

constexpr ErrorMapping errorTable[] = {
    {ERROR_SHARING_VIOLATION, accessDenied},    {ERROR_LOCK_VIOLATION, accessDenied},
    {ERROR_HANDLE_DISK_FULL, diskFull},         {ERROR_DISK_FULL, diskFull},
    {ERROR_INVALID_NAME, pathNotFound},         {ERROR_BAD_PATHNAME, pathNotFound},
    {ERROR_FILENAME_EXCED_RANGE, pathNotFound}, {ERROR_DIRECTORY, pathNotFound},
};

// A closed pipe: the reader has gone (or is going).
bool isBrokenPipe(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA; }

// ---------------------------------------------------------------------------
// The library's handles. 0, 1 and 2 stand for the process's standard input,
// output and error as the host gives them at the moment of the call; 3 and 4
// (the auxiliary and printer handles) are reserved and denote no file here.
// The program's files get the free numbers from 5 on.
// ---------------------------------------------------------------------------

constexpr Handle lastStandardHandle = 4;

// The program's files deny other programs nothing, as on every host; a
// file that another program holds without sharing is refused with 5.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr Handle handleCount = 20;

HANDLE openFiles[handleCount] = {};

HANDLE hostHandle(Handle handle) {
  switch (handle) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case 1: return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return GetStdHandle(STD_ERROR_HANDLE);
    default: break;
  }
  if (handle < handleCount && openFiles[handle] != nullptr) return openFiles[handle];
  return INVALID_HANDLE_VALUE;
}

// The lowest free number for a program file, or 0 when every one is taken.
Handle freeHandle() {
  for (Handle handle = lastStandardHandle + 1; handle < handleCount; ++handle) {
    if (openFiles[handle] == nullptr) return handle;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The handlers and the break.
//
// The host reports Ctrl+C and Ctrl+Break on a thread of its own. That thread
// never halts the run: it marks the break pending and, while the main thread
// is inside a host call, cancels the call's waiting transfer until the main
// thread has left the call. The main thread tests the mark as it enters and
// as it leaves every host call, and ends the run there. Once the halt path
// holds the break, the handler takes the key and does nothing more, so that
// no cancelled transfer can cut the report short.
// ---------------------------------------------------------------------------

std::atomic<bool> breakPending{false};
std::atomic<bool> insideHostCall{false};
SRWLOCK breakLock = SRWLOCK_INIT;
bool breakHeld = false;  // guarded by breakLock
HANDLE mainThread = nullptr;

HaltHooks haltHooks{};
PVOID divisionFaultHandler = nullptr;
UINT savedErrorMode = 0;
bool armed = false;

void noticeBreak() {
  if (breakPending.load()) haltHooks.onBreak();
}

// The span of one host call: a pending break ends the run as the call
// starts, and a break that came during the call ends it as the call ends.
class HostCall {
 public:
  HostCall() {
    insideHostCall.store(true);
    noticeBreak();
  }
  ~HostCall() {
    insideHostCall.store(false);
    noticeBreak();
  }
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;
};

BOOL WINAPI onConsoleControl(DWORD event) { return win32::consoleControl(event); }

// The location of a division fault is the faulting instruction, counted from
// the start of the program image: high and low 16 bits, as on every host.
LONG CALLBACK onException(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  // Both are the processor's division fault: a zero divisor, and a
  // quotient too large for its register.
  if (code != EXCEPTION_INT_DIVIDE_BY_ZERO && code != EXCEPTION_INT_OVERFLOW) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const auto address =
      reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress);
  const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
  const std::uintptr_t offset =
      address != 0 && base != 0 && address >= base ? address - base : 0xFFFFFFFFu;
  haltHooks.onDivisionFault(static_cast<std::uint16_t>((offset >> 16) & 0xFFFFu),
                            static_cast<std::uint16_t>(offset & 0xFFFFu));
  return EXCEPTION_CONTINUE_SEARCH;  // not reached: the hook ends the run
}

}  // namespace

std::uint16_t systemErrorNumber(int hostError, FailedCall call) {
  const auto error = static_cast<DWORD>(hostError);
  if (error == ERROR_SUCCESS) return generalFailure;
  if (call == FailedCall::write && isBrokenPipe(error)) return writeFault;
  for (const ErrorMapping& mapping : errorTable) {
    if (mapping.hostError == error) return mapping.number;
  }
  if (error >= firstDeviceError && error <= lastDeviceError) {
    return static_cast<std::uint16_t>(criticalBase + (error - firstDeviceError));
  }
  if (error < firstHostOnlyError) return static_cast<std::uint16_t>(error);
  return generalFailure;
}

namespace win32 {

int consoleControl(unsigned long event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  breakPending.store(true);
  for (;;) {
    AcquireSRWLockExclusive(&breakLock);
    const bool wake = !breakHeld && insideHostCall.load();
    // Lets a transfer that waits (a pipe, the console) return at once;
    // one that has not begun yet is cancelled on the next round.
    if (wake) CancelSynchronousIo(mainThread);
    ReleaseSRWLockExclusive(&breakLock);
    if (!wake) return TRUE;
    Sleep(1);
  }
}

}  // namespace win32

bool isStandardHandle(Handle handle) { return handle <= lastStandardHandle; }

void openStandardHandles() {
  // The library's own numbering keeps 0 to 4 from the program's files. A
  // standard handle that the process was not given (started detached, or
  // from a window) is held on the null device, as on every host.
  for (const DWORD standard : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE given = GetStdHandle(standard);
    if (given != nullptr && given != INVALID_HANDLE_VALUE) continue;
    const HANDLE nullDevice = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, shareAll, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
    if (nullDevice != INVALID_HANDLE_VALUE) SetStdHandle(standard, nullDevice);
  }
  // Names of files are bytes of the console's code page, as the programs'
  // texts are.
  SetFileApisToOEM();
}

// The file services, reached only through the table below.
namespace {

std::uint16_t openExisting(const char* name, Handle& handle) {
  const HostCall call;
  const Handle free = freeHandle();
  if (free == 0) return systemErrorNumber(ERROR_TOO_MANY_OPEN_FILES, FailedCall::open);
  // A folder cannot be opened this way: the host refuses it with 5.
  const HANDLE file = CreateFileA(name, GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return systemErrorNumber(static_cast<int>(GetLastError()), FailedCall::open);
  openFiles[free] = file;
  handle = free;
  return 0;
}

std::uint16_t createFile(const char* name, Handle& handle) {
  const HostCall call;
  const Handle free = freeHandle();
  if (free == 0) return systemErrorNumber(ERROR_TOO_MANY_OPEN_FILES, FailedCall::open);
  // A read-only file is refused and left as it is, whoever runs the
  // program (the host itself grants some users the write).
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return systemErrorNumber(ERROR_ACCESS_DENIED, FailedCall::open);
  }
  const HANDLE file = CreateFileA(name, GENERIC_WRITE, shareAll, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return systemErrorNumber(static_cast<int>(GetLastError()), FailedCall::open);
  openFiles[free] = file;
  handle = free;
  return 0;
}

std::uint16_t readBlock(Handle handle, std::uint8_t* buffer, std::uint16_t size,
                        std::uint16_t& count) {
  const HostCall call;
  DWORD got = 0;
  count = 0;
  if (!ReadFile(hostHandle(handle), buffer, size, &got, nullptr)) {
    const DWORD error = GetLastError();
    // A pipe whose writer has gone, and the end of a file, are the end of the data.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return systemErrorNumber(static_cast<int>(error), FailedCall::read);
  }
  count = static_cast<std::uint16_t>(got);
  return 0;
}

std::uint16_t writeBlock(Handle handle, const std::uint8_t* bytes, std::uint16_t count,
                         std::uint16_t& written) {
  written = 0;
  if (count == 0) return 0;
  const HostCall call;
  DWORD put = 0;
  if (!WriteFile(hostHandle(handle), bytes, count, &put, nullptr)) {
    return systemErrorNumber(static_cast<int>(GetLastError()), FailedCall::write);
  }
  written = static_cast<std::uint16_t>(put);
  return 0;
}

std::uint16_t closeHandle(Handle handle) {
  const HostCall call;
  if (isStandardHandle(handle) || handle >= handleCount || openFiles[handle] == nullptr) {
    return systemErrorNumber(ERROR_INVALID_HANDLE, FailedCall::close);
  }
  // The number is free again whatever the host answers: a close is never repeated.
  const HANDLE file = openFiles[handle];
  openFiles[handle] = nullptr;
  if (!CloseHandle(file))
    return systemErrorNumber(static_cast<int>(GetLastError()), FailedCall::close);
  return 0;
}

// Only a disk file is no character device: the console, the null device and
// pipes are, as on every host.
std::uint16_t isCharacterDevice(Handle handle, bool& characterDevice) {
  const HostCall call;
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(hostHandle(handle));
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    return systemErrorNumber(static_cast<int>(GetLastError()), FailedCall::open);
  }
  characterDevice = type != FILE_TYPE_DISK;
  return 0;
}

constexpr FileServices realHost{openExisting, createFile,  readBlock,
                                writeBlock,   closeHandle, isCharacterDevice};
}  // namespace
constinit const FileServices hostFileServices = realHost;
constinit FileServices fileServices = realHost;

void writeConsoleByte(std::uint8_t byte) {
  DWORD written = 0;
  while (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &byte, 1, &written, nullptr) &&
         GetLastError() == ERROR_OPERATION_ABORTED) {
  }
}

void exitProcess(std::uint16_t exitCode) { ExitProcess(exitCode & 0xFFu); }

void armHandlers(const HaltHooks& hooks) {
  haltHooks = hooks;
  breakPending.store(false);
  insideHostCall.store(false);
  AcquireSRWLockExclusive(&breakLock);
  breakHeld = false;
  ReleaseSRWLockExclusive(&breakLock);
  if (mainThread == nullptr) {
    mainThread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
  }
  // A caller that switched Ctrl+C off for the run keeps it off: the host
  // then gives the handler Ctrl+Break only.
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
  divisionFaultHandler = AddVectoredExceptionHandler(1, onException);
  // The critical-error handler: a device failure comes back to the call as
  // its error, with no question to the user.
  savedErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  armed = true;
}

// The console handler stays in place until the process ends: the host's own
// would end the process at once, in the middle of the report, while this one
// only takes the key once the halt path holds the break.
void restoreHandlers() {
  if (!armed) return;
  if (divisionFaultHandler != nullptr) RemoveVectoredExceptionHandler(divisionFaultHandler);
  divisionFaultHandler = nullptr;
  SetErrorMode(savedErrorMode);
  armed = false;
}

void holdBreak() {
  AcquireSRWLockExclusive(&breakLock);
  breakHeld = true;
  ReleaseSRWLockExclusive(&breakLock);
}

}  // namespace rtl::host
