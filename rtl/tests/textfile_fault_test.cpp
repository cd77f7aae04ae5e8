// Text files when the host fails: each case makes one call of the host's
// file services fail on cue, or gives the device question an answer, and
// checks the rules of the transfers, the close, the opens and IoResult by
// their numbers.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "faulty_host.h"
#include "halt_capture.h"
#include "rtl/platform/host.h"
#include "rtl/runtime.h"
#include "rtl/textfile.h"
#include "text_fixture.h"

namespace {

using rtl_testing::FaultyHost;
using rtl_testing::Service;

class TextFileFaults : public rtl_testing::TextFileTest {
 protected:
  // The program's files get handles from 5 on, as in a run.
  TextFileFaults() { rtl::host::openStandardHandles(); }

  // Opens "output.txt" for writing, optionally as a character device.
  void openOutput(std::optional<bool> characterDevice = std::nullopt) {
    if (characterDevice) host_.answerDevice(*characterDevice);
    TextFileTest::openOutput();
  }

  void writeBytes(std::size_t count, char byte = 'x') {
    for (std::size_t i = 0; i < count; ++i)
      rtl::writeChar(file_, static_cast<std::uint8_t>(byte), 0);
  }

  FaultyHost host_;
};

// ---------------------------------------------------------------------------
// The device question is one of the file services: its failure fails the
// open with its number, and the file stays closed with its handle released.
// ---------------------------------------------------------------------------

TEST_F(TextFileFaults, FailedDeviceQuestionFailsTheOpenWithItsNumber) {
  std::ofstream(path("output.txt"), std::ios::binary) << "old contents";
  host_.fail(Service::device, 1, 162);
  bindTo(path("output.txt"));
  rtl::openWrite(file_);
  EXPECT_EQ(rtl::IoResult, 162);
  EXPECT_EQ(file_.mode, rtl::mode::closed);
  EXPECT_EQ(fileBytes("output.txt"), "") << "created before the question was asked";
  ASSERT_EQ(host_.closedHandles().size(), 1u) << "the handle is released once";
#if !defined(_WIN32)
  EXPECT_EQ(fcntl(host_.closedHandles()[0], F_GETFD), -1);
#endif
}

TEST_F(TextFileFaults, FailedDeviceQuestionEndsTheRunAtTheCheckAfterTheOpen) {
  const std::string name = path("output.txt");
  const auto halted = rtl_testing::runToHalt([&] {
    rtl::startRuntime();
    host_.failNext(Service::device, 162);
    static rtl::TextFile file;
    rtl::bindText(file, rtl_testing::fromString<255>(name));
    rtl::openWrite(file);
    rtl::checkIo();
    rtl::writeInteger(file, 42, 0);
    rtl::writeLineEnd(file);
    rtl::closeText(file);
    rtl::haltProgram(0);
  });
  EXPECT_EQ(halted.exitCode, 162);
  EXPECT_EQ(halted.standardOutput.rfind("Runtime error 162 at ", 0), 0u) << halted.standardOutput;
  EXPECT_EQ(fileBytes("output.txt"), "") << "created and empty";
}

// ---------------------------------------------------------------------------
// Output transfers: a disk that takes fewer bytes than written is full
// (101); a character device that does so has not failed; a host error is
// stored as its own number. The bytes are dropped either way, and the rest
// of the operation goes into the emptied buffer.
// ---------------------------------------------------------------------------

struct TransferCase {
  const char* name;
  bool characterDevice;
  std::optional<std::uint16_t> accepted;  // a short write, else a failure
  std::uint16_t failure;
  std::int16_t stored;
};

void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.name; }

class OutputTransfers : public TextFileFaults, public testing::WithParamInterface<TransferCase> {};

TEST_P(OutputTransfers, StoreTheirNumberAndDropTheBuffer) {
  const TransferCase& c = GetParam();
  if (c.accepted) {
    host_.shortWrite(1, *c.accepted);
  } else {
    host_.fail(Service::writeBlock, 1, c.failure);
  }
  openOutput(c.characterDevice);
  writeBytes(125);
  rtl::writeString(file_, rtl::literalText("abcde"), 0);  // the 128th byte is its 'c'
  EXPECT_EQ(rtl::IoResult, c.stored);
  EXPECT_EQ(file_.position, 2) << "'d' and 'e' went into the emptied buffer";
  EXPECT_EQ(host_.writeCounts(), std::vector<std::uint16_t>{128});
  rtl::IoResult = 0;
  rtl::closeText(file_);
  EXPECT_EQ(rtl::IoResult, 0);
  const std::string firstBlock = std::string(125, 'x') + "abc";
  EXPECT_EQ(fileBytes("output.txt"), firstBlock.substr(0, c.accepted.value_or(0)) + "de");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OutputTransfers,
    testing::Values(TransferCase{"ShortDiskWriteIs101", false, 127, 0, 101},
                    TransferCase{"NothingTakenByADiskIs101", false, 0, 0, 101},
                    TransferCase{"ShortDeviceWriteIsNoError", true, 100, 0, 0},
                    TransferCase{"DiskWriteFaultIsItsNumber", false, std::nullopt, 160, 160},
                    TransferCase{"DeviceWriteFaultIsItsNumber", true, std::nullopt, 160, 160},
                    TransferCase{"DiskFullFromTheHostIs101", false, std::nullopt, 101, 101}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

TEST_F(TextFileFaults, ShortDiskWriteAtTheCloseIs101) {
  host_.shortWrite(1, 2);
  openOutput();
  rtl::writeString(file_, rtl::literalText("abc"), 0);
  rtl::closeText(file_);
  EXPECT_EQ(rtl::IoResult, 101);
  EXPECT_EQ(file_.mode, rtl::mode::closed);
  EXPECT_EQ(fileBytes("output.txt"), "ab");
}

// ---------------------------------------------------------------------------
// closeText: the buffer is written out, then the handle is closed, once,
// whatever the write-out did; the mode is closed afterwards; when both
// fail, the closing's number is the one that stays.
// ---------------------------------------------------------------------------

struct CloseCase {
  const char* name;
  std::uint16_t writeFailure;  // 0: the write-out succeeds
  std::uint16_t closeFailure;  // 0: the close succeeds
  std::int16_t stored;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class Close : public TextFileFaults, public testing::WithParamInterface<CloseCase> {};

TEST_P(Close, ClosesTheHandleOnceWhateverTheWriteOutDid) {
  const CloseCase& c = GetParam();
  if (c.writeFailure != 0) host_.fail(Service::writeBlock, 1, c.writeFailure);
  if (c.closeFailure != 0) host_.fail(Service::closeHandle, 1, c.closeFailure);
  openOutput();
  const rtl::host::Handle handle = file_.handle;
  rtl::writeString(file_, rtl::literalText("abc"), 0);
  rtl::closeText(file_);
  EXPECT_EQ(rtl::IoResult, c.stored);
  EXPECT_EQ(file_.mode, rtl::mode::closed);
  EXPECT_EQ(host_.writeCounts(), std::vector<std::uint16_t>{3});
  EXPECT_EQ(host_.closedHandles(), std::vector<rtl::host::Handle>{handle});
  // Closed means closed: a write now is refused as to a file not open for output.
  rtl::IoResult = 0;
  rtl::writeLineEnd(file_);
  EXPECT_EQ(rtl::IoResult, 105);
  EXPECT_EQ(host_.writeCounts().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, Close,
                         testing::Values(CloseCase{"BothSucceed", 0, 0, 0},
                                         CloseCase{"WriteOutFails", 160, 0, 160},
                                         CloseCase{"CloseFails", 0, 6, 6},
                                         CloseCase{"BothFailTheCloseStays", 160, 6, 6},
                                         CloseCase{"ClosingsNumberOverADiskFull", 101, 162, 162}),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

TEST_F(TextFileFaults, InputIsClosedOnceAndStandardHandlesNever) {
  openInput("abc\r\n");
  const rtl::host::Handle handle = file_.handle;
  rtl::closeText(file_);
  EXPECT_EQ(file_.mode, rtl::mode::closed);
  EXPECT_EQ(host_.closedHandles(), std::vector<rtl::host::Handle>{handle});

  rtl::TextFile standard{};
  rtl::bindText(standard, rtl::ShortText<1>{});
  rtl::openWrite(standard);
  rtl::closeText(standard);
  rtl::openRead(standard);
  rtl::closeText(standard);
  EXPECT_EQ(rtl::IoResult, 0);
  EXPECT_EQ(host_.closedHandles().size(), 1u) << "handles 0 to 4 are never closed";
  EXPECT_EQ(host_.calls(Service::openExisting), 1) << "the empty name opens nothing";
}

// ---------------------------------------------------------------------------
// Opens: a refusal is stored and leaves the file closed; a successful open
// leaves a pending number as it was.
// ---------------------------------------------------------------------------

TEST_F(TextFileFaults, RefusedOpenStoresItsNumberAndLeavesTheFileClosed) {
  std::ofstream(path("input.txt"), std::ios::binary) << "abc\r\n";
  for (const auto& [service, number] :
       {std::pair{Service::openExisting, 2}, std::pair{Service::createFile, 5}}) {
    host_.fail(service, 1, static_cast<std::uint16_t>(number));
    bindTo(path("input.txt"));
    service == Service::openExisting ? rtl::openRead(file_) : rtl::openWrite(file_);
    EXPECT_EQ(rtl::IoResult, number);
    EXPECT_EQ(file_.mode, rtl::mode::closed);
    rtl::IoResult = 0;
  }
  EXPECT_EQ(host_.calls(Service::device), 0);
  EXPECT_TRUE(host_.closedHandles().empty());
  EXPECT_EQ(fileBytes("input.txt"), "abc\r\n");
}

TEST_F(TextFileFaults, SuccessfulOpenKeepsAPendingNumber) {
  std::ofstream(path("input.txt"), std::ios::binary) << "abc\r\n";
  bindTo(path("input.txt"));
  rtl::IoResult = 106;
  rtl::openRead(file_);
  EXPECT_EQ(file_.mode, rtl::mode::input);
  EXPECT_EQ(rtl::IoResult, 106);
  rtl::closeText(file_);
  bindTo(path("output.txt"));
  rtl::openWrite(file_);
  EXPECT_EQ(file_.mode, rtl::mode::output);
  EXPECT_EQ(rtl::IoResult, 106);
  rtl::openWrite(file_);  // reopening closes first, and still keeps the number
  EXPECT_EQ(rtl::IoResult, 106);
}

// ---------------------------------------------------------------------------
// Input transfers.
// ---------------------------------------------------------------------------

TEST_F(TextFileFaults, ReadFaultEndsTheDataAndIsStored) {
  host_.fail(Service::readBlock, 2, 161);
  openInput(std::string(130, 'a') + "\r\nnext\r\n");
  rtl::Text255 line;
  rtl::readString(file_, line);
  EXPECT_EQ(line.length(), 128) << "the first block, then the failed refill ends the data";
  EXPECT_EQ(rtl::IoResult, 161);
  EXPECT_EQ(file_.position, 0);
  EXPECT_EQ(file_.end, 0);
  rtl::skipLine(file_);
  rtl::readString(file_, line);
  EXPECT_EQ(line.length(), 0);
  EXPECT_EQ(host_.calls(Service::readBlock), 2) << "nothing is read while the number is pending";
}

// ---------------------------------------------------------------------------
// When output reaches a character device: at the end of each statement,
// and not while an error is pending. Disk output waits for a full buffer.
// ---------------------------------------------------------------------------

TEST_F(TextFileFaults, DeviceOutputIsWrittenOutAtEachStatement) {
  openOutput(true);
  rtl::writeString(file_, rtl::literalText("abc"), 0);
  EXPECT_TRUE(host_.writeCounts().empty()) << "nothing before the statement ends";
  rtl::writeLineEnd(file_);
  rtl::writeInteger(file_, 42, 4);
  rtl::writeLineEnd(file_);
  EXPECT_EQ(host_.writeCounts(), (std::vector<std::uint16_t>{5, 6}));
  EXPECT_EQ(fileBytes("output.txt"), "abc\r\n  42\r\n");
}

TEST_F(TextFileFaults, DiskOutputIsNotWrittenOutAtTheStatementEnd) {
  openOutput(false);
  rtl::writeString(file_, rtl::literalText("abc"), 0);
  rtl::writeLineEnd(file_);
  EXPECT_TRUE(host_.writeCounts().empty());
  rtl::closeText(file_);
  EXPECT_EQ(host_.writeCounts(), std::vector<std::uint16_t>{5});
}

TEST_F(TextFileFaults, DeviceBufferIsNotWrittenOutWhileAnErrorIsPending) {
  openOutput(true);
  rtl::writeString(file_, rtl::literalText("abc"), 0);
  rtl::IoResult = 106;  // as a failed reader of the same statement leaves it
  rtl::writeLineEnd(file_);
  EXPECT_TRUE(host_.writeCounts().empty());
  EXPECT_EQ(rtl::IoResult, 106);
  EXPECT_EQ(file_.position, 3) << "the bytes stay in the buffer";
}

#if !defined(_WIN32)
// A FIFO is a character device: its reader gets each line when its
// statement ends, and nothing before.
TEST_F(TextFileFaults, OutputToAFifoIsReadLineByLine) {
  ASSERT_EQ(mkfifo(path("output.txt").c_str(), 0600), 0);
  const int reader = open(path("output.txt").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto available = [reader] {
    char chunk[256];
    const ssize_t got = read(reader, chunk, sizeof chunk);
    return got > 0 ? std::string(chunk, static_cast<std::size_t>(got)) : std::string();
  };
  openOutput();
  EXPECT_EQ(file_.kind, rtl::FileKind::deviceOutput);
  for (const char* line : {"first", "second line", "3"}) {
    rtl::writeString(file_, rtl_testing::fromString<255>(line), 0);
    EXPECT_EQ(available(), "");
    rtl::writeLineEnd(file_);
    EXPECT_EQ(available(), std::string(line) + "\r\n");
  }
  rtl::closeText(file_);
  EXPECT_EQ(rtl::IoResult, 0);
  close(reader);
}
#endif

}  // namespace
