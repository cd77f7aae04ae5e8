// Short strings: building, storing, joining, copying and finding, with
// their clamping and cutting rules.
#include "rtl/shorttext.h"

#include <gtest/gtest.h>

#include <string>

#include "short_strings.h"

namespace {

using rtl_testing::asString;

// Values longer than 255 bytes are cut by fromString, so operands here stay within that length.
rtl::Text255 textOf(const std::string& value) { return rtl_testing::fromString<255>(value); }

// A string as part of a case name: letters and digits as they are, any
// other byte as x and two hex digits, the empty string as Empty.
std::string nameOf(const std::string& value) {
  if (value.empty()) return "Empty";
  std::string name;
  for (const char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      name += c;
    } else {
      constexpr char hexDigits[] = "0123456789ABCDEF";
      // The unsigned cast keeps both table indexes within 0 to 15 where char is signed; a zero
      // byte gives x00 and 0x9A gives x9A.
      const auto byte = static_cast<unsigned char>(c);
      name += {'x', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
    }
  }
  return name;
}

// Test names in GoogleTest take only letters, digits and underscores, so the sign is spelled out:
// -5 becomes Minus5. The int parameter leaves room to negate INT16_MIN.
std::string numberName(int value) {
  return (value < 0 ? "Minus" : "") + std::to_string(value < 0 ? -value : value);
}

struct CopyCase {
  std::string source;
  std::int16_t index;
  std::int16_t count;
  std::string result;
};

class Copy : public testing::TestWithParam<CopyCase> {};

TEST_P(Copy, ClampsIndexAndCount) {
  const CopyCase& c = GetParam();
  EXPECT_EQ(asString(rtl::copyText(textOf(c.source), c.index, c.count)), c.result);
}

// An index below 1 counts as 1 and does not shorten the count: index -5 with count 2 still gives
// "ab". A count past the end takes what is left, so index 3 with count 10 gives "c". An index past
// the end, or a count of zero or less, gives the empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, Copy,
    testing::Values(CopyCase{"abc", 0, 2, "ab"}, CopyCase{"abc", -5, 2, "ab"},
                    CopyCase{"abc", 1, 3, "abc"}, CopyCase{"abc", 2, 1, "b"},
                    CopyCase{"abc", 3, 10, "c"}, CopyCase{"abc", 4, 1, ""},
                    CopyCase{"abc", 4, 0, ""}, CopyCase{"abc", 2, 0, ""},
                    CopyCase{"abc", 1, -1, ""}, CopyCase{"abc", INT16_MIN, INT16_MAX, "abc"},
                    CopyCase{"", 1, 5, ""}, CopyCase{"", 0, 0, ""}, CopyCase{"", -1, -1, ""}),
    [](const auto& parameter) {
      const CopyCase& c = parameter.param;
      return nameOf(c.source) + "From" + numberName(c.index) + "Count" + numberName(c.count);
    });

// Positions count from 1; 0 means not found, which is also the expected result for an empty
// pattern.
struct FindCase {
  std::string pattern;
  std::string text;
  std::int16_t position;
};

class Find : public testing::TestWithParam<FindCase> {};

TEST_P(Find, GivesTheLeftmostPosition) {
  const FindCase& c = GetParam();
  EXPECT_EQ(rtl::findText(textOf(c.pattern), textOf(c.text)), c.position);
}

// "XY" in "XXXY" needs the search to resume after partial matches at 1 and 2. "PP" occurs at 2 and
// 5 in "TPPTPP", and 2 must win. The zero-byte case passes explicit lengths, because a string
// built from a plain literal would stop at that byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, Find,
    testing::Values(FindCase{"", "abc", 0}, FindCase{"a", "", 0}, FindCase{"", "", 0},
                    FindCase{"abcd", "abc", 0}, FindCase{"XY", "XXXY", 3}, FindCase{"p", "PPP", 0},
                    FindCase{"PP", "TPPTPP", 2}, FindCase{"abc", "abc", 1}, FindCase{"c", "abc", 3},
                    FindCase{std::string("\0", 1), std::string("a\0", 2), 2}),
    [](const auto& parameter) {
      return nameOf(parameter.param.pattern) + "In" + nameOf(parameter.param.text);
    });

// Of the 200 b's only 255 - 100 = 155 fit. Appending to the full string then leaves its length at
// 255 instead of wrapping the length.
TEST(Concat, CutsAt255KeepingTheBeginning) {
  rtl::Text255 temporary = rtl::loadText(textOf(std::string(100, 'a')));
  rtl::concatText(temporary, textOf(std::string(200, 'b')));
  EXPECT_EQ(asString(temporary), std::string(100, 'a') + std::string(155, 'b'));
  rtl::concatText(temporary, textOf("more"));
  EXPECT_EQ(temporary.length(), 255);
}

TEST(Concat, JoinsWhenItFits) {
  rtl::Text255 temporary = rtl::loadText(rtl::literalText("0"));
  rtl::concatText(temporary, textOf("930"));
  EXPECT_EQ(asString(temporary), "0930");
}

TEST(Store, KeepsWhatTheCapacityHolds) {
  rtl::ShortText<4> small;
  rtl::storeText(small, textOf("abcdefghij"));
  EXPECT_EQ(asString(small), "abcd");
  // A shorter value after a full one shows that the length shrinks too and no "cd" remains.
  rtl::storeText(small, textOf("xy"));
  EXPECT_EQ(asString(small), "xy");
}

TEST(Store, DestinationMayBeAnOperand) {
  // One character in front of a full variable, stored back: the character
  // and the first 254 old characters.
  rtl::Text255 line = textOf(std::string(255, 'o'));
  rtl::Text255 temporary = rtl::loadText(rtl::literalText("n"));
  // The join makes 256 characters, so the last 'o' is dropped here, before line is overwritten.
  rtl::concatText(temporary, line);
  rtl::storeText(line, temporary);
  std::string expected(255, 'o');
  expected[0] = 'n';
  EXPECT_EQ(asString(line), expected);

  // A rotation built from two parts of the same variable.
  rtl::Text255 ring = textOf("TPPTP");
  // Positions 3 to 5 give "PTP" and positions 1 to 2 give "TP". Both are read before the store
  // changes ring.
  rtl::Text255 rotated = rtl::copyText(ring, 3, 3);
  rtl::concatText(rotated, rtl::copyText(ring, 1, 2));
  rtl::storeText(ring, rotated);
  EXPECT_EQ(asString(ring), "PTPTP");
}

TEST(Literal, HoldsExactlyItsCharacters) {
  constexpr auto literal = rtl::literalText(
      "\x9a"
      "KS");
  // The capacity counts the three characters without the literal's terminating zero, and is
  // checked at compile time.
  static_assert(literal.capacity == 3);
  EXPECT_EQ(asString(literal), "\x9aKS");
  EXPECT_EQ(asString(rtl::loadText(literal)), "\x9aKS");
}

}  // namespace
