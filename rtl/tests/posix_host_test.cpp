// The POSIX host layer under real conditions: the standard handles a run
// is started without, the report meeting a closed pipe or the file-size
// limit, a break key switched off by the caller, and a read-only
// "output.txt"; the mapping of host errors and the host signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "halt_capture.h"
#include "rtl/platform/host.h"
#include "rtl/runtime.h"
#include "rtl/textfile.h"
#include "scratch_directory.h"
#include "short_strings.h"

namespace {

using rtl_testing::fileBytes;
using rtl_testing::runToHalt;

// ---------------------------------------------------------------------------
// Handles 0 to 4: whichever the run was started without are held at start,
// so that the program's file never gets one of them (it would never be
// closed, and with handle 1 the report would go into it).
// ---------------------------------------------------------------------------

class StandardHandles : public testing::TestWithParam<std::vector<int>> {};

TEST_P(StandardHandles, AreHeldSoThatTheProgramsFileGetsAnotherOne) {
  rtl_testing::ScratchDirectory directory;
  const std::string name = directory.path("input.txt");
  std::ofstream(name) << "7\r\n";
  const auto halted = runToHalt([&] {
    for (const int fd : GetParam()) close(fd);
    rtl::startRuntime();
    for (int fd = 0; fd <= 4; ++fd) {
      if (fcntl(fd, F_GETFD) < 0) rtl::haltProgram(static_cast<std::uint16_t>(100 + fd));
    }
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(name));
    rtl::openRead(file);
    rtl::checkIo();
    rtl::haltProgram(file.handle);
  });
  EXPECT_EQ(halted.exitCode, 5) << "100 + n: handle n was left free";
}

INSTANTIATE_TEST_SUITE_P(Closed, StandardHandles,
                         testing::Values(std::vector<int>{0}, std::vector<int>{1},
                                         std::vector<int>{2}, std::vector<int>{0, 1, 2},
                                         std::vector<int>{0, 1, 2, 3, 4}),
                         [](const auto& parameter) {
                           std::string name = "Handles";
                           for (const int fd : parameter.param) name += std::to_string(fd);
                           return name;
                         });

// ---------------------------------------------------------------------------
// The report after RunError: a closed pipe or the file-size limit on
// standard output is an error of the write, never a signal that ends the
// run; the exit code is the error number.
// ---------------------------------------------------------------------------

TEST(Report, ToAClosedPipeLeavesTheErrorNumberAsExitCode) {
  const auto halted = runToHalt([] {
    int ends[2];
    if (pipe(ends) != 0) _exit(99);
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    rtl::startRuntime();
    rtl::RunError(5, rtl::Location{0, 1});
  });
  EXPECT_EQ(halted.exitCode, 5) << "-1: ended by a signal";
}

TEST(Report, BeyondTheFileSizeLimitLeavesTheErrorNumberAsExitCode) {
  rtl_testing::ScratchDirectory directory;
  const std::string name = directory.path("report");
  const auto halted = runToHalt([&] {
    const int report = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (report < 0) _exit(99);
    dup2(report, STDOUT_FILENO);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
    rtl::startRuntime();
    rtl::RunError(106, rtl::Location{0, 1});
  });
  EXPECT_EQ(halted.exitCode, 106) << "-1: ended by a signal";
  EXPECT_EQ(fileBytes(name), "");
}

// ---------------------------------------------------------------------------
// Host errors onto the system's numbers, and the host signals that come
// back as numbers.
// ---------------------------------------------------------------------------

struct MappingCase {
  int hostError;
  rtl::host::FailedCall call;
  std::uint16_t number;
};

class HostErrors : public testing::TestWithParam<MappingCase> {};

TEST_P(HostErrors, MapOntoTheSystemsNumbers) {
  const MappingCase& c = GetParam();
  EXPECT_EQ(rtl::host::systemErrorNumber(c.hostError, c.call), c.number);
}

using rtl::host::FailedCall;
const MappingCase mappingCases[] = {
    {ENOENT, FailedCall::open, 2},        {ENOTDIR, FailedCall::open, 3},
    {ENAMETOOLONG, FailedCall::open, 3},  {ELOOP, FailedCall::open, 3},
    {EMFILE, FailedCall::open, 4},        {ENFILE, FailedCall::open, 4},
    {EACCES, FailedCall::open, 5},        {EPERM, FailedCall::open, 5},
    {EISDIR, FailedCall::open, 5},        {ETXTBSY, FailedCall::open, 5},
    {EEXIST, FailedCall::open, 5},        {EBADF, FailedCall::read, 6},
    {ENOSPC, FailedCall::write, 101},
#ifdef EDQUOT
    {EDQUOT, FailedCall::write, 101},
#endif
    {EFBIG, FailedCall::write, 101},      {EROFS, FailedCall::open, 150},
    {ENXIO, FailedCall::open, 152},       {ENODEV, FailedCall::open, 152},
#ifdef ENOMEDIUM
    {ENOMEDIUM, FailedCall::open, 152},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, FailedCall::open, 157},
#endif
    {EIO, FailedCall::write, 160},        {EPIPE, FailedCall::write, 160},
    {EIO, FailedCall::read, 161},         {EIO, FailedCall::open, 162},
    {EIO, FailedCall::close, 162},        {EINVAL, FailedCall::read, 162},
    {ENOMEM, FailedCall::open, 162},
};

void PrintTo(const MappingCase& c, std::ostream* out) {
  *out << "errno " << c.hostError << " call " << static_cast<int>(c.call);
}

std::string mappingName(const MappingCase& c) {
  constexpr const char* calls[] = {"Open", "Read", "Write", "Close"};
  return "HostError" + std::to_string(c.hostError) + calls[static_cast<int>(c.call)];
}

INSTANTIATE_TEST_SUITE_P(Table, HostErrors, testing::ValuesIn(mappingCases),
                         [](const auto& parameter) { return mappingName(parameter.param); });

TEST(HostSignals, ClosedPipeComesBackAsWriteFault) {
  const auto halted = runToHalt([] {
    rtl::startRuntime();
    int ends[2];
    if (pipe(ends) != 0) rtl::haltProgram(99);
    close(ends[0]);
    std::uint16_t written = 0;
    const auto handle = static_cast<rtl::host::Handle>(ends[1]);
    const std::uint8_t byte = 'x';
    rtl::haltProgram(rtl::host::hostFileServices.writeBlock(handle, &byte, 1, written));
  });
  EXPECT_EQ(halted.exitCode, 160);
}

// A division fault of the processor ends the run with 200 at the faulting
// instruction, counted from the start of the program image.
#if defined(__linux__) && defined(__x86_64__)
// A division whose instruction carries a name of its own, so that the test
// knows the faulting instruction's offset in the image exactly.
extern "C" int divideAtTheNamedInstruction(int dividend, int divisor);
extern "C" const char namedDivisionInstruction[];
extern "C" __attribute__((weak)) char __executable_start;
asm(".text\n"
    ".globl divideAtTheNamedInstruction\n"
    ".hidden divideAtTheNamedInstruction\n"
    ".type divideAtTheNamedInstruction, @function\n"
    "divideAtTheNamedInstruction:\n"
    "  movl %edi, %eax\n"
    "  cltd\n"
    ".globl namedDivisionInstruction\n"
    ".hidden namedDivisionInstruction\n"
    "namedDivisionInstruction:\n"
    "  idivl %esi\n"
    "  ret\n"
    ".size divideAtTheNamedInstruction, .-divideAtTheNamedInstruction\n");
#else
__attribute__((noinline, no_sanitize("undefined"))) int divide(int dividend, int divisor) {
  return dividend / divisor;
}
#endif

// The processors whose division instruction faults on a zero divisor; the
// others give a value and go on, and a program divides through rtl::divide,
// which ends the run with 200 at its call on every processor.
#if defined(__i386__) || defined(__x86_64__) || defined(__s390x__)
constexpr bool processorFaultsOnDivision = true;
#else
constexpr bool processorFaultsOnDivision = false;
#endif

TEST(HostSignals, DivisionFaultEndsWith200AtTheInstruction) {
  if (!processorFaultsOnDivision) {
    GTEST_SKIP() << "this processor's division by zero gives a value, not a fault; "
                    "rtl::divide ends the run with 200 instead (IntegerDivisionFault)";
  }
#if defined(__linux__) && defined(__x86_64__)
  // The host tells the instruction: the location is its offset from the
  // start of the image, high and low 16 bits.
  const auto halted = runToHalt([] {
    rtl::startRuntime();
    volatile int seven = 7;
    volatile int zero = 0;
    rtl::haltProgram(static_cast<std::uint16_t>(divideAtTheNamedInstruction(seven, zero)));
  });
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(namedDivisionInstruction) -
                                reinterpret_cast<std::uintptr_t>(&__executable_start);
  EXPECT_EQ(halted.exitCode, 200);
  EXPECT_EQ(halted.standardOutput,
            rtl_testing::haltReport(200, static_cast<unsigned>(offset >> 16) & 0xFFFFu,
                                    static_cast<unsigned>(offset) & 0xFFFFu));
#else
  const auto halted = runToHalt([] {
    rtl::startRuntime();
    volatile int seven = 7;
    volatile int zero = 0;
    rtl::haltProgram(static_cast<std::uint16_t>(divide(seven, zero)));
  });
  EXPECT_EQ(halted.exitCode, 200);
  EXPECT_EQ(halted.standardOutput.rfind("Runtime error 200 at ", 0), 0u) << halted.standardOutput;
#endif
}

// ---------------------------------------------------------------------------
// The device question: a character device (a terminal, a pipe, the null
// device) is written statement by statement; a disk file, and a block
// device, which holds the bytes of a disk, in whole buffers.
// ---------------------------------------------------------------------------

// The first block device under /dev that this user may open, or nothing.
std::optional<std::string> openableBlockDevice() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    struct stat status {};
    if (stat(entry.path().c_str(), &status) != 0 || !S_ISBLK(status.st_mode)) continue;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    close(fd);
    return entry.path().string();
  }
  return std::nullopt;
}

// The host's answer for the file of this name, opened for reading.
std::optional<bool> isCharacterDevice(const std::string& name) {
  const rtl::host::FileServices& host = rtl::host::hostFileServices;
  rtl::host::Handle handle = 0;
  if (host.openExisting(name.c_str(), handle) != 0) return std::nullopt;
  bool characterDevice = false;
  const std::uint16_t error = host.isCharacterDevice(handle, characterDevice);
  host.closeHandle(handle);
  if (error != 0) return std::nullopt;
  return characterDevice;
}

TEST(DeviceQuestion, OnlyADeviceThatIsNoBlockDeviceIsACharacterDevice) {
  rtl_testing::ScratchDirectory directory;
  const std::string disk = directory.path("input.txt");
  std::ofstream(disk) << "data";
  EXPECT_EQ(isCharacterDevice(disk), false);
  EXPECT_EQ(isCharacterDevice("/dev/null"), true);
}

TEST(DeviceQuestion, ABlockDeviceIsADiskFile) {
  const std::optional<std::string> device = openableBlockDevice();
  if (!device) GTEST_SKIP() << "no block device that this user may open";
  EXPECT_EQ(isCharacterDevice(*device), false) << *device;
}

// ---------------------------------------------------------------------------
// The break key.
// ---------------------------------------------------------------------------

TEST(Break, SwitchedOffByTheCallerStaysOff) {
  rtl_testing::ScratchDirectory directory;
  const std::string name = directory.path("output.txt");
  const auto halted = runToHalt([&] {
    std::signal(SIGINT, SIG_IGN);
    rtl::startRuntime();
    std::raise(SIGINT);
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(name));
    rtl::openWrite(file);
    rtl::writeLineEnd(file);
    rtl::closeText(file);
    rtl::haltProgram(0);
  });
  EXPECT_EQ(halted.exitCode, 0);
  EXPECT_EQ(fileBytes(name), "\r\n");
}

TEST(Break, PendingOutsideAHostCallEndsTheRunInTheNextOne) {
  rtl_testing::ScratchDirectory directory;
  const std::string name = directory.path("input.txt");
  std::ofstream(name) << "7\r\n";
  const auto halted = runToHalt([&] {
    rtl::startRuntime();
    std::raise(SIGINT);  // outside any host call: nothing happens yet
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(name));
    rtl::haltProgram(7);
  });
  EXPECT_EQ(halted.exitCode, 7);
  const auto opened = runToHalt([&] {
    rtl::startRuntime();
    std::raise(SIGINT);
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(name));
    rtl::openRead(file);  // the open is the host call that ends the run
    rtl::haltProgram(7);
  });
  EXPECT_EQ(opened.exitCode, 255);
  EXPECT_EQ(opened.standardOutput, "");
}

// ---------------------------------------------------------------------------
// A read-only "output.txt", one without any write permission bit, is
// refused with 5 and left untouched, whoever runs the program, root
// included. A file the run creates is never refused, whatever the mask of
// permissions the run was started with.
// ---------------------------------------------------------------------------

TEST(ReadOnlyOutput, IsRefusedWith5ForEveryUserAndLeftUntouched) {
  rtl_testing::ScratchDirectory directory;
  const std::string name = directory.path("output.txt");
  std::ofstream(name) << "old";
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  rtl::IoResult = 0;
  rtl::TextFile file{};
  rtl::bindText(file, rtl_testing::fromString<255>(name));
  rtl::openWrite(file);
  EXPECT_EQ(rtl::IoResult, 5);
  EXPECT_EQ(file.mode, rtl::mode::closed);
  EXPECT_EQ(fileBytes(name), "old");
  rtl::IoResult = 0;
}

TEST(ReadOnlyOutput, AFileWithAnyWriteBitIsReplaced) {
  rtl_testing::ScratchDirectory directory;
  const std::string name = directory.path("output.txt");
  std::ofstream(name) << "old";
  ASSERT_EQ(chmod(name.c_str(), 0644), 0);
  rtl::IoResult = 0;
  rtl::TextFile file{};
  rtl::bindText(file, rtl_testing::fromString<255>(name));
  rtl::openWrite(file);
  EXPECT_EQ(rtl::IoResult, 0);
  rtl::closeText(file);
  EXPECT_EQ(fileBytes(name), "");
  rtl::IoResult = 0;
}

TEST(ReadOnlyOutput, ANewFileIsNeverRefused) {
  rtl_testing::ScratchDirectory directory;
  const std::string name = directory.path("output.txt");
  const auto halted = runToHalt([&] {
    umask(0777);  // the new file gets no permission at all
    rtl::startRuntime();
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(name));
    rtl::openWrite(file);
    rtl::checkIo();
    rtl::writeInteger(file, 42, 0);
    rtl::closeText(file);
    rtl::checkIo();
    rtl::haltProgram(0);
  });
  EXPECT_EQ(halted.exitCode, 0) << halted.standardOutput;
  chmod(name.c_str(), 0644);
  EXPECT_EQ(fileBytes(name), "42");
}

}  // namespace
