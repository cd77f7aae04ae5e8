// The Win32 host layer: its error table, its handle numbering, the files it
// refuses, the device question, the division fault and the break key. Real
// conditions wherever the host can make them; the table where it cannot.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "halt_capture.h"
#include "rtl/platform/host.h"
#include "rtl/platform/win32.h"
#include "rtl/runtime.h"
#include "rtl/textfile.h"
#include "scratch_directory.h"
#include "short_strings.h"

namespace {

using rtl::host::FailedCall;
using rtl::host::Handle;
using rtl_testing::runToHalt;

// ---------------------------------------------------------------------------
// The error table.
// ---------------------------------------------------------------------------

struct MappingCase {
  // Becomes the last part of the test's name through the lambda below, so it holds letters and
  // digits only and no two rows share one.
  const char* name;
  DWORD hostError;
  // Part of the question, since one host error can have two answers: ERROR_BROKEN_PIPE gives 160
  // for a write and 162 for a close.
  FailedCall call;
  std::uint16_t number;
};

// Each row is an error as Windows reports it, the kind of call that met it, and the number the
// program must see. The device range is a plain shift by 131: ERROR_NOT_READY is 21 and gives 152.
// Sharing and lock violations, 32 and 33, lie just past that range and fold into 5 instead. Even
// ERROR_SUCCESS from a call that failed must give a non-zero number, because 0 would read as no
// failure.
const MappingCase mappingCases[] = {
    {"FileNotFound", ERROR_FILE_NOT_FOUND, FailedCall::open, 2},
    {"PathNotFound", ERROR_PATH_NOT_FOUND, FailedCall::open, 3},
    {"TooManyOpenFiles", ERROR_TOO_MANY_OPEN_FILES, FailedCall::open, 4},
    {"AccessDenied", ERROR_ACCESS_DENIED, FailedCall::open, 5},
    {"SharingViolation", ERROR_SHARING_VIOLATION, FailedCall::open, 5},
    {"LockViolation", ERROR_LOCK_VIOLATION, FailedCall::read, 5},
    // Other numbers that the host shares with the system pass unchanged.
    {"InvalidHandle", ERROR_INVALID_HANDLE, FailedCall::read, 6},
    {"InvalidDrive", ERROR_INVALID_DRIVE, FailedCall::open, 15},
    {"InvalidParameter", ERROR_INVALID_PARAMETER, FailedCall::write, 87},
    // The device errors 19 to 31 are the critical errors 150 to 162.
    {"WriteProtect", ERROR_WRITE_PROTECT, FailedCall::write, 150},
    {"BadUnit", ERROR_BAD_UNIT, FailedCall::open, 151},
    {"NotReady", ERROR_NOT_READY, FailedCall::open, 152},
    {"BadCommand", ERROR_BAD_COMMAND, FailedCall::write, 153},
    {"DataError", ERROR_CRC, FailedCall::read, 154},
    {"BadLength", ERROR_BAD_LENGTH, FailedCall::read, 155},
    {"SeekError", ERROR_SEEK, FailedCall::read, 156},
    {"InvalidMedia", ERROR_NOT_DOS_DISK, FailedCall::open, 157},
    {"SectorNotFound", ERROR_SECTOR_NOT_FOUND, FailedCall::read, 158},
    {"OutOfPaper", ERROR_OUT_OF_PAPER, FailedCall::write, 159},
    {"WriteFault", ERROR_WRITE_FAULT, FailedCall::write, 160},
    {"ReadFault", ERROR_READ_FAULT, FailedCall::read, 161},
    {"GeneralFailure", ERROR_GEN_FAILURE, FailedCall::close, 162},
    {"DiskFull", ERROR_DISK_FULL, FailedCall::write, 101},
    {"HandleDiskFull", ERROR_HANDLE_DISK_FULL, FailedCall::write, 101},
    {"BrokenPipeOnWrite", ERROR_BROKEN_PIPE, FailedCall::write, 160},
    {"ClosingPipeOnWrite", ERROR_NO_DATA, FailedCall::write, 160},
    {"BrokenPipeOnClose", ERROR_BROKEN_PIPE, FailedCall::close, 162},
    {"InvalidName", ERROR_INVALID_NAME, FailedCall::open, 3},
    {"NameTooLong", ERROR_FILENAME_EXCED_RANGE, FailedCall::open, 3},
    {"Cancelled", ERROR_OPERATION_ABORTED, FailedCall::read, 162},
    {"NotEnoughMemory", ERROR_NOT_ENOUGH_MEMORY, FailedCall::open, 8},
    {"OutOfResources", ERROR_NO_SYSTEM_RESOURCES, FailedCall::write, 162},
    {"NoError", ERROR_SUCCESS, FailedCall::open, 162},
};

// Holds no state; the parameter is one row of the table, so a wrong row fails under its own name
// and the others still run.
class HostErrors : public testing::TestWithParam<MappingCase> {};

TEST_P(HostErrors, MapOntoTheSystemsNumbers) {
  const MappingCase& c = GetParam();
  EXPECT_EQ(rtl::host::systemErrorNumber(static_cast<int>(c.hostError), c.call), c.number);
}

// The lambda replaces GoogleTest's running index with the row's name, as in
// Table/HostErrors.MapOntoTheSystemsNumbers/DiskFull. A row added to the table is picked up here
// without further change.
INSTANTIATE_TEST_SUITE_P(Table, HostErrors, testing::ValuesIn(mappingCases),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

// ---------------------------------------------------------------------------
// Files, as the host refuses them for real.
// ---------------------------------------------------------------------------

class Win32Files : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return directory_.path(name); }
  // Binary mode keeps the byte count exact, with no line feed widened to two bytes. The stream is
  // a temporary and closes at the end of the statement, so it no longer holds the file when the
  // host layer opens it.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // Reads the bytes as they lie on disk. A file that cannot be opened gives an empty string, not a
  // failure.
  std::string contents(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // GoogleTest builds a new fixture for each test, so no test sees the files of another.
  rtl_testing::ScratchDirectory directory_;
};

// Tells the three refusals apart: a missing file in a directory that exists is 2, a missing
// directory on the way is 3, and a directory in the place of a file is 5, for opening and creating
// alike.
TEST_F(Win32Files, RefusedOpensGiveTheSystemsNumbers) {
  std::filesystem::create_directory(path("folder"));
  Handle handle = 0;
  EXPECT_EQ(rtl::host::hostFileServices.openExisting(path("missing.txt").c_str(), handle), 2);
  EXPECT_EQ(rtl::host::hostFileServices.openExisting(path("missing\\input.txt").c_str(), handle),
            3);
  EXPECT_EQ(rtl::host::hostFileServices.openExisting(path("folder").c_str(), handle), 5);
  EXPECT_EQ(rtl::host::hostFileServices.createFile(path("missing\\output.txt").c_str(), handle), 3);
  EXPECT_EQ(rtl::host::hostFileServices.createFile(path("folder").c_str(), handle), 5);
}

TEST_F(Win32Files, ReadOnlyFileIsRefusedAndLeftAsItIs) {
  write("output.txt", "old");
  // Must succeed, or the create below would be allowed to empty the file and the test would say
  // nothing about refusal.
  ASSERT_TRUE(SetFileAttributesA(path("output.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  Handle handle = 0;
  EXPECT_EQ(rtl::host::hostFileServices.createFile(path("output.txt").c_str(), handle), 5);
  // Windows' DeleteFile refuses a read-only file, so the attribute is cleared before anything
  // tries to remove it.
  SetFileAttributesA(path("output.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(contents("output.txt"), "old");
}

TEST_F(Win32Files, FileHeldWithoutSharingIsRefusedWith5) {
  write("input.txt", "data");
  // The share mode 0 makes Windows refuse any further open of the file with
  // ERROR_SHARING_VIOLATION while this handle lives, which the table above maps to 5.
  const HANDLE held = CreateFileA(path("input.txt").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Handle handle = 0;
  EXPECT_EQ(rtl::host::hostFileServices.openExisting(path("input.txt").c_str(), handle), 5);
  EXPECT_EQ(rtl::host::hostFileServices.createFile(path("input.txt").c_str(), handle), 5);
  CloseHandle(held);
}

TEST_F(Win32Files, CreateTruncatesReadTakesUpTo128BytesAndCloseReleases) {
  // Longer than the 200 bytes written below, so that a create that failed to truncate would leave
  // 100 old bytes behind and show in the comparison.
  write("file.txt", std::string(300, 'a'));
  Handle handle = 0;
  ASSERT_EQ(rtl::host::hostFileServices.createFile(path("file.txt").c_str(), handle), 0);
  std::uint16_t written = 0;
  const std::string bytes(200, 'b');
  EXPECT_EQ(rtl::host::hostFileServices.writeBlock(
                handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), 200, written),
            0);
  EXPECT_EQ(written, 200);
  EXPECT_EQ(rtl::host::hostFileServices.closeHandle(handle), 0);
  EXPECT_EQ(contents("file.txt"), bytes);

  ASSERT_EQ(rtl::host::hostFileServices.openExisting(path("file.txt").c_str(), handle), 0);
  std::uint8_t buffer[128];
  // The 200 bytes come back as 128, then the remaining 72, then 0. The last read still returns 0
  // as its error number: the end of the data is a count of zero, not a failure.
  std::vector<std::uint16_t> counts;
  for (int i = 0; i < 3; ++i) {
    std::uint16_t count = 0;
    EXPECT_EQ(rtl::host::hostFileServices.readBlock(handle, buffer, sizeof buffer, count), 0);
    counts.push_back(count);
  }
  EXPECT_EQ(counts, (std::vector<std::uint16_t>{128, 72, 0}));
  EXPECT_EQ(rtl::host::hostFileServices.closeHandle(handle), 0);
  EXPECT_EQ(rtl::host::hostFileServices.closeHandle(handle), 6)
      << "a closed handle is no longer the file's";
}

// The library's own numbers: 0 to 4 are the standard handles, never closed
// and never a file's; the files get 5 and up, until the table is full.
TEST_F(Win32Files, FilesGetHandlesFrom5UntilTheTableIsFull) {
  write("input.txt", "x");
  std::vector<Handle> handles;
  std::uint16_t failure = 0;
  // The bound of 40 ends the loop if the table never fills; failure is then still 0 and the check
  // for 4 below reports it.
  for (int i = 0; i < 40 && failure == 0; ++i) {
    Handle handle = 0;
    failure = rtl::host::hostFileServices.openExisting(path("input.txt").c_str(), handle);
    if (failure == 0) handles.push_back(handle);
  }
  EXPECT_EQ(failure, 4);
  ASSERT_FALSE(handles.empty());
  // The numbers must run without a gap in the order of the opens: 5, 6, 7 and so on.
  for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i], 5 + i);
  for (const Handle handle : handles) EXPECT_EQ(rtl::host::hostFileServices.closeHandle(handle), 0);
  for (Handle standard = 0; standard <= 4; ++standard) {
    EXPECT_TRUE(rtl::host::isStandardHandle(standard));
    EXPECT_EQ(rtl::host::hostFileServices.closeHandle(standard), 6) << standard;
  }
  EXPECT_FALSE(rtl::host::isStandardHandle(5));
  // Every file handle was closed above, so the lowest file number is free again and must be the
  // one given.
  Handle again = 0;
  ASSERT_EQ(rtl::host::hostFileServices.openExisting(path("input.txt").c_str(), again), 0);
  EXPECT_EQ(again, 5) << "a released number is given out again";
  rtl::host::hostFileServices.closeHandle(again);
}

// A process started without standard handles (detached, or from a window)
// runs as one whose standard handles are the null device.
TEST(Win32StandardHandles, MissingOnesAreTheNullDevice) {
  const auto halted = runToHalt([] {
    // The handles are removed before startRuntime, which has to find them missing and put the null
    // device in their place.
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    rtl::startRuntime();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // Ends the run here if the start left an error number in IoResult, so exit code 0 also says
    // that the start raised none.
    rtl::checkIo();
    // The verdict leaves the run as its exit code. The null device is a FILE_TYPE_CHAR to Windows,
    // so a missing handle or one of another type gives 99.
    rtl::haltProgram(output != nullptr && GetFileType(output) == FILE_TYPE_CHAR ? 0 : 99);
  });
  EXPECT_EQ(halted.exitCode, 0);
}

// Only a disk file is disk output; the null device and pipes are devices.
TEST_F(Win32Files, DeviceQuestionThroughTheFileType) {
  Handle handle = 0;
  // Before each question the flag holds the opposite of the expected answer, so a call that
  // returns 0 without setting it is caught.
  bool device = true;
  ASSERT_EQ(rtl::host::hostFileServices.createFile(path("file.txt").c_str(), handle), 0);
  EXPECT_EQ(rtl::host::hostFileServices.isCharacterDevice(handle, device), 0);
  EXPECT_FALSE(device);
  rtl::host::hostFileServices.closeHandle(handle);

  ASSERT_EQ(rtl::host::hostFileServices.createFile("NUL", handle), 0);
  device = false;
  EXPECT_EQ(rtl::host::hostFileServices.isCharacterDevice(handle, device), 0);
  EXPECT_TRUE(device);
  rtl::host::hostFileServices.closeHandle(handle);

  // The process id keeps the pipe names of test processes that run side by side apart.
  const std::string pipe = "\\\\.\\pipe\\rtl-device-" + std::to_string(GetCurrentProcessId());
  // Inbound means that data flows from the client to this server, which is the direction
  // createFile needs to open the other end for writing.
  const HANDLE server =
      CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  ASSERT_EQ(rtl::host::hostFileServices.createFile(pipe.c_str(), handle), 0);
  device = false;
  EXPECT_EQ(rtl::host::hostFileServices.isCharacterDevice(handle, device), 0);
  EXPECT_TRUE(device);
  rtl::host::hostFileServices.closeHandle(handle);
  CloseHandle(server);
}

TEST(Win32Pipes, ReaderGoneIsAWriteFaultAndWriterGoneTheEndOfTheData) {
  const std::string pipe = "\\\\.\\pipe\\rtl-broken-" + std::to_string(GetCurrentProcessId());
  HANDLE server =
      CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  Handle handle = 0;
  ASSERT_EQ(rtl::host::hostFileServices.createFile(pipe.c_str(), handle), 0);
  // With its reader gone, the pipe refuses the next write. Windows may report this as a broken or
  // as a closing pipe, and the table maps both to 160 for a write.
  CloseHandle(server);
  const std::uint8_t byte = 'x';
  std::uint16_t written = 0;
  EXPECT_EQ(rtl::host::hostFileServices.writeBlock(handle, &byte, 1, written), 160);
  rtl::host::hostFileServices.closeHandle(handle);

  // Takes the same name again with room for one instance, which works because both ends of the
  // first pipe are closed by now. Outbound makes the client the reader this time.
  server =
      CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  ASSERT_EQ(rtl::host::hostFileServices.openExisting(pipe.c_str(), handle), 0);
  CloseHandle(server);
  std::uint8_t buffer[128];
  // Starts away from 0, so the 0 expected below must come from readBlock. A result of 0 with a
  // count of 0 is what refill in textfile.cpp turns into an empty buffer, and the text reader then
  // sees as the end of the data.
  std::uint16_t count = 99;
  EXPECT_EQ(rtl::host::hostFileServices.readBlock(handle, buffer, sizeof buffer, count), 0);
  EXPECT_EQ(count, 0);
  rtl::host::hostFileServices.closeHandle(handle);
}

// ---------------------------------------------------------------------------
// The division fault.
// ---------------------------------------------------------------------------

// Operands the compiler cannot see, so that it divides at run time.
volatile int seven = 7;
// Divided by -1 this gives 2147483648, one more than an int holds; the processor raises a fault
// for it as it does for a zero divisor.
volatile int smallest = INT_MIN;
volatile int zero = 0;
volatile int minusOne = -1;
// Volatile as well, so that the store, and with it the division, cannot be dropped as unused.
volatile int quotient = 0;

TEST(Win32Handlers, DivisionFaultsEndWith200AtTheirInstruction) {
  // The unary plus turns each lambda into a plain function pointer. Two lambdas have two types,
  // and the braced list needs one.
  for (const auto divide :
       {+[] { quotient = seven / zero; }, +[] { quotient = smallest / minusOne; }}) {
    const auto halted = runToHalt([&] {
      rtl::startRuntime();
      divide();
    });
    EXPECT_EQ(halted.exitCode, 200);
    // The instruction lies in the program image: a location, not FFFF:FFFF.
    EXPECT_EQ(halted.standardOutput.rfind("Runtime error 200 at ", 0), 0u) << halted.standardOutput;
    // The whole report and nothing more: 21 characters up to the location, 9 for the location as
    // XXXX:XXXX, the full stop, and the carriage return and line feed make 33.
    EXPECT_EQ(halted.standardOutput.size(), 33u) << halted.standardOutput;
    EXPECT_EQ(halted.standardOutput.find("FFFF:FFFF"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// The break key. No console reaches a test here, so the test calls the
// run's console handler from a thread of its own, as the host does.
// ---------------------------------------------------------------------------

void sendBreakSoon(unsigned long event) {
  // Detached because the run is expected to end inside the read, where nobody could join the
  // thread, and destroying a joinable std::thread terminates the process. The event is captured by
  // value, since the thread outlives this call.
  std::thread([event] {
    // Gives the caller time to enter the read, so that the break meets a call already waiting and
    // not one about to start.
    Sleep(100);
    rtl::host::win32::consoleControl(event);
  }).detach();
}

TEST(Win32Break, EndsAReadThatWaitsWith255AndNoReport) {
  const auto halted = runToHalt([] {
    rtl::startRuntime();
    const std::string pipe = "\\\\.\\pipe\\rtl-break-" + std::to_string(GetCurrentProcessId());
    // The server end stays open and writes nothing, so the read finds neither data nor the end of
    // the data and has to wait.
    const HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                           512, 512, 0, nullptr);
    Handle handle = 0;
    if (rtl::host::hostFileServices.openExisting(pipe.c_str(), handle) != 0) rtl::haltProgram(99);
    sendBreakSoon(CTRL_C_EVENT);
    std::uint8_t buffer[128];
    std::uint16_t count = 0;
    rtl::host::hostFileServices.readBlock(handle, buffer, sizeof buffer,
                                          count);  // waits for data that never comes
    CloseHandle(server);
    // Reached only if the read returns. The 98 here and the 99 above tell a break that was not
    // taken from a pipe that did not open.
    rtl::haltProgram(98);
  });
  EXPECT_EQ(halted.exitCode, 255);
  EXPECT_EQ(halted.standardOutput, "");
}

TEST(Win32Break, CtrlBreakEndsTheRunLikeCtrlC) {
  const auto halted = runToHalt([] {
    rtl::startRuntime();
    rtl::host::win32::consoleControl(CTRL_BREAK_EVENT);  // outside a host call: pending
    Handle handle = 0;
    rtl::host::hostFileServices.openExisting("NUL", handle);  // the next host call ends the run
    // Reached only if the host call above let the pending break pass.
    rtl::haltProgram(98);
  });
  EXPECT_EQ(halted.exitCode, 255);
  EXPECT_EQ(halted.standardOutput, "");
}

TEST(Win32Break, OtherConsoleEventsAreNotTheBreak) {
  const auto halted = runToHalt([] {
    rtl::startRuntime();
    // Two things must hold for an event that is no break: the handler returns 0 for it, else the
    // run ends with 97, and it leaves no break pending, else the next host call ends the run with
    // 255.
    const int taken = rtl::host::win32::consoleControl(CTRL_CLOSE_EVENT);
    Handle handle = 0;
    rtl::host::hostFileServices.openExisting("NUL", handle);
    rtl::haltProgram(taken ? 97 : 0);
  });
  EXPECT_EQ(halted.exitCode, 0);
}

TEST(Win32Break, KeepsOnlyWholeBlocksOfTheOpenOutput) {
  // Lives outside the run, so that the file is still there to be measured after the halt.
  rtl_testing::ScratchDirectory directory;
  const std::string name = directory.path("output.txt");
  const auto halted = runToHalt([&] {
    rtl::startRuntime();
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(name));
    rtl::openWrite(file);
    // The 128th character fills the buffer and sends it out; the other 72 stay in the buffer with
    // no host call pending. Width 0 puts no blanks in front.
    for (int i = 0; i < 200; ++i) rtl::writeChar(file, 'x', 0);
    rtl::host::win32::consoleControl(CTRL_C_EVENT);
    rtl::closeText(file);  // the write-out is the host call that ends the run
    rtl::haltProgram(0);
  });
  EXPECT_EQ(halted.exitCode, 255);
  EXPECT_EQ(halted.standardOutput, "");
  // The full block written before the break is kept, and the 72 bytes that closeText was about to
  // write are not.
  EXPECT_EQ(std::filesystem::file_size(name), 128u);
}

// Once the halt path runs, a break neither waits nor ends the run: the
// report is written whole and the run ends with its own number.
TEST(Win32Break, IsHeldOffDuringTheHalt) {
  const auto halted = runToHalt([] {
    rtl::startRuntime();
    // A stream of breaks from a second thread, so that some are likely to fall before, during and
    // after the writing of the report.
    std::thread([] {
      for (int i = 0; i < 2000; ++i) rtl::host::win32::consoleControl(CTRL_C_EVENT);
    }).detach();
    Sleep(1);
    // No file service is called between the start and this line, so a break that arrives early
    // finds no host call at which to end the run. From here on the halt owns the ending.
    rtl::host::holdBreak();
    rtl::RunError(5, rtl::Location{0x1234, 0xABCD});
  });
  // The run's own error number, not the 255 of a break. The report shows it with three digits, and
  // the location as segment and offset in hexadecimal.
  EXPECT_EQ(halted.exitCode, 5);
  EXPECT_EQ(halted.standardOutput, "Runtime error 005 at 1234:ABCD.\r\n");
}

}  // namespace
