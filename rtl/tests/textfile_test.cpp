// Text files on real files in a fresh directory: the line rules of input,
// the field rules of output, when bytes reach the file, and the error rules.
#include "rtl/textfile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rtl/platform/host.h"
#include "rtl/rterror.h"
#include "rtl/shorttext.h"
#include "text_fixture.h"

namespace {

using rtl_testing::asString;
using rtl_testing::fromString;

// The two helpers pair with the fixture's opens: closedOutput reads back "output.txt" and so needs
// openOutput before it, and readLine needs a file open for input.
class TextFiles : public rtl_testing::TextFileTest {
 protected:
  // The output written by the statements, after the close.
  std::string closedOutput() {
    // The close has to come before the bytes are read back: up to 127 bytes of disk output may
    // still be in the buffer, and the close writes them out. A test that sets IoResult itself must
    // clear it first, or the check for 0 fails.
    rtl::closeText(file_);
    EXPECT_EQ(rtl::IoResult, 0);
    return fileBytes("output.txt");
  }

  // Acts as one read statement. readString stops before the line end or at 255 characters, and
  // skipLine then drops what is left of the line together with its end. A line of 300 bytes thus
  // gives 255, and the other 45 do not spill into the next call.
  std::string readLine() {
    rtl::Text255 line;
    rtl::readString(file_, line);
    rtl::skipLine(file_);
    return asString(line);
  }
};

struct LineCase {
  const char* name;
  std::string bytes;
  // May hold more entries than the input has lines: the extra empty strings check that reading
  // past the end of the data gives "" again and again.
  std::vector<std::string> lines;  // what successive read statements give
};

class Lines : public TextFiles, public testing::WithParamInterface<LineCase> {};

TEST_P(Lines, ReadStatementsGiveTheLines) {
  const LineCase& c = GetParam();
  openInput(c.bytes);
  for (const std::string& expected : c.lines) EXPECT_EQ(readLine(), expected);
  // Checked once, after the last read, because a number stored by an earlier one would still be
  // pending here. Reading past the end is no error.
  EXPECT_EQ(rtl::IoResult, 0);
}

// The last three cases depend on the 128-byte buffer. 127 letters and a carriage return fill it,
// so the line feed of the pair is the first byte of the next block and must still be skipped,
// while a 'b' in that place must be kept. With 126 letters the pair ends the block, and the line
// feed after it belongs to the next line. The split literals keep "\x1a" from taking the following
// "cd" as more hex digits, and the explicit length 5 carries the NUL into the string.
INSTANTIATE_TEST_SUITE_P(
    Input, Lines,
    testing::Values(
        LineCase{"Empty", "", {"", "", ""}},
        LineCase{"LastLineWithoutEnd", "one\r\ntwo", {"one", "two", ""}},
        LineCase{"CarriageReturnLineFeed", "ab\r\ncd\r\n", {"ab", "cd", ""}},
        LineCase{"CarriageReturnAlone", "ab\rcd\r\r", {"ab", "cd", ""}},
        LineCase{"LineFeedAloneIsACharacter", "AB\nCD\n", {"AB\nCD\n", ""}},
        LineCase{"LineFeedAfterLineEndStartsTheNextLine", "a\r\n\nb\r", {"a", "\nb", ""}},
        LineCase{"EndOfDataMarkInFirstLine",
                 std::string("ab\x1a"
                             "cd\r\nef\r\n"),
                 {"ab", "", ""}},
        LineCase{"EndOfDataMarkAtLineStart",
                 std::string("ab\r\n\x1a"
                             "cd"),
                 {"ab", "", ""}},
        LineCase{"NulIsACharacter", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        LineCase{"Line255", std::string(255, 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
        LineCase{
            "Line300IsCut", std::string(300, 'y') + "\r\nnext", {std::string(255, 'y'), "next"}},
        LineCase{"LinesAcrossBuffers",
                 std::string(127, 'a') + "\r\n" + std::string(130, 'b') + "\r\n",
                 {std::string(127, 'a'), std::string(130, 'b'), ""}},
        LineCase{"CarriageReturnAloneAtABufferEnd",
                 std::string(127, 'a') + "\rb\r\n",
                 {std::string(127, 'a'), "b", ""}},
        LineCase{"LineFeedStartsTheNextBuffer",
                 std::string(126, 'a') + "\r\n\nb\r\n",
                 {std::string(126, 'a'), "\nb", ""}}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

TEST_F(TextFiles, ReadStringStopsAtTheCapacity) {
  openInput("abcdefg\r\nh\r\n");
  rtl::ShortText<4> part;
  rtl::readString(file_, part);
  EXPECT_EQ(asString(part), "abcd");
  rtl::readString(file_, part);  // the rest of the line, still before the line end
  EXPECT_EQ(asString(part), "efg");
  // The second read stopped before the line end, so without this call the next readLine would give
  // "" instead of "h".
  rtl::skipLine(file_);
  EXPECT_EQ(readLine(), "h");
}

struct WriteCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table capture nothing and get the test's file
  // as their argument.
  void (*write)(rtl::TextFile&);
  std::string bytes;
};

// The width is a minimum: shorter text is padded with spaces on the left, and a width that is
// smaller, zero or negative leaves the text whole. So -5 in a field of 4 gets two spaces, and
// 12345 in a field of 3 keeps its five digits. The lowest 16-bit width guards the padding count:
// -32768 - 1 would wrap to 32767 in 16 bits.
const WriteCase writeCases[] = {
    {"StringWiderField", [](rtl::TextFile& f) { rtl::writeString(f, rtl::literalText("abc"), 5); },
     "  abc"},
    {"StringFieldOneWider",
     [](rtl::TextFile& f) { rtl::writeString(f, rtl::literalText("abc"), 4); }, " abc"},
    {"StringExactField", [](rtl::TextFile& f) { rtl::writeString(f, rtl::literalText("abc"), 3); },
     "abc"},
    {"StringZeroField", [](rtl::TextFile& f) { rtl::writeString(f, rtl::literalText("abc"), 0); },
     "abc"},
    {"StringNegativeField",
     [](rtl::TextFile& f) { rtl::writeString(f, rtl::literalText("abc"), -4); }, "abc"},
    {"CharZeroField", [](rtl::TextFile& f) { rtl::writeChar(f, ' ', 0); }, " "},
    {"CharField2", [](rtl::TextFile& f) { rtl::writeChar(f, 'x', 2); }, " x"},
    {"CharField3", [](rtl::TextFile& f) { rtl::writeChar(f, ' ', 3); }, "   "},
    {"CharField1", [](rtl::TextFile& f) { rtl::writeChar(f, 'x', 1); }, "x"},
    {"CharLowestField", [](rtl::TextFile& f) { rtl::writeChar(f, 'x', INT16_MIN); }, "x"},
    {"IntegerField4", [](rtl::TextFile& f) { rtl::writeInteger(f, -5, 4); }, "  -5"},
    {"IntegerNarrowField", [](rtl::TextFile& f) { rtl::writeInteger(f, 12345, 3); }, "12345"},
    {"IntegerZeroField", [](rtl::TextFile& f) { rtl::writeInteger(f, 12345, 0); }, "12345"},
    {"IntegerNegativeField", [](rtl::TextFile& f) { rtl::writeInteger(f, 12345, -1); }, "12345"},
    {"IntegerZero", [](rtl::TextFile& f) { rtl::writeInteger(f, 0, 0); }, "0"},
    {"IntegerLowest", [](rtl::TextFile& f) { rtl::writeInteger(f, INT32_MIN, 0); }, "-2147483648"},
    {"IntegerHighest", [](rtl::TextFile& f) { rtl::writeInteger(f, INT32_MAX, 12); },
     "  2147483647"},
    {"LineEnd", [](rtl::TextFile& f) { rtl::writeLineEnd(f); }, "\r\n"},
    {"HighBytes", [](rtl::TextFile& f) { rtl::writeString(f, rtl::literalText("\x9a\xe5"), 0); },
     "\x9a\xe5"},
};

class Writes : public TextFiles, public testing::WithParamInterface<WriteCase> {};

TEST_P(Writes, PutTheFieldExactly) {
  openOutput();
  GetParam().write(file_);
  // The whole file is compared, so a stray byte before or after the field fails the case too.
  EXPECT_EQ(closedOutput(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Output, Writes, testing::ValuesIn(writeCases),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

TEST_F(TextFiles, DiskOutputReachesTheFileInWholeBuffers) {
  openOutput();
  for (int i = 0; i < 120; ++i) rtl::writeChar(file_, 'a', 0);
  rtl::writeLineEnd(file_);  // a line end alone does not write a disk file out
  EXPECT_EQ(fileBytes("output.txt").size(), 0u);
  // The 128th byte falls inside this write: the buffer goes out at once,
  // and the rest of the text goes into the emptied buffer.
  rtl::writeString(file_, rtl::literalText("bbbbbbbbcc"), 0);
  // 120 letters and the line end make 122 bytes, so six of the eight 'b's complete the block of
  // 128. The other two and "cc" wait for the close.
  const std::string firstBlock = std::string(120, 'a') + "\r\n" + "bbbbbb";
  EXPECT_EQ(fileBytes("output.txt"), firstBlock);
  EXPECT_EQ(closedOutput(), firstBlock + "bbcc");
}

TEST_F(TextFiles, OutputOfExactly128BytesIsWrittenAtItsLastByte) {
  openOutput();
  // 126 letters and the two bytes of the line end make exactly 128. The block goes out with its
  // last byte, not when a 129th arrives, and the close then has nothing to add.
  for (int i = 0; i < 126; ++i) rtl::writeChar(file_, 'z', 0);
  rtl::writeLineEnd(file_);
  EXPECT_EQ(fileBytes("output.txt").size(), 128u);
  EXPECT_EQ(file_.position, 0);
  EXPECT_EQ(closedOutput().size(), 128u);
}

TEST_F(TextFiles, OpenWriteTruncatesBeforeAnythingIsWritten) {
  std::ofstream(path("output.txt")) << "old contents";
  openOutput();
  EXPECT_EQ(fileBytes("output.txt"), "");
  // Two bytes are fewer than the old contents had, so anything left of those would show after the
  // close.
  rtl::writeInteger(file_, 42, 0);
  EXPECT_EQ(closedOutput(), "42");
}

TEST_F(TextFiles, BindingAfterCloseReusesTheVariable) {
  openInput("7\r\n");
  EXPECT_EQ(readLine(), "7");
  rtl::closeText(file_);
  openOutput();
  rtl::writeString(file_, rtl::literalText("done"), 0);
  EXPECT_EQ(closedOutput(), "done");
  EXPECT_EQ(file_.mode, rtl::mode::closed);
}

TEST_F(TextFiles, NameIsCutTo79Bytes) {
  rtl::bindText(file_, fromString<255>(std::string(100, 'n')));
  // The name is read as a C string, so this also relies on a terminating NUL after the 79th byte.
  EXPECT_EQ(std::string(file_.name), std::string(79, 'n'));
  EXPECT_EQ(file_.mode, rtl::mode::closed);
}

struct MisuseCase {
  const char* name;
  void (*misuse)(rtl::TextFile&);
  // False leaves the variable as the fixture initialised it, with no bindText call at all.
  bool bound;
  std::int16_t number;
};

// An open needs a bound name (102), but a close reports 103 whether or not the file was ever
// bound, since it is not open in either case.
const MisuseCase misuseCases[] = {
    {"OpenNeverBound", [](rtl::TextFile& f) { rtl::openRead(f); }, false, 102},
    {"CloseClosed", [](rtl::TextFile& f) { rtl::closeText(f); }, true, 103},
    {"CloseNeverBound", [](rtl::TextFile& f) { rtl::closeText(f); }, false, 103},
    {"ReadClosed", [](rtl::TextFile& f) { rtl::skipLine(f); }, true, 104},
    {"WriteClosed", [](rtl::TextFile& f) { rtl::writeLineEnd(f); }, true, 105},
};

class Misuse : public TextFiles, public testing::WithParamInterface<MisuseCase> {};

TEST_P(Misuse, StoresItsNumber) {
  if (GetParam().bound) bindTo(path("unused"));
  GetParam().misuse(file_);
  EXPECT_EQ(rtl::IoResult, GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Errors, Misuse, testing::ValuesIn(misuseCases),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

TEST_F(TextFiles, PendingErrorSilencesReadsAndWrites) {
  openInput("abc\r\ndef\r\n");
  rtl::IoResult = 106;
  // Filled beforehand so that the empty result shows that the silenced read clears its target
  // instead of leaving it alone.
  rtl::Text255 line = rtl::loadText(rtl::literalText("was here"));
  rtl::readString(file_, line);
  EXPECT_EQ(line.length(), 0) << "a silenced read gives the empty string";
  rtl::skipLine(file_);
  rtl::IoResult = 0;
  EXPECT_EQ(readLine(), "abc") << "nothing was taken while the error was pending";
  rtl::closeText(file_);

  openOutput();
  rtl::IoResult = 5;
  rtl::writeString(file_, rtl::literalText("lost"), 0);
  rtl::writeLineEnd(file_);
  // Cleared so that closedOutput can expect 0. Had the silenced writes reached the buffer, the
  // close would now put their bytes into the file.
  rtl::IoResult = 0;
  EXPECT_EQ(closedOutput(), "");
}

// Unlike reads and writes, these two run while a number is pending: 106 gives way to 2 from the
// failed open, and that to 103, because the refused file is not open.
TEST_F(TextFiles, OpenAndCloseStoreTheirOwnNumberOverAPendingOne) {
  bindTo(path("missing.txt"));
  rtl::IoResult = 106;
  rtl::openRead(file_);
  EXPECT_EQ(rtl::IoResult, 2);
  EXPECT_EQ(file_.mode, rtl::mode::closed);
  rtl::closeText(file_);
  EXPECT_EQ(rtl::IoResult, 103);
}

#if !defined(_WIN32)  // the host's /proc and /dev
TEST_F(TextFiles, ReadFaultEndsTheDataAndIsStored) {
  // Reading the process's own memory at address 0 fails with an I/O error.
  bindTo("/proc/self/mem");
  // The open itself succeeds; the fault comes only when readLine first fills the buffer. Position
  // and end both at 0 then leave no stale bytes for a later read.
  rtl::openRead(file_);
  ASSERT_EQ(rtl::IoResult, 0);
  EXPECT_EQ(readLine(), "");
  EXPECT_EQ(rtl::IoResult, 161);
  EXPECT_EQ(file_.position, 0);
  EXPECT_EQ(file_.end, 0);
}

TEST_F(TextFiles, CharacterDeviceIsWrittenOutAtEachStatement) {
  // This device accepts the open but fails each write for lack of space, so the moment 101 appears
  // shows when the buffer was written out.
  bindTo("/dev/full");
  rtl::openWrite(file_);
  ASSERT_EQ(rtl::IoResult, 0);
  EXPECT_EQ(file_.kind, rtl::FileKind::deviceOutput);
  rtl::writeChar(file_, 'x', 0);
  EXPECT_EQ(rtl::IoResult, 0) << "nothing is written before the statement ends";
  rtl::writeLineEnd(file_);
  EXPECT_EQ(rtl::IoResult, 101);
  EXPECT_EQ(file_.position, 0) << "the failed buffer is dropped";
}
#endif

TEST_F(TextFiles, DiskFileIsDiskOutput) {
  // Must come before the open: with the standard handles set up, the next file gets 5 or higher.
  rtl::host::openStandardHandles();
  openOutput();
  EXPECT_EQ(file_.kind, rtl::FileKind::diskOutput);
  EXPECT_GE(file_.handle, 5) << "handles 0 to 4 are the standard ones";
}

TEST(FormatInteger, GivesTheDecimalText) {
  const std::pair<std::int32_t, const char*> cases[] = {{0, "0"},
                                                        {7, "7"},
                                                        {-5, "-5"},
                                                        {40000, "40000"},
                                                        {INT32_MAX, "2147483647"},
                                                        {INT32_MIN, "-2147483648"}};
  for (const auto& [value, text] : cases) {
    const rtl::IntegerText formatted = rtl::formatInteger(value);
    // The text is built from the pointer and the length, so no terminating NUL is assumed.
    // INT32_MIN is the delicate value, as its magnitude 2147483648 does not fit in 32 signed bits.
    EXPECT_EQ(std::string(formatted.characters, formatted.length), text);
  }
}

// Every digit count and both signs: the values at each power of ten and
// one below it, against the decimal text the standard library gives.
TEST(FormatInteger, GivesEveryDigitCount) {
  // The counter needs 64 bits, since it reaches 10000000000 before the loop ends.
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    for (const std::int64_t magnitude : {power - 1, power, power + 1, 2 * power, 9 * power}) {
      for (const std::int64_t value : {magnitude, -magnitude}) {
        // Skips what the cast below could not hold: at the last power 9000000000 is left out,
        // while 2000000000 still fits.
        if (value > INT32_MAX || value < INT32_MIN) continue;
        const rtl::IntegerText formatted = rtl::formatInteger(static_cast<std::int32_t>(value));
        EXPECT_EQ(std::string(formatted.characters, formatted.length), std::to_string(value));
      }
    }
  }
}

}  // namespace
