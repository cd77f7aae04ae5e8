// Preloaded into a program under test: notes any heap allocation made
// while main runs by creating the file named in HEAP_PROBE_REPORT.
// Allocations of the loader and of start-up code before main do not count.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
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
const char* reportPath = nullptr;
bool insideMain = false;

void noteAllocation() {
  if (!insideMain || reportPath == nullptr) return;
  insideMain = false;  // one note is enough, and open() must not recurse
  const int fd = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) close(fd);
}

int probedMain(int argc, char** argv, char** environment) {
  reportPath = getenv("HEAP_PROBE_REPORT");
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

using StartMain = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);

int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*loaderFini)(), void* stackEnd) {
  programMain = main;
  const auto realStart = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return realStart(probedMain, argc, argv, init, fini, loaderFini, stackEnd);
}
}
