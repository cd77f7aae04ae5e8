// Integers in text, read from real files in a fresh directory: the token
// rules, the decimal and "$" hexadecimal forms with their 32-bit limits, the
// end of the data, the error rules, and the text of an integer in a string.
#include "rtl/numtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "faulty_host.h"
#include "rtl/rterror.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"
#include "text_fixture.h"

namespace {

using rtl_testing::asString;

class NumberFiles : public rtl_testing::TextFileTest {};

// ---------------------------------------------------------------------------
// One token: its value, or nothing where it is malformed (106).
// ---------------------------------------------------------------------------

struct TokenCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters and
  // digits.
  const char* name;
  std::string token;
  // Empty means refused: readInteger then gives 0 and sets 106. The tests ask whether a value is
  // present, not whether it is nonzero, so "0" counts as accepted.
  std::optional<std::int32_t> value;
};

// Decimal and hexadecimal limits differ. Decimal stops at 2147483647 on both sides of zero, so the
// smallest integer is refused as "-2147483648" but can be had as "$80000000". Hexadecimal digits
// fill the 32 bits as they stand, so eight F give -1, and leading zeros do not count towards the
// eight digits.
const TokenCase tokenCases[] = {
    {"Zero", "0", 0},
    {"Digit", "7", 7},
    {"Plus", "+5", 5},
    {"MinusZero", "-0", 0},
    {"LeadingZeros", "007", 7},
    {"Negative", "-17", -17},
    {"Largest", "2147483647", INT32_MAX},
    {"LargestPlusOne", "2147483648", std::nullopt},
    {"NegativeLargest", "-2147483647", -INT32_MAX},
    {"SmallestIsNotDecimal", "-2147483648", std::nullopt},
    {"FarTooLarge", "99999999999", std::nullopt},
    {"HexLower", "$1f", 31},
    {"HexUpper", "$1F", 31},
    {"HexNegative", "-$10", -16},
    {"HexPlus", "+$10", 16},
    {"HexAllOnes", "$FFFFFFFF", -1},
    {"HexSignBit", "$80000000", INT32_MIN},
    {"HexSmallest", "-$80000000", INT32_MIN},
    {"HexLargest", "$7fffffff", INT32_MAX},
    {"HexLeadingZeros", "$00000000000FF", 255},
    {"HexTooLong", "$100000000", std::nullopt},
    {"HexThenSign", "$-10", std::nullopt},
    {"HexBadDigit", "$1G", std::nullopt},
    {"LoneDollar", "$", std::nullopt},
    {"LoneMinus", "-", std::nullopt},
    {"LonePlus", "+", std::nullopt},
    {"MinusDollar", "-$", std::nullopt},
    {"PlusLetter", "+x", std::nullopt},
    {"TwoMinus", "--5", std::nullopt},
    {"PlusMinus", "+-5", std::nullopt},
    {"Comma", "12,13", std::nullopt},
    {"Exponent", "1e5", std::nullopt},
    {"Fraction", "12.5", std::nullopt},
    {"CStyleHex", "0x10", std::nullopt},
    {"TrailingSign", "5-", std::nullopt},
    {"DeleteByte", "5\x7f", std::nullopt},
    {"HighByte", "\xb5", std::nullopt},
    // A token is judged by its first 32 bytes alone.
    {"ThirtyTwoZerosThenDigit", std::string(32, '0') + "5", 0},
    {"ThirtyTwoZerosThenLetter", std::string(32, '0') + "x", 0},
    {"ThirtyOneZerosThenDigit", std::string(31, '0') + "5", 5},
    {"ThirtyOneZerosThenLetter", std::string(31, '0') + "x", std::nullopt},
    {"ThirtyThreeOnes", std::string(33, '1'), std::nullopt},
    {"HexCutToZeros", "$" + std::string(31, '0') + "F", 0},
};

class Tokens : public NumberFiles, public testing::WithParamInterface<TokenCase> {};

TEST_P(Tokens, ReadIntegerGivesTheValueOr106) {
  const TokenCase& c = GetParam();
  openInput(c.token + "\r\n");
  const std::int32_t value = rtl::readInteger(file_);
  EXPECT_EQ(value, c.value.value_or(0));
  EXPECT_EQ(rtl::IoResult, c.value ? 0 : 106);
  // The whole token is taken, and the byte that ended it is not.
  EXPECT_EQ(rtl::peekChar(file_).byte, rtl::carriageReturn);
}

TEST_P(Tokens, ParseIntegerAcceptsExactlyTheSameTokens) {
  const TokenCase& c = GetParam();
  // The bytes readInteger hands over: at most the first 32.
  const std::size_t count = std::min<std::size_t>(c.token.size(), rtl::integerTokenLimit);
  const auto parsed =
      rtl::parseInteger(reinterpret_cast<const std::uint8_t*>(c.token.data()), count);
  // A malformed token shows in one of two ways: the parse fails outright, or it stops early with
  // characters left, as "12,13" does at the comma. Only a parse with neither counts as accepted.
  EXPECT_EQ(!parsed.failed && parsed.charactersLeft == 0, c.value.has_value());
  if (c.value) {
    EXPECT_EQ(parsed.value, *c.value);
  }
}

// The same judgement wherever the token lies: inside the first buffer,
// against its end, or cut by it into two reads.
TEST_P(Tokens, ReadIntegerJudgesTheSameAcrossABufferEnd) {
  const TokenCase& c = GetParam();
  // The first block holds 128 bytes and the longest token here has 33. With 90 blanks such a token
  // ends at byte 123, inside the block; with 95 it ends exactly at the block's end; with 127 only
  // its first byte is in the block; with 128 it starts in the second.
  for (std::size_t blanks = 90; blanks <= 128; ++blanks) {
    // A refused token left 106 in the round before, and a pending number would silence this
    // round's read.
    rtl::IoResult = 0;
    openInput(std::string(blanks, ' ') + c.token + "\r\n7");
    EXPECT_EQ(rtl::readInteger(file_), c.value.value_or(0)) << blanks << " blanks";
    EXPECT_EQ(rtl::IoResult, c.value ? 0 : 106) << blanks << " blanks";
    EXPECT_EQ(rtl::peekChar(file_).byte, rtl::carriageReturn) << blanks << " blanks";
    rtl::closeText(file_);
  }
}

INSTANTIATE_TEST_SUITE_P(Integers, Tokens, testing::ValuesIn(tokenCases),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

TEST(ParseInteger, TellsWhereTheScanStopped) {
  struct Stop {
    std::string characters;
    std::int32_t value;
    std::size_t left;
  };
  // The count left includes the character that stopped the scan. In "-$ab " the sign and the
  // dollar are taken, ab is 171 and is negated, and the blank remains. In "+x" only the sign is
  // taken, which leaves the value 0 and one character.
  const Stop stops[] = {{"12,13", 12, 3}, {"+x", 0, 1}, {"$-10", 0, 3},
                        {"$1G", 1, 1},    {"7", 7, 0},  {"-$ab ", -171, 1}};
  for (const Stop& stop : stops) {
    const auto parsed =
        rtl::parseInteger(reinterpret_cast<const std::uint8_t*>(stop.characters.data()),
                          stop.characters.size());
    EXPECT_FALSE(parsed.failed) << stop.characters;
    EXPECT_EQ(parsed.value, stop.value) << stop.characters;
    EXPECT_EQ(parsed.charactersLeft, stop.left) << stop.characters;
  }
  // No characters at all is a failure, unlike a lone sign before a letter, which merely leaves
  // characters over.
  EXPECT_TRUE(rtl::parseInteger(nullptr, 0).failed);
  // Only the given count is looked at.
  const std::string digits = "123";
  const auto two = rtl::parseInteger(reinterpret_cast<const std::uint8_t*>(digits.data()), 2);
  EXPECT_EQ(two.value, 12);
  EXPECT_EQ(two.charactersLeft, 0u);
}

// ---------------------------------------------------------------------------
// Successive reads: separators, lines, the end of the data, the error state.
// ---------------------------------------------------------------------------

struct SequenceCase {
  const char* name;
  std::string bytes;
  // Zeros past the last number stand for reads at the end of the data, which are no error:
  // IoResult must still be 0 after all of them.
  std::vector<std::int32_t> values;  // what successive readInteger calls give
};

class Sequences : public NumberFiles, public testing::WithParamInterface<SequenceCase> {};

TEST_P(Sequences, GiveTheValuesWithoutError) {
  const SequenceCase& c = GetParam();
  openInput(c.bytes);
  for (const std::int32_t expected : c.values) EXPECT_EQ(rtl::readInteger(file_), expected);
  EXPECT_EQ(rtl::IoResult, 0);
}

// The control byte case gives its length, 11, because the text holds a zero byte that would
// otherwise end it, and its literals are split so that a following digit is not read as part of a
// hexadecimal escape. In the last case 126 blanks leave room for "12" in the first block, and
// "345" comes with the next.
INSTANTIATE_TEST_SUITE_P(
    Integers, Sequences,
    testing::Values(
        SequenceCase{"EmptyFile", "", {0, 0}},
        SequenceCase{"OnlyBlanksTabsAndLineEnds", " \t\r\n  \r\n\t\n", {0, 0, 0}},
        SequenceCase{"PastTheLastNumber", "5\r\n", {5, 0, 0, 0}},
        SequenceCase{"LastNumberWithoutLineEnd", "8 9", {8, 9, 0}},
        SequenceCase{"EveryControlByteSeparates",
                     std::string("1\0"
                                 "2\x01"
                                 "3\x1f"
                                 "4\r5\n6",
                                 11),
                     {1, 2, 3, 4, 5, 6}},
        SequenceCase{"NumberMissingFromItsLineIsTakenFromTheNext", "1\r\n\r\n\r\n 2", {1, 2}},
        SequenceCase{"EndOfDataMarkEndsTheData", "1 \x1a 2 3\r\n", {1, 0, 0, 0}},
        SequenceCase{"EndOfDataMarkEndsAToken",
                     "12\x1a"
                     "34",
                     {12, 0}},
        SequenceCase{"TokenAcrossABufferEnd", std::string(126, ' ') + "12345 6", {12345, 6}}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

TEST_F(NumberFiles, EndOfDataMarkIsNeverTaken) {
  openInput(
      "1\x1a"
      "2");
  EXPECT_EQ(rtl::readInteger(file_), 1);
  EXPECT_EQ(rtl::readInteger(file_), 0);
  // Reading the 0 stopped in front of the mark without stepping over it, so the 2 behind it stays
  // out of reach of later reads.
  EXPECT_EQ(rtl::peekChar(file_).byte, rtl::endOfData);
  EXPECT_FALSE(rtl::peekChar(file_).atEnd) << "the mark is a byte of the file";
}

TEST_F(NumberFiles, FailureSilencesTheRestOfTheStatement) {
  // "x1" is refused as a whole. The 5 behind it is a good number, so a second read that gives 0
  // and leaves the position alone shows that the pending 106 stopped it.
  openInput("x1 5 6\r\n7\r\n");
  EXPECT_EQ(rtl::readInteger(file_), 0);
  EXPECT_EQ(rtl::IoResult, 106);
  const std::uint16_t position = file_.position;
  EXPECT_EQ(rtl::readInteger(file_), 0);
  rtl::skipLine(file_);
  EXPECT_EQ(file_.position, position) << "nothing more is read";
  EXPECT_EQ(rtl::IoResult, 106) << "the first failure stays";
}

// Reads that cannot go on: each gives 0, takes nothing, and leaves in
// IoResult the number of what stopped it.
enum class Obstacle { pendingError, closedFile, readFault };

struct ObstacleCase {
  const char* name;
  Obstacle obstacle;
  std::int16_t number;
};

class Obstacles : public NumberFiles, public testing::WithParamInterface<ObstacleCase> {};

TEST_P(Obstacles, ReadGivesZeroAndKeepsTheNumber) {
  switch (GetParam().obstacle) {
    case Obstacle::pendingError:
      openInput("42\r\n");
      // The file is open and its data good; the pending number alone must stop the read.
      rtl::IoResult = 2;
      break;
    case Obstacle::closedFile:
      openInput("42\r\n");
      rtl::closeText(file_);
      break;
    case Obstacle::readFault:
#if defined(_WIN32)
      GTEST_SKIP() << "a read fault of the host needs /proc/self/mem";
#else
      // Reading the process's own memory at address 0 fails with an I/O error.
      bindTo("/proc/self/mem");
      rtl::openRead(file_);
      break;
#endif
  }
  EXPECT_EQ(rtl::readInteger(file_), 0);
  EXPECT_EQ(rtl::IoResult, GetParam().number);
  EXPECT_EQ(file_.position, 0) << "nothing is taken";
}

INSTANTIATE_TEST_SUITE_P(
    Integers, Obstacles,
    testing::Values(ObstacleCase{"PendingError", Obstacle::pendingError, 2},
                    ObstacleCase{"FileNotOpenForReading", Obstacle::closedFile, 104},
                    ObstacleCase{"ReadFaultEndsTheData", Obstacle::readFault, 161}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

// A refill that fails while a token is collected ends the token as the end
// of the data would: the bytes collected are still converted, and a token
// refused then sets 106 in place of the read's number. Each token here
// straddles the end of the first block, and the second refill fails.
TEST_F(NumberFiles, ReadFailureInsideATokenEndsIt) {
  struct Case {
    std::string input;
    std::int32_t value;
    std::int16_t number;
  };
  // In the first two cases two bytes of the token fit in the first block: "42" converts and keeps
  // 161, while "4x" is refused and 106 takes its place. In the third only the minus is collected,
  // and a lone sign is refused. In the last the block is all blanks, so no token has begun and 161
  // stays.
  const Case cases[] = {
      {std::string(126, ' ') + "42" + "7\r\n", 42, 161},
      {std::string(126, ' ') + "4x" + "2\r\n", 0, 106},
      {std::string(127, ' ') + "-" + "5\r\n", 0, 106},
      {std::string(128, ' ') + "5\r\n", 0, 161},
  };
  rtl_testing::FaultyHost host;
  for (const Case& c : cases) {
    // Calls are counted over the life of the layer, not per case, so the second refill of this
    // case is the count so far plus two.
    host.fail(rtl_testing::Service::readBlock, host.calls(rtl_testing::Service::readBlock) + 2,
              161);
    openInput(c.input);
    EXPECT_EQ(rtl::readInteger(file_), c.value) << c.input.substr(120);
    EXPECT_EQ(rtl::IoResult, c.number) << c.input.substr(120);
    EXPECT_EQ(rtl::readInteger(file_), 0) << "nothing more is read";
    EXPECT_EQ(rtl::IoResult, c.number);
    rtl::closeText(file_);
    rtl::IoResult = 0;
  }
  // Four cases with two refills each; a ninth call would mean that a read after the failure had
  // gone to the host again.
  EXPECT_EQ(host.calls(rtl_testing::Service::readBlock), 8) << "two refills for each case";
}

TEST_F(NumberFiles, TokenLimitCutsButTakesTheWholeToken) {
  const std::string digits = "1234567890123456789012345678901234567890";  // 40 bytes
  openInput(digits + " " + digits + " 9");
  // The first scan keeps 32 of the 40 digits but must step over all of them; otherwise the second
  // would begin with the eight left over instead of the next token.
  const rtl::NumberToken integer = rtl::scanNumberToken(file_, rtl::integerTokenLimit);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(integer.characters), integer.length),
            digits.substr(0, 32));
  const rtl::NumberToken real = rtl::scanNumberToken(file_, rtl::realTokenLimit);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(real.characters), real.length), digits);
  EXPECT_EQ(rtl::readInteger(file_), 9);
}

// ---------------------------------------------------------------------------
// The text of an integer in a string.
// ---------------------------------------------------------------------------

TEST(IntegerToText, RightAlignsInTheWidthAndCutsAtTheCapacity) {
  struct Case {
    std::int32_t value;
    std::int16_t width;
    std::string text;
  };
  // The width is a minimum: zero, negative or too small, it adds no blanks and cuts nothing. A
  // width beyond the capacity is held to it, so 300 gives 254 blanks and the digit, 255 characters
  // in all.
  const Case wide[] = {{-5, 0, "-5"},
                       {-5, 4, "  -5"},
                       {0, 0, "0"},
                       {930, -3, "930"},
                       {12345, 3, "12345"},
                       {INT32_MIN, 0, "-2147483648"},
                       {7, 300, std::string(254, ' ') + "7"}};
  for (const Case& c : wide) {
    rtl::Text255 text;
    rtl::integerToText(c.value, c.width, text);
    EXPECT_EQ(asString(text), c.text) << c.value << " in " << c.width;
  }
  // With room for three characters, a number that is too long keeps its first ones, so 12345
  // becomes "123" and the sign counts as one. Width 10 is brought down to 3 before the blanks are
  // added, so the 5 is not pushed out.
  const Case narrow[] = {{12345, 0, "123"}, {-5, 0, "-5"}, {5, 10, "  5"}, {-2147483647, 9, "-21"}};
  for (const Case& c : narrow) {
    rtl::ShortText<3> text;
    rtl::integerToText(c.value, c.width, text);
    EXPECT_EQ(asString(text), c.text) << c.value << " in " << c.width;
  }
}

}  // namespace
