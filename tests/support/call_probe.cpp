// Preloaded into a program under test. While main runs it notes
//   - any heap allocation, by creating the file named in PROBE_HEAP_REPORT;
//   - every read and write on a handle of the program's own files (5 and
//     above), one line "r|w requested result" in the file named in
//     PROBE_TRANSFER_LOG.
// Allocations and calls of the loader and of start-up code do not count.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

using MainFunction = int (*)(int, char**, char**);
MainFunction programMain = nullptr;
const char* heapReport = nullptr;
int transferLog = -1;
bool insideMain = false;
bool heapNoted = false;

constexpr int firstProgramHandle = 5;

void noteAllocation() {
  if (!insideMain || heapNoted || heapReport == nullptr) return;
  heapNoted = true;
  const int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, heapReport,
                                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd >= 0) syscall(SYS_close, fd);
}

void noteTransfer(char direction, int fd, std::size_t requested, long result) {
  if (!insideMain || transferLog < 0 || fd < firstProgramHandle || fd == transferLog) return;
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%c %zu %ld\n", direction, requested, result);
  if (length > 0) syscall(SYS_write, transferLog, line, static_cast<std::size_t>(length));
}

int probedMain(int argc, char** argv, char** environment) {
  heapReport = getenv("PROBE_HEAP_REPORT");
  if (const char* log = getenv("PROBE_TRANSFER_LOG")) {
    transferLog = static_cast<int>(syscall(SYS_openat, AT_FDCWD, log,
                                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // Keep the log out of the program's handles.
    if (transferLog >= 0 && transferLog < 100) {
      const int moved = static_cast<int>(syscall(SYS_fcntl, transferLog, F_DUPFD_CLOEXEC, 100));
      syscall(SYS_close, transferLog);
      transferLog = moved;
    }
  }
  insideMain = true;
  return programMain(argc, argv, environment);
}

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

ssize_t read(int fd, void* buffer, std::size_t count) {
  const long result = syscall(SYS_read, fd, buffer, count);
  noteTransfer('r', fd, count, result);
  return result;
}

ssize_t write(int fd, const void* bytes, std::size_t count) {
  const long result = syscall(SYS_write, fd, bytes, count);
  noteTransfer('w', fd, count, result);
  return result;
}

using StartMain = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);

int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*loaderFini)(), void* stackEnd) {
  programMain = main;
  const auto realStart = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return realStart(probedMain, argc, argv, init, fini, loaderFini, stackEnd);
}
}
