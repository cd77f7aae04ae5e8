// The memory host: the library's text files over files held in memory, the
// table of file services put back after every layer, and the layer that
// fails calls on cue over it.
#include <gtest/gtest.h>

#include <string>

#include "faulty_host.h"
#include "memory_host.h"
#include "rtl/numtext.h"
#include "rtl/rterror.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace {

using rtl::memory::MemoryFile;
using rtl::memory::MemoryHost;

// The table has no comparison of its own here, so each service is compared by its function
// pointer; one service left behind by a layer is enough to give false.
bool holdsTheRealHost() {
  const rtl::host::FileServices& now = rtl::host::fileServices;
  const rtl::host::FileServices& real = rtl::host::hostFileServices;
  return now.openExisting == real.openExisting && now.createFile == real.createFile &&
         now.readBlock == real.readBlock && now.writeBlock == real.writeBlock &&
         now.closeHandle == real.closeHandle && now.isCharacterDevice == real.isCharacterDevice;
}

class MemoryHostTest : public testing::Test {
 protected:
  // IoResult is global to the library, so a number left by one test would reach the next.
  void SetUp() override { rtl::IoResult = 0; }
  void TearDown() override { rtl::IoResult = 0; }

  // Builds the library's counted string, whose characters are indexed from 1, and opens the file
  // under it. IoResult is not looked at here: the caller checks it, since some tests want the open
  // to fail.
  void open(const char* name, bool forWriting) {
    rtl::Text255 text;
    const std::string_view view(name);
    text.setLength(static_cast<std::uint8_t>(view.size()));
    for (std::size_t i = 0; i < view.size(); ++i) text[i + 1] = static_cast<std::uint8_t>(view[i]);
    rtl::bindText(file_, text);
    forWriting ? rtl::openWrite(file_) : rtl::openRead(file_);
  }

  rtl::TextFile file_{};
};

TEST_F(MemoryHostTest, WrittenLinesReadBackAndTheRealHostReturns) {
  {
    MemoryHost host;
    EXPECT_FALSE(holdsTheRealHost());
    open("out.txt", true);
    EXPECT_GE(file_.handle, MemoryHost::firstHandle) << "never a standard handle";
    for (std::int32_t i = 0; i < 40; ++i) {  // more than one buffer: whole blocks, then the rest
      rtl::writeInteger(file_, i * 1000, 6);
      rtl::writeLineEnd(file_);
    }
    rtl::closeText(file_);
    ASSERT_EQ(rtl::IoResult, 0);
    ASSERT_NE(host.find("out.txt"), nullptr);
    // Each line is six columns and a two-byte line end, so 40 lines make 320 bytes: two full
    // blocks of 128, and the remaining 64 written by the close.
    EXPECT_EQ(host.find("out.txt")->bytes.size(), 40u * 8);
    EXPECT_EQ(host.find("out.txt")->bytes.substr(0, 16), "     0\r\n  1000\r\n");
    EXPECT_EQ(host.writeCounts(), (std::vector<std::uint16_t>{128, 128, 64}));

    open("out.txt", false);
    for (std::int32_t i = 0; i < 40; ++i) EXPECT_EQ(rtl::readInteger(file_), i * 1000);
    rtl::closeText(file_);
    EXPECT_EQ(rtl::IoResult, 0);
  }
  EXPECT_TRUE(holdsTheRealHost());
}

TEST_F(MemoryHostTest, AMissingFileIsNotFoundAndCreatingTruncates) {
  MemoryHost host;
  open("absent.txt", false);
  EXPECT_EQ(rtl::IoResult, 2);
  EXPECT_EQ(host.find("absent.txt"), nullptr);
  rtl::IoResult = 0;

  host.file("old.txt").bytes = "old contents";
  open("old.txt", true);
  rtl::closeText(file_);
  EXPECT_EQ(host.find("old.txt")->bytes, "");
}

TEST_F(MemoryHostTest, ReadsAreCutAndFailWhereTheFileSays) {
  MemoryHost host;
  MemoryFile& input = host.file("in.txt");
  input.bytes = "12 345 6789 ";
  // The first seven bytes, "12 345 ", hold two whole numbers and their separators, and offset 7 is
  // the 6 of 6789. So two reads succeed and the third meets the failure before it has a digit.
  input.readLimit = 3;
  input.failReadAt = 7;
  input.readFailure = 154;
  open("in.txt", false);
  EXPECT_EQ(rtl::readInteger(file_), 12);
  EXPECT_EQ(rtl::readInteger(file_), 345);
  EXPECT_EQ(rtl::IoResult, 0);
  EXPECT_FALSE(input.readFailed);
  rtl::readInteger(file_);
  EXPECT_EQ(rtl::IoResult, 154);
  EXPECT_TRUE(input.readFailed);
  EXPECT_EQ(host.position(file_.handle), 7u);
  rtl::IoResult = 0;
  rtl::closeText(file_);
}

TEST_F(MemoryHostTest, AnEndlessFileComesAgainAfterItsLastByte) {
  MemoryHost host;
  MemoryFile& input = host.file("ring.txt");
  input.bytes = "7 -8 ";
  input.endless = true;
  open("ring.txt", false);
  // A hundred rounds take 500 bytes from a file of five, so the data must start over many times,
  // also within a buffer of 128.
  for (int round = 0; round < 100; ++round) {
    ASSERT_EQ(rtl::readInteger(file_), 7);
    ASSERT_EQ(rtl::readInteger(file_), -8);
  }
  EXPECT_EQ(rtl::IoResult, 0);
  rtl::closeText(file_);
}

TEST_F(MemoryHostTest, TheFaultyLayerFailsOverItAndLeavesItInPlace) {
  MemoryHost host;
  {
    rtl_testing::FaultyHost faults;
    // The 300 characters make blocks of 128, 128 and 44. The second fails, and the close must
    // neither clear its number nor add the rest to the file.
    faults.fail(rtl_testing::Service::writeBlock, 2, 101);
    open("out.txt", true);
    for (int i = 0; i < 300; ++i) rtl::writeChar(file_, 'x', 0);
    rtl::closeText(file_);
    EXPECT_EQ(rtl::IoResult, 101);
    EXPECT_EQ(faults.calls(rtl_testing::Service::createFile), 1);
    rtl::IoResult = 0;
  }
  EXPECT_EQ(host.find("out.txt")->bytes, std::string(128, 'x')) << "the first block only";
  // Layers come off in reverse order: the end of the inner one restores the memory host's table,
  // not the real host's.
  EXPECT_EQ(rtl::host::fileServices.createFile, MemoryHost::services.createFile);
}

}  // namespace
