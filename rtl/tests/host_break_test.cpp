// The break key at the moments a user cannot aim for: just as a host call
// starts to wait, and while the last close runs. This test program stands
// in for the C library's open, read and close; a call on the marked name or
// handle raises the interrupt signal inside the call, as a Ctrl+C at that
// instant does, and then goes on as the real call.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "halt_capture.h"
#include "rtl/runtime.h"
#include "rtl/textfile.h"
#include "scratch_directory.h"
#include "short_strings.h"

namespace {

// What the stand-ins do: nothing unless a name or a handle is marked.
const char* markedName = nullptr;  // open of this name raises the signal first
int markedHandle = -1;             // read of this handle raises the signal first
int markedClose = -1;              // close of this handle raises it after closing
int closesOfMarked = 0;

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int open(const char* name, int flags, ...) {
  mode_t permissions = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    permissions = static_cast<mode_t>(va_arg(arguments, unsigned));
    va_end(arguments);
  }
  if (markedName != nullptr && std::strcmp(name, markedName) == 0) std::raise(SIGINT);
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  return real(name, flags, permissions);
}

extern "C" ssize_t read(int fd, void* buffer, std::size_t size) {
  if (fd == markedHandle) std::raise(SIGINT);
  static const auto real = next<ssize_t (*)(int, void*, std::size_t)>("read");
  return real(fd, buffer, size);
}

extern "C" int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  if (fd != markedClose) return real(fd);
  if (++closesOfMarked > 1) std::abort();  // a close repeated on a released handle
  real(fd);
  std::raise(SIGINT);
  errno = EINTR;
  return -1;
}

namespace {

using rtl_testing::fileBytes;
using rtl_testing::runToHalt;

class BreakInsideAHostCall : public testing::Test {
 protected:
  // A FIFO that nobody writes to: opening it for reading waits for a
  // writer, and reading it, once a writer holds it open, waits for data.
  BreakInsideAHostCall() : fifo_(directory_.path("input.txt")) {
    if (mkfifo(fifo_.c_str(), 0600) != 0) std::abort();
  }

  void SetUp() override {
#if defined(BATCHSIX_STATIC_TESTS)
    GTEST_SKIP() << "this build links its tests statically, as its dynamically linked programs "
                    "cannot start children; these cases replace the C library's calls, which "
                    "takes dynamic linking";
#endif
  }

  rtl_testing::ScratchDirectory directory_;
  std::string fifo_;
};

TEST_F(BreakInsideAHostCall, AtTheStartOfAWaitingOpenEndsTheRun) {
  const auto halted = runToHalt([&] {
    alarm(10);  // a run that waits for the open is ended by the alarm
    rtl::startRuntime();
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(fifo_));
    markedName = fifo_.c_str();
    rtl::openRead(file);
    rtl::haltProgram(0);
  });
  EXPECT_EQ(halted.exitCode, 255) << "-1: it waited in the open";
  EXPECT_EQ(halted.standardOutput, "");
}

TEST_F(BreakInsideAHostCall, AtTheStartOfAWaitingReadEndsTheRun) {
  const auto halted = runToHalt([&] {
    alarm(10);  // a run that waits for the read is ended by the alarm
    const int writer = ::open(fifo_.c_str(), O_RDWR);  // held open, writes nothing
    if (writer < 0) _exit(99);
    rtl::startRuntime();
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(fifo_));
    rtl::openRead(file);
    rtl::checkIo();
    markedHandle = file.handle;
    rtl::skipLine(file);
    rtl::haltProgram(0);
  });
  EXPECT_EQ(halted.exitCode, 255) << "-1: it waited in the read";
  EXPECT_EQ(halted.standardOutput, "");
}

TEST_F(BreakInsideAHostCall, DuringTheLastCloseEndsTheRunAndTheCloseIsNotRepeated) {
  const std::string name = directory_.path("output.txt");
  const auto halted = runToHalt([&] {
    rtl::startRuntime();
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(name));
    rtl::openWrite(file);
    rtl::checkIo();
    rtl::writeInteger(file, 42, 0);
    rtl::writeLineEnd(file);
    rtl::checkIo();
    markedClose = file.handle;
    rtl::closeText(file);
    rtl::checkIo();
    rtl::haltProgram(0);
  });
  EXPECT_EQ(halted.exitCode, 255) << "-1: the close was repeated";
  EXPECT_EQ(halted.standardOutput, "");
  EXPECT_EQ(fileBytes(name), "42\r\n") << "written out before the close";
}

}  // namespace
