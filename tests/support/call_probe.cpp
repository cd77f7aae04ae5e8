// Preloaded into a program under test. While main runs it
//   - notes any heap allocation, by creating the file named in
//     PROBE_HEAP_REPORT;
//   - logs every host call on the program's own files (the files it opens
//     by a relative name: "input.txt" and "output.txt") in the file named
//     in PROBE_CALL_LOG, one line "kind name requested result" a call,
//     kind o (open), s (status), r (read), w (write) or c (close);
//   - makes chosen calls of those fail, as PROBE_FAULTS says: a list
//     "index:fault,index:fault" of 0-based call indexes, each fault one of
//       E<n>   fail with errno n, without effect (a close releases the handle)
//       short  move half of the bytes asked for (a read at least one)
//       eintr  fail once with EINTR, without effect and without a signal
//       break  raise SIGINT inside the call, which then fails with EINTR
//              without effect (a close releases the handle; a status call
//              completes)
// Calls of the loader, of start-up code and of the probe itself do not count.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

using MainFunction = int (*)(int, char**, char**);
MainFunction programMain = nullptr;
using StatusFunction = int (*)(int, struct stat*);
StatusFunction realStatus = nullptr;  // found before main runs
const char* heapReport = nullptr;
int callLog = -1;
bool insideMain = false;
bool heapNoted = false;

void noteAllocation() {
  if (!insideMain || heapNoted || heapReport == nullptr) return;
  heapNoted = true;
  const int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, heapReport,
                                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd >= 0) syscall(SYS_close, fd);
}

// ---------------------------------------------------------------------------
// The program's own files, by handle, and the count of calls on them.
// ---------------------------------------------------------------------------

constexpr int trackedHandles = 1024;
constexpr std::size_t nameSize = 32;
char trackedNames[trackedHandles][nameSize];  // empty: not one of the program's files
long callIndex = 0;

bool isTracked(int fd) { return fd >= 0 && fd < trackedHandles && trackedNames[fd][0] != '\0'; }

void track(int fd, const char* name) {
  if (fd < 0 || fd >= trackedHandles) return;
  std::strncpy(trackedNames[fd], name, nameSize - 1);
  trackedNames[fd][nameSize - 1] = '\0';
}

void logCall(char kind, const char* name, std::size_t requested, long result) {
  if (callLog < 0) return;
  char line[96];
  const int length =
      std::snprintf(line, sizeof line, "%c %s %zu %ld\n", kind, name, requested, result);
  if (length > 0) syscall(SYS_write, callLog, line, static_cast<std::size_t>(length));
}

// ---------------------------------------------------------------------------
// The faults.
// ---------------------------------------------------------------------------

enum class Fault { none, error, shortCount, interrupted, breakKey };

struct PlannedFault {
  long index;
  Fault fault;
  int error;
};

constexpr int maxFaults = 8;
PlannedFault plannedFaults[maxFaults];
int plannedCount = 0;

void parseFaults(const char* text) {
  while (text != nullptr && *text != '\0' && plannedCount < maxFaults) {
    char* rest = nullptr;
    PlannedFault planned{std::strtol(text, &rest, 10), Fault::none, 0};
    if (rest == text || *rest != ':') return;
    text = rest + 1;
    if (*text == 'E') {
      planned.fault = Fault::error;
      planned.error = static_cast<int>(std::strtol(text + 1, &rest, 10));
      text = rest;
    } else if (std::strncmp(text, "short", 5) == 0) {
      planned.fault = Fault::shortCount;
      text += 5;
    } else if (std::strncmp(text, "eintr", 5) == 0) {
      planned.fault = Fault::interrupted;
      text += 5;
    } else if (std::strncmp(text, "break", 5) == 0) {
      planned.fault = Fault::breakKey;
      text += 5;
    } else {
      return;
    }
    plannedFaults[plannedCount++] = planned;
    if (*text == ',') ++text;
  }
}

// The fault planned for the call that starts now, which takes the next index.
PlannedFault takeCall() {
  const long index = callIndex++;
  for (int k = 0; k < plannedCount; ++k) {
    if (plannedFaults[k].index == index) return plannedFaults[k];
  }
  return {index, Fault::none, 0};
}

void raiseBreak() { syscall(SYS_kill, syscall(SYS_getpid), SIGINT); }

// Ends a faulted call without its effect: a break first raises SIGINT,
// which the program's handler sees while the call is still in progress.
long failWithout(const PlannedFault& planned) {
  if (planned.fault == Fault::breakKey) raiseBreak();
  errno = planned.fault == Fault::error ? planned.error : EINTR;
  return -1;
}

bool failsWithoutEffect(const PlannedFault& planned) {
  return planned.fault == Fault::error || planned.fault == Fault::interrupted ||
         planned.fault == Fault::breakKey;
}

bool isProgramFileName(const char* name) { return name != nullptr && name[0] != '/'; }

int openProgramFile(int directory, const char* name, int flags, mode_t permissions) {
  if (!insideMain || !isProgramFileName(name)) {
    return static_cast<int>(syscall(SYS_openat, directory, name, flags, permissions));
  }
  const PlannedFault planned = takeCall();
  long result;
  int savedError = 0;
  if (failsWithoutEffect(planned)) {
    result = failWithout(planned);
    savedError = errno;
  } else {
    result = syscall(SYS_openat, directory, name, flags, permissions);
    savedError = errno;
    if (result >= 0) track(static_cast<int>(result), name);
  }
  logCall('o', name, 0, result);
  errno = savedError;
  return static_cast<int>(result);
}

mode_t permissionsArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int probedMain(int argc, char** argv, char** environment) {
  heapReport = getenv("PROBE_HEAP_REPORT");
  parseFaults(getenv("PROBE_FAULTS"));
  if (const char* log = getenv("PROBE_CALL_LOG")) {
    callLog = static_cast<int>(syscall(SYS_openat, AT_FDCWD, log,
                                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // Keep the log out of the program's handles.
    if (callLog >= 0 && callLog < 100) {
      const int moved = static_cast<int>(syscall(SYS_fcntl, callLog, F_DUPFD_CLOEXEC, 100));
      syscall(SYS_close, callLog);
      callLog = moved;
    }
  }
  insideMain = true;
  return programMain(argc, argv, environment);
}

#if defined(__powerpc__)
// PowerPC's start-up passes main and the start-up routines in a structure,
// whose main takes a fourth argument, the auxiliary vector.
struct StartupInfo {
  void* smallDataBase;
  int (*main)(int, char**, char**, void*);
  int (*init)(int, char**, char**, void*);
  void (*fini)();
};
using StartMain = int (*)(int, char**, char**, void*, void (*)(), StartupInfo*, char**);

int probedMainWithVector(int argc, char** argv, char** environment, void*) {
  return probedMain(argc, argv, environment);
}
#endif

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  noteAllocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  noteAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
  noteAllocation();
  return __libc_realloc(block, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  noteAllocation();
  return __libc_memalign(alignment, size);
}

int open(const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t permissions = permissionsArgument(flags, arguments);
  va_end(arguments);
  return openProgramFile(AT_FDCWD, name, flags, permissions);
}

int open64(const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t permissions = permissionsArgument(flags, arguments);
  va_end(arguments);
  return openProgramFile(AT_FDCWD, name, flags, permissions);
}

int openat(int directory, const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t permissions = permissionsArgument(flags, arguments);
  va_end(arguments);
  return openProgramFile(directory, name, flags, permissions);
}

ssize_t read(int fd, void* buffer, std::size_t count) {
  if (!insideMain || !isTracked(fd)) return syscall(SYS_read, fd, buffer, count);
  const PlannedFault planned = takeCall();
  long result;
  if (failsWithoutEffect(planned)) {
    result = failWithout(planned);
  } else if (planned.fault == Fault::shortCount && count > 1) {
    result = syscall(SYS_read, fd, buffer, count / 2);
  } else {
    result = syscall(SYS_read, fd, buffer, count);
  }
  const int savedError = errno;
  logCall('r', trackedNames[fd], count, result);
  errno = savedError;
  return result;
}

ssize_t write(int fd, const void* bytes, std::size_t count) {
  if (!insideMain || !isTracked(fd)) return syscall(SYS_write, fd, bytes, count);
  const PlannedFault planned = takeCall();
  long result;
  if (failsWithoutEffect(planned)) {
    result = failWithout(planned);
  } else {
    result = syscall(SYS_write, fd, bytes, planned.fault == Fault::shortCount ? count / 2 : count);
  }
  const int savedError = errno;
  logCall('w', trackedNames[fd], count, result);
  errno = savedError;
  return result;
}

int close(int fd) {
  if (!insideMain || !isTracked(fd)) return static_cast<int>(syscall(SYS_close, fd));
  const PlannedFault planned = takeCall();
  char name[nameSize];
  std::memcpy(name, trackedNames[fd], nameSize);
  trackedNames[fd][0] = '\0';
  // The handle is released whatever the close reports, as the host does.
  long result = syscall(SYS_close, fd);
  if (failsWithoutEffect(planned)) result = failWithout(planned);
  const int savedError = errno;
  logCall('c', name, 0, result);
  errno = savedError;
  return static_cast<int>(result);
}

int fstat(int fd, struct stat* status) {
  if (realStatus == nullptr)
    realStatus = reinterpret_cast<StatusFunction>(dlsym(RTLD_NEXT, "fstat"));
  if (!insideMain || !isTracked(fd)) return realStatus(fd, status);
  const PlannedFault planned = takeCall();
  long result;
  if (planned.fault == Fault::error || planned.fault == Fault::interrupted) {
    result = failWithout(planned);
  } else {
    // A break arrives while the call runs; the call itself completes.
    if (planned.fault == Fault::breakKey) raiseBreak();
    result = realStatus(fd, status);
  }
  const int savedError = errno;
  logCall('s', trackedNames[fd], 0, result);
  errno = savedError;
  return static_cast<int>(result);
}

int fstat64(int fd, struct stat64* status) {
  return fstat(fd, reinterpret_cast<struct stat*>(status));
}

// The C library's start-up calls main through __libc_start_main; the probe
// takes its place to run main inside probedMain. Its arguments differ by
// CPU.
#if defined(__powerpc__)
int __libc_start_main(int argc, char** argv, char** environment, void* auxiliaryVector,
                      void (*loaderFini)(), StartupInfo* startup, char** stackOnEntry) {
  // The program's own structure stays as it is; the start-up gets a copy
  // (on this frame, which the start-up never leaves: it ends in exit).
  StartupInfo probed = *startup;
  programMain = reinterpret_cast<MainFunction>(startup->main);
  probed.main = probedMainWithVector;
  realStatus = reinterpret_cast<StatusFunction>(dlsym(RTLD_NEXT, "fstat"));
  const auto realStart = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return realStart(argc, argv, environment, auxiliaryVector, loaderFini, &probed, stackOnEntry);
}
#else
using StartMain = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);

int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*loaderFini)(), void* stackEnd) {
  programMain = main;
  realStatus = reinterpret_cast<StatusFunction>(dlsym(RTLD_NEXT, "fstat"));
  const auto realStart = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return realStart(probedMain, argc, argv, init, fini, loaderFini, stackEnd);
}
#endif
}
