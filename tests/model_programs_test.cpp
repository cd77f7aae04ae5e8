// The six programs against an independent model of them (program_model.h),
// on inputs drawn at random from a fixed seed, most of them at the edges of
// the line, token and number rules: each input runs the real binary in a
// fresh directory, and the exit code, the whole report line, standard
// error and the bytes of "output.txt" (or that an existing one is left as
// it was) must be what the model says.
//
// MODEL_CASES=N runs N inputs per program instead of the default, and
// MODEL_SEED=S draws them from another seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "adversary.h"
#include "program_model.h"
#include "program_run.h"
#include "source_sites.h"

namespace {

namespace model = testing_support::model;
using model::Site;
using testing_support::Sandbox;
using testing_support::SourceSite;

// ---------------------------------------------------------------------------
// The model's own parts, against the worked examples of the rules.
// ---------------------------------------------------------------------------

struct TokenCase {
  // Held as a C string, so a token with a zero byte inside cannot be listed here.
  const char* token;
  // Nothing means that the token is refused, which is a different result from a token that reads
  // as 0, such as "-0".
  std::optional<std::int32_t> value;
};

// The table pins where hexadecimal and decimal part ways. Hexadecimal fills all 32 bits and wraps,
// so "$FFFFFFFF" is -1, while the decimal 2147483648 is refused. The lowest value is reached as
// "-$80000000", but its decimal text "-2147483648" is refused. A sign goes before the "$", never
// after it.
TEST(ProgramModel, ReadsIntegerTokensByTheRules) {
  const TokenCase cases[] = {
      {"+5", 5},
      {"-0", 0},
      {"007", 7},
      {"$1f", 31},
      {"$1F", 31},
      {"-$10", -16},
      {"+$10", 16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-$80000000", -2147483647 - 1},
      {"$FFFF", 65535},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"-$", std::nullopt},
      {"+x", std::nullopt},
      {"--5", std::nullopt},
      {"$100000000", std::nullopt},
      {"$-10", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483648", std::nullopt},
      {"12,13", std::nullopt},
      {"1e5", std::nullopt},
      {"12.5", std::nullopt},
      {"0x10", std::nullopt},
  };
  // The token is streamed into the message because all rows share this one line, and a failure
  // would not otherwise tell which row it was.
  for (const TokenCase& c : cases) EXPECT_EQ(model::integerOfToken(c.token), c.value) << c.token;
}

// Zeros go on the left of the finished text, sign included, so -5 has two characters and becomes
// "00-5". A text of four characters or more is left as it is and never cut, as 12345 and -32768
// show.
TEST(ProgramModel, PadsTimesToFourCharacters) {
  EXPECT_EQ(model::fourDigitTime(930), "0930");
  EXPECT_EQ(model::fourDigitTime(12345), "12345");
  EXPECT_EQ(model::fourDigitTime(-5), "00-5");
  EXPECT_EQ(model::fourDigitTime(-32768), "-32768");
  EXPECT_EQ(model::fourDigitTime(0), "0000");
}

// The ranks from killerOrder(depth) must nest the range sort exactly depth levels, for none and
// for more than a thousand. deepSortInput rests on this: if the two drifted apart, its inputs
// would no longer land beside the limits they aim at.
TEST(ProgramModel, RangeSortNestsAsTheAdversaryDrivesIt) {
  for (int depth : {0, 1, 2, 7, 1132, 1133}) {
    std::vector<std::int16_t> values;
    for (int rank : sortdepth::killerOrder(depth))
      values.push_back(static_cast<std::int16_t>(rank));
    EXPECT_EQ(model::rangeSortDepth(values.data(), static_cast<int>(values.size())),
              depth == 0 ? 0 : depth)
        << depth;
  }
  // Ascending entries split in the middle: 7 entries nest 2 levels, 8 nest 3.
  const std::int16_t sorted[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(model::rangeSortDepth(sorted, 7), 2);
  EXPECT_EQ(model::rangeSortDepth(sorted, 8), 3);
}

// Pairs the six bytes of a real with the text that areaText must make of them.
struct AreaCase {
  std::uint8_t bytes[6];
  std::string text;
};

// Builds long expected texts without counting zeros by eye: the digits "17" with 37 zeros give 17,
// then 37 zeros, then ".00".
std::string digitsThenZeros(const char* digits, std::size_t zeros) {
  return digits + std::string(zeros, '0') + ".00";
}

// The worked examples of the real writer with width 0 and 2 decimals.
TEST(ProgramModel, WritesAreasWithTwoDecimals) {
  // The long rows show that eleven significant digits are kept and the rest become zeros: 2^39 is
  // 549755813888 and is written 549755813890.00. A nonzero real too small for two decimals is
  // written as 0.00.
  const AreaCase cases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "0.00"},
      {{0x7E, 0x00, 0x00, 0x00, 0x00, 0x00}, "0.13"},
      {{0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23}, "0.01"},
      {{0x7A, 0x29, 0x5C, 0x8F, 0xC2, 0x75}, "0.02"},
      {{0x82, 0x33, 0x33, 0x33, 0x33, 0x2B}, "2.67"},
      {{0x81, 0x3D, 0x0A, 0xD7, 0xA3, 0x00}, "1.00"},
      {{0x80, 0x8D, 0x24, 0x41, 0xB8, 0x7E}, "0.99"},
      {{0x84, 0x00, 0x00, 0x00, 0x00, 0x48}, "12.50"},
      {{0x87, 0x00, 0x00, 0x00, 0x00, 0x48}, "100.00"},
      {{0xA2, 0x00, 0x00, 0xF9, 0x02, 0x15}, "10000000000.00"},
      {{0x9B, 0x00, 0xA4, 0xA2, 0x79, 0x6B}, "123456789.12"},
      {{0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D}, digitsThenZeros("1", 20)},
      {{0xFF, 0x67, 0x3C, 0x9E, 0xC9, 0x7F}, digitsThenZeros("17", 37)},
      {{0x82, 0xBE, 0x9F, 0x1A, 0x2F, 0xDD}, "-3.46"},
      // 2^39, the smallest and the largest real.
      {{0xA8, 0x00, 0x00, 0x00, 0x00, 0x00}, "549755813890.00"},
      {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, "0.00"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, digitsThenZeros("17014118346", 28)},
  };
  for (const AreaCase& c : cases) EXPECT_EQ(model::areaText(c.bytes), c.text) << c.text;
}

// Whole runs of the model on the worked examples of the rules.
struct ExampleCase {
  // The name by which runModel picks the program; the random runs pass the same names to the real
  // binaries.
  const char* program;
  std::string input;
  std::string output;
};

// Several rows fix rules that are easy to lose. Byte 26 ends the data, so "PT" after it adds
// nothing. Rectangles that touch only at a corner count as overlapping, and so do two that lie
// 0.0000000000001 apart. An area of exactly 0.125 gives 0.13, while 2.675, which has no exact
// binary form, gives 2.67.
TEST(ProgramModel, GivesTheWorkedExamplesOfEachProgram) {
  const std::string inside = "\x9AKS TEISE SEES\r\n";
  const std::string apart = "\x9AHISOSATA\r\n";
  const std::string overlapping = "L\xE5IKUVAD\r\n";
  const ExampleCase cases[] = {
      {"pairline", "PPT\r\n", "1\r\n"},
      {"pairline", "TPPT", "2\r\n"},
      {"pairline", "AB\nCD\n", "3\r\n"},
      {"pairline", "PT\x1aPT", "1\r\n"},
      {"pairring", "PTPTT", "2\r\n"},
      {"pairring", "TTPPTP", "3\r\n"},
      {"pairring", "ABC", "1\r\n"},
      {"pairring", "PTTP", "2\r\n"},
      {"peakcount", "2\r\n900 1000\r\n1000 1100\r\n", "2\r\n"},
      {"peakcount", "3\n900 1000\n930 1100\n", "3\r\n"},
      {"peakspan", "3\r\n900 1000\r\n930 1100\r\n1030 1200\r\n", "2\r\n0930 1000\r\n1030 1100\r\n"},
      {"peakspan", "4\r\n100 200\r\n150 250\r\n300 400\r\n350 450\r\n",
       "2\r\n0150 0200\r\n0350 0400\r\n"},
      {"peakspan", "2\r\n900 1000\r\n1001 1100\r\n", "1\r\n0900 1000\r\n1001 1100\r\n"},
      {"peakspan", "1\r\n-5 12345\r\n", "1\r\n00-5 12345\r\n"},
      {"rectrel", "10 10 0 0\r\n2 2 5 5\r\n", inside},
      {"rectrel", "0 0 1 1\r\n0 2 1 3\r\n", apart},
      {"rectrel", "0 0 1 1\r\n1 1 2 2\r\n", overlapping},
      {"rectrel", "0 0 1 1\r\n1.0000000000001 0 2 1\r\n", overlapping},
      {"rectarea", "0 0 0.5 0.25\r\n0 0 1 1\r\n", "0.13\r\n"},
      {"rectarea", "0 0 10 1\r\n5 -5 6 5\r\n", "1.00\r\n"},
      {"rectarea", "0.1 0.1 0.3 0.3\r\n0 0 1 1\r\n", "0.04\r\n"},
      {"rectarea", "0 0 2.675 1\r\n0 0 5 5\r\n", "2.67\r\n"},
  };
  for (const ExampleCase& c : cases) {
    const model::Outcome outcome = model::runModel(c.program, c.input);
    EXPECT_EQ(outcome.exitCode, 0) << c.program << " " << c.input;
    // The model's output is optional, so an outcome without any output file fails here too, and
    // does not pass as an empty text.
    EXPECT_EQ(outcome.output, c.output) << c.program << " " << c.input;
  }
}

struct ErrorCase {
  const char* program;
  // Nothing stands for a run without "input.txt"; an empty string would be a file that exists and
  // holds no bytes.
  std::optional<std::string> input;
  int exitCode;
  Site site;
  // True only for the area overflows, which come after the output has been created; the other
  // errors in the table end the run before that.
  bool outputCreated;
};

// The rows fix the order of the checks as well as the codes. With "10001" and then "900 x" the run
// ends with 201 at the count, so the bad token is never reached. In the overflow rows only one
// step can fail: the sides 1e38 and -1e38 differ by 2e38, beyond the largest real of about 1.7e38,
// while the height there is only 2.
TEST(ProgramModel, EndsRunsWhereTheRulesSay) {
  const ErrorCase cases[] = {
      {"pairline", std::nullopt, 2, Site::openInput, false},
      {"peakcount", "10001\r\n900 x\r\n", 201, Site::countRange, false},
      {"peakspan", "40000\r\n", 201, Site::countRange, false},
      {"peakcount", "1\r\n12,13 1400\r\n", 106, Site::readInterval, false},
      {"peakspan", "$\r\n", 106, Site::readCount, false},
      {"rectrel", "0 0 1 1\r\n0 0 1e64 2\r\n", 106, Site::readRectangle, false},
      {"rectarea", "0 0 1e20 1e20\r\n0 0 1e20 1e20\r\n", 205, Site::multiplyArea, true},
      {"rectarea", "-1e38 -1 1e38 1\r\n-1e38 -1 1e38 1\r\n", 205, Site::subtractWidth, true},
      {"rectarea", "0 -1.7e38 1 1.7e38\r\n0 -1.7e38 1 1.7e38\r\n", 205, Site::subtractHeight, true},
  };
  for (const ErrorCase& c : cases) {
    const model::Outcome outcome = model::runModel(c.program, c.input);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.program;
    EXPECT_EQ(outcome.site, c.site) << c.program;
    // Created by the run and left empty, or not touched at all.
    EXPECT_EQ(outcome.output, c.outputCreated ? std::optional<std::string>("") : std::nullopt)
        << c.program;
  }
}

// ---------------------------------------------------------------------------
// Random inputs at the edges.
// ---------------------------------------------------------------------------

class Draw {
 public:
  // All randomness of a case comes from this one engine, so the seed decides the whole input.
  // Adding, removing or moving a draw shifts all draws after it and changes what a given seed and
  // index stand for. The standard leaves the algorithms of the distributions open, so another
  // standard library may draw other inputs from the same seed.
  explicit Draw(std::uint64_t seed) : engine_(seed) {}

  // Both ends are included, and low must not be above high; callers that compute a bound have to
  // see to that.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  long long wide(long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(engine_);
  }
  // Takes a step of the engine even when the answer is no.
  bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    // The upper bound is included, hence N - 1. Entries have equal chances, so listing one several
    // times is how the tables below give it more weight.
    return items[static_cast<std::size_t>(between(0, static_cast<int>(N) - 1))];
  }
  // Values above 127 turn negative where char is signed, but the byte written to the file is the
  // same.
  char byte(int low, int high) { return static_cast<char>(between(low, high)); }

 private:
  std::mt19937_64 engine_;
};

// A line end as users' files have them; a 10 alone is no line end at all.
std::string lineEnd(Draw& d) {
  // Of nine entries four are CR LF and two a lone CR. After "\n" alone the line goes on, so
  // whatever is appended next still belongs to it.
  static const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\r\n",  "\r",
                                     "\r",   "\n",   "\n\r", "\r\n\n"};
  return d.pick(ends);
}

// Bytes between tokens: blanks, tabs and other control bytes except 13 and 26.
std::string separator(Draw& d) {
  // Seven in ten separators are a plain blank, so most inputs get past their separators and test
  // the numbers.
  if (d.chance(0.7)) return " ";
  std::string text;
  for (int k = d.between(1, 4); k > 0; --k) {
    static const char choices[] = {' ',    '\t',   ' ',    '\x0b', '\x0c',
                                   '\x00', '\x1f', '\x01', '\n',   '\x20'};
    // The zero byte among the choices survives because a single char is appended; going through a
    // C string would drop it.
    text += d.pick(choices);
  }
  // A run of this length carries the line past 255 and 256 characters in the middle of the data.
  if (d.chance(0.03)) text += std::string(static_cast<std::size_t>(d.between(250, 300)), ' ');
  return text;
}

// Things that a file may hold besides its data: an end-of-data byte
// anywhere, and nothing at all.
std::string finish(Draw& d, std::string text) {
  if (d.chance(0.08)) {
    // The position may equal the size, which puts the byte after the last one; it may also fall
    // inside a number and cut it in two.
    const auto at = static_cast<std::size_t>(d.between(0, static_cast<int>(text.size())));
    text.insert(at, 1, '\x1a');
  }
  // This leaves an "input.txt" of no bytes. A run without the file is drawn separately, in
  // drawCase.
  if (d.chance(0.03)) text.clear();
  return text;
}

std::string pairsInput(Draw& d) {
  // Half of the lines take a length from this list, which gathers the shortest lines and those
  // around 255 and 256; the other half take any length up to 400.
  static const int lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 254, 255, 256, 257, 300};
  const int length = d.chance(0.5) ? d.pick(lengths) : d.between(0, 400);
  // Three of the eight entries are plain "PT"; the others add small letters and blanks, use other
  // letters or leave one of the two out.
  static const char* const alphabets[] = {"PT", "PT", "PT", "PTpt ", "AB", "PTA", "P", "T"};
  const std::string alphabet = d.pick(alphabets);
  const bool anyByte = d.chance(0.12);
  std::string line;
  for (int k = 0; k < length; ++k) {
    if (anyByte) {
      char c = d.byte(0, 255);
      // Either byte would end the line early, so four times in five it is replaced and the line
      // mostly keeps the length drawn for it.
      if ((c == '\r' || c == '\x1a') && d.chance(0.8)) c = 'P';
      line += c;
    } else {
      line +=
          alphabet[static_cast<std::size_t>(d.between(0, static_cast<int>(alphabet.size()) - 1))];
    }
  }
  // Like or unlike ends, and a like pair placed on purpose.
  if (line.size() >= 4 && d.chance(0.3)) {
    // The last possible position is size - 2, so that at + 1 is still inside the line.
    const auto at = static_cast<std::size_t>(d.between(0, static_cast<int>(line.size()) - 2));
    const char letter = d.chance(0.5) ? 'P' : 'T';
    line[at] = letter;
    line[at + 1] = letter;
  }
  // Copying the first character makes the two ends alike; a Q makes them differ from any P or T at
  // the front.
  if (line.size() >= 2 && d.chance(0.3)) line.back() = d.chance(0.5) ? line.front() : 'Q';
  std::string text = line;
  if (d.chance(0.85)) text += lineEnd(d);
  // These letters could change the answer if a program read past its first line. When no line end
  // was added above, or only a 10, they are part of the first line and do count.
  if (d.chance(0.5)) text += "PTPTPT" + lineEnd(d) + "more";
  return finish(d, text);
}

// ---- the interval peaks ----

std::string hex(std::uint32_t value, bool lower) {
  const char* const digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string text;
  // The loop runs at least once, so 0 gives "0" and not an empty text. Digits come out lowest
  // first and go in at the front: 31 gives F, then 1 before it, so "1F".
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

// The text of an integer in one of the forms the reader takes.
std::string integerText(Draw& d, long long value) {
  // Only forms 0 to 7 ask for something special, so at least twelve in twenty texts are plain
  // decimal. A form whose condition the value does not meet, such as a "+" for a negative value,
  // also falls through to plain decimal.
  const int form = d.between(0, 19);
  if (form == 0 && value >= 0) return "+" + std::to_string(value);
  if (form == 6 && value == 0) return "-0";
  if (form == 7 && value >= 0 && value <= 0xFFFFFFFFll) {
    return "+$" + hex(static_cast<std::uint32_t>(value), false);
  }
  if (form == 1 && value >= 0) return "00" + std::to_string(value);
  // The upper bound keeps the cast from cutting digits off: a value above 32 bits would come out
  // as the text of another number.
  if (form == 2 && value >= 0 && value <= 0xFFFFFFFFll) {
    return "$" + hex(static_cast<std::uint32_t>(value), d.chance(0.5));
  }
  // The sign is written apart and the digits are those of the magnitude, so -16 becomes "-$10".
  if (form == 3 && value < 0 && value >= -0xFFFFFFFFll) {
    return "-$" + hex(static_cast<std::uint32_t>(-value), false);
  }
  if (form == 4 && value >= 0) {
    // Over-long: only the first 32 bytes count.
    return std::string(32, '0') + std::to_string(value);
  }
  if (form == 5 && value >= 0) {
    // Pads to exactly 32 characters: 930 gets 29 zeros in front. The min keeps the unsigned
    // subtraction from wrapping round if the digits were ever longer than that.
    const std::string digits = std::to_string(value);
    return std::string(32 - std::min<std::size_t>(32, digits.size()), '0') + digits;
  }
  return std::to_string(value);
}

// Nothing here asserts that these tokens are refused; runModel judges them like any other, and the
// binary has to agree. In "1O0" the middle character is the letter O.
std::string malformedInteger(Draw& d) {
  static const char* const tokens[] = {"12,13",
                                       "1e5",
                                       "12.5",
                                       "0x10",
                                       "-",
                                       "+",
                                       "$",
                                       "-$",
                                       "+x",
                                       "--5",
                                       "$100000000",
                                       "2147483648",
                                       "-2147483648",
                                       "$-10",
                                       "5a",
                                       "1O0",
                                       "9999999999",
                                       "$FFFFFFFFF",
                                       "#1",
                                       "\xE5",
                                       "00000000000000000000000000000000x",
                                       "000000000000000000000000000000x0"};
  return d.pick(tokens);
}

// The style is fixed for a whole input, so its times fit together: close enough to overlap in
// styles 0 and 1, spread over 16 bits in style 2, at the edges of 16 and 32 bits in style 3, and
// anywhere in 32 bits otherwise.
long long timeValue(Draw& d, int style) {
  switch (style) {
    case 0: return d.between(0, 8);  // many equal and touching times
    case 1: return d.between(850, 1250);
    case 2: return d.between(-32768, 32767);
    case 3: {
      static const long long edges[] = {0,     1,     -1,    32767,  -32768,     32766,      40000,
                                        65535, 65536, 70000, -40000, 2147483647, -2147483647};
      return d.chance(0.5) ? d.pick(edges) : d.between(-20, 20);
    }
    // Stops one short of the lowest 32-bit value, whose decimal text the reader refuses.
    default: return d.wide(-2147483647, 2147483647);
  }
}

std::string peaksInput(Draw& d) {
  // The count: mostly small, sometimes at the limits and beyond them.
  int count;
  std::string countText;
  // In a hundred inputs about 60 have up to 12 intervals, 20 up to 300, three have 10000, two
  // 9999, ten a count outside the range and five a count that wraps back into it.
  const int kind = d.between(0, 99);
  if (kind < 60) {
    count = d.between(0, 12);
  } else if (kind < 80) {
    count = d.between(13, 300);
  } else if (kind < 83) {
    count = 10000;
  } else if (kind < 85) {
    count = 9999;
  } else if (kind < 95) {
    // 75536 is 65536 + 10000, so in 16 bits it is 10000, one below the refused 10001, and at most
    // five lines follow it. Likewise 65535 becomes -1 and 40000 becomes -25536.
    static const long long outside[] = {10001, -1, -10000, 40000, 32767, -32768, 65535, 75536};
    const long long value = d.pick(outside);
    countText = integerText(d, value);
    count = d.between(0, 5);
  } else {
    // Counts that wrap into range: 65536 is 0, 65537 is 1.
    const long long value = 65536 + d.between(0, 4);
    countText = integerText(d, value);
    // The number of lines follows the wrapped count, so 65537 comes with one interval and the run
    // can go on to its end.
    count = static_cast<int>(value - 65536);
  }
  // An empty text marks the branches that set only count; integerText never returns one.
  if (countText.empty()) countText = integerText(d, count);
  // Replaces the text of the count but not count itself, so the interval lines still follow a
  // count that cannot be read.
  if (d.chance(0.03)) countText = malformedInteger(d);

  const int style = d.between(0, 4);
  const bool reversed = d.chance(0.1);  // some intervals end before they start
  // A draw equal to count hits no line, since lines are numbered from 0; the bad line may also be
  // among those left out below.
  const int malformedLine = d.chance(0.1) ? d.between(0, count) : -1;
  // At most count, so the loop bound below never goes under zero.
  const int missingLines = d.chance(0.1) ? d.between(0, count) : 0;
  std::string text;
  if (d.chance(0.1)) text += separator(d);
  text += countText;
  if (d.chance(0.2)) text += separator(d) + "intervals";
  text += lineEnd(d);
  for (int line = 0; line < count - missingLines; ++line) {
    long long start = timeValue(d, style);
    long long end = style == 0 ? start + d.between(0, 4) : start + d.between(0, 300);
    // Start and end are drawn independently in these styles, so an interval may end before it
    // starts even when reversed is false.
    if (style >= 2) end = timeValue(d, style);
    if (!reversed && style < 2 && end < start) std::swap(start, end);
    if (reversed && d.chance(0.3)) std::swap(start, end);
    if (d.chance(0.2)) text += separator(d);
    // On the malformed line the second number is always bad and the first only half the time, so
    // both places where reading can stop are reached.
    text += line == malformedLine && d.chance(0.5) ? malformedInteger(d) : integerText(d, start);
    // A number missing from its line is taken from the next line.
    text += d.chance(0.04) ? lineEnd(d) : separator(d);
    text += line == malformedLine ? malformedInteger(d) : integerText(d, end);
    // Extra text after the two numbers: either no integer at all or the line's own index, which
    // would shift all later numbers if it were taken for data.
    if (d.chance(0.1)) text += separator(d) + (d.chance(0.5) ? "x,y" : std::to_string(line));
    // One input in five has no line end after its last interval.
    if (line + 1 < count - missingLines || d.chance(0.8)) text += lineEnd(d);
  }
  return finish(d, text);
}

// Inputs whose starts or ends make the range sort nest near the limits of
// the two programs: the ranks of the adversary as times of any spacing.
std::string deepSortInput(Draw& d) {
  // Two groups of four neighbouring depths, so that inputs fall on both sides of each limit.
  static const int depths[] = {1094, 1095, 1096, 1097, 1131, 1132, 1133, 1134};
  const int depth = d.pick(depths);
  const std::vector<int> order = sortdepth::killerOrder(depth);
  const int step = d.between(1, 28);
  // Leaves room for ranks up to depth within 16 bits: with depth 1134 and step 28 the ranks span
  // 31752, so base is at most 1015.
  const int base = d.between(-32768, 32767 - step * depth);
  const bool drivenStarts = d.chance(0.5);
  std::string text = std::to_string(order.size()) + "\r\n";
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int driven = base + step * order[k];
    // The column that does not drive the nesting climbs almost steadily, with a jitter of up to 3,
    // so only the other one is in the hard order.
    const int other = base + step * static_cast<int>(k) + d.between(0, 3);
    const int start = drivenStarts ? driven : other;
    const int end = drivenStarts ? other : driven;
    text += std::to_string(start) + " " + std::to_string(end) + "\r\n";
  }
  // Returned without finish, because a stray end-of-data byte would cut the order short and lose
  // the depth.
  return text;
}

// ---- the rectangles ----

// The decimal text of a real, in one of the forms the reader takes.
std::string realText(Draw& d, long long mantissa, int decimals) {
  // The value is the mantissa divided by ten to the power of decimals, and the sign is put on at
  // the end, so the steps between see digits only.
  std::string digits = std::to_string(mantissa < 0 ? -mantissa : mantissa);
  std::string text;
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      // Makes sure that a digit is left before the point: mantissa 5 with 2 decimals is padded to
      // "005" and then becomes "0.05".
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    if (digits[0] == '0' && d.chance(0.3)) digits.erase(0, 1);  // ".5"
  } else if (d.chance(0.1)) {
    digits += ".";  // "5."
  }
  if (d.chance(0.05)) digits.insert(0, static_cast<std::size_t>(d.between(1, 12)), '0');
  // A mantissa of 0 never gets a minus here; "-0" and "-0.0" come from the table in coordinate.
  if (mantissa < 0) {
    text = "-";
  } else if (d.chance(0.1)) {
    text = "+";
  }
  return text + digits;
}

// Only styles 0 and 1 use base, so only they keep the relation that rectsInput has set up. Style 1
// turns base 3 into 0.12 to 0.15, and a larger base stays larger while equal ones may come apart.
// The other styles draw their own value.
std::string coordinate(Draw& d, int style, int base) {
  switch (style) {
    case 0: return realText(d, base, 0);
    case 1: return realText(d, base * 4 + d.between(0, 3), 2);  // quarters written .00 .25 ...
    case 2: return realText(d, d.wide(-999999, 999999), d.between(0, 6));
    case 5: {
      // Eleven to fourteen digits: about as many as a real holds.
      static const long long limits[] = {99999999999, 999999999999, 9999999999999, 99999999999999};
      const long long limit = d.pick(limits);
      return realText(d, d.wide(-limit, limit), d.between(0, 14));
    }
    case 3: {
      // Any magnitude, in exponent form.
      const long long mantissa = d.wide(-99999, 99999);
      // The largest magnitude is 99999e20, about 1e25, so the number itself can be held, yet the
      // product of two such sides can overflow. At the low end the values are too small to be
      // held.
      const int exponent = d.between(-45, 20);
      const char* letter = d.chance(0.5) ? "e" : "E";
      return std::to_string(mantissa) + letter + std::to_string(exponent);
    }
    default: {
      static const char* const edges[] = {
          "1e19",
          "-1e19",
          "1e20",
          "-1e20",
          "1.7e38",
          "-1.7e38",
          "1e38",
          "-1e38",
          "1.7014118346e38",
          "-1.7014118346e38",
          "3e-39",
          "1e-39",
          "1e-38",
          "100000000000000000000000000000000000000",
          ".5",
          "5.",
          "+.5",
          "-.5",
          "5.e1",
          ".5e1",
          "-.5e-3",
          "1E+05",
          "1e$A",
          "1e+$a",
          "2.5E$A",
          "-0",
          "-0.0",
          ".",
          "-.",
          "+.",
          ".e5",
          "1e-0",
          "1.0000000000001",
          "1.000000000001",
          "0.1",
          "0.3",
          "2.675",
          "1.005",
          "0.125",
          "1.1",
          "99.995",
          "0.0049",
          "0.005",
          "0.000000000000000000000000000000500000000",
          "000000000000000000000000000000000000000000000000000000000000000"
          "7x",
          "0000000000000000000000000000000000000000000000000000000000000000"
          "7",
          "0.50000000000000000000000000000000000000"};
      // The table mixes forms that are taken with doubtful ones such as "." and ".e5"; the model
      // decides which is which.
      return d.pick(edges);
    }
  }
}

std::string malformedReal(Draw& d) {
  // Some entries lie just past one in the table of coordinate: "1.7014118346e38" is below the
  // largest real, and the further digit in "1.70141183461e38" goes beyond it.
  static const char* const tokens[] = {"1.8e38",
                                       "1.70141183461e38",
                                       "0.5e39",
                                       "1e63",
                                       "1e64",
                                       "1e-64",
                                       "1.5e-74",
                                       "1,5",
                                       "1_0",
                                       "$10",
                                       "0x10",
                                       "1d5",
                                       "1..2",
                                       "1.5.5",
                                       "1.5x",
                                       "E5",
                                       "1e",
                                       "1e+",
                                       "1e$",
                                       "--1",
                                       "+-1",
                                       "-+1",
                                       "-",
                                       "+",
                                       "0.500000000000000000000000000000000000000",
                                       "0.000000000000e-63",
                                       "1000000000000000000000000000000000000000.0"};
  return d.pick(tokens);
}

// Coordinates near the largest real, whose sides or areas overflow.
std::string hugeRectsInput(Draw& d) {
  // The values are chosen to fall on both sides of the limit of about 1.7014e38. From -8.5e37 to
  // 8.5e37 is 1.7e38 and fits, from -9e37 to 9e37 is 1.8e38 and does not. A square of side 1.3e19
  // has area 1.69e38 and fits, one of side 2e19 has 4e38 and does not.
  static const char* const coordinates[] = {
      "1e38",  "-1e38", "1.7e38", "-1.7e38", "8.5e37",          "-8.5e37",
      "9e37",  "-9e37", "1e19",   "-1e19",   "1.3e19",          "1e20",
      "-1e20", "0",     "1",      "-1",      "1.7014118346e38", "-1.7014118346e38"};
  std::string text;
  for (int line = 0; line < 2; ++line) {
    for (int k = 0; k < 4; ++k) text += std::string(k > 0 ? " " : "") + d.pick(coordinates);
    text += "\r\n";
  }
  return text;
}

std::string rectsInput(Draw& d) {
  if (d.chance(0.06)) return hugeRectsInput(d);
  // One style serves all eight numbers, or the relation built below would be lost between
  // differently scaled values.
  const int style = d.between(0, 5);
  // Two rectangles in a relation chosen at random, the corners of each
  // then given in any order.
  int a[4];
  int b[4];
  // Indices 0 and 2 are the two x values, 1 and 3 the two y values. They are put in order first,
  // because the ranges drawn from them below need low before high.
  for (int& v : a) v = d.between(-3, 6);
  if (a[0] > a[2]) std::swap(a[0], a[2]);
  if (a[1] > a[3]) std::swap(a[1], a[3]);
  // Draws 3, 4 and 5 all go to the default, so half of the pairs are unrelated rectangles.
  switch (d.between(0, 5)) {
    case 0:  // inside A, edges shared or not
      b[0] = d.between(a[0], a[2]);
      // Drawn from b[0] upwards, so the inner rectangle is never turned round; it may have no
      // width at all.
      b[2] = d.between(b[0], a[2]);
      b[1] = d.between(a[1], a[3]);
      b[3] = d.between(b[1], a[3]);
      break;
    case 1:  // touching along an edge or at a corner
      b[0] = a[2];
      b[2] = a[2] + d.between(0, 3);
      // Starting at the top of A gives a shared corner; starting at its bottom gives a shared
      // stretch of the right edge.
      b[1] = d.chance(0.5) ? a[3] : a[1];
      b[3] = b[1] + d.between(0, 3);
      break;
    case 2:  // the same
      std::copy(a, a + 4, b);
      break;
    default:
      for (int& v : b) v = d.between(-3, 6);
      if (b[0] > b[2]) std::swap(b[0], b[2]);
      if (b[1] > b[3]) std::swap(b[1], b[3]);
  }
  int* rects[2] = {a, b};
  // Swaps the pointers only, so that the inner or touching rectangle comes first as often as
  // second.
  if (d.chance(0.5)) std::swap(rects[0], rects[1]);
  const int malformedAt = d.chance(0.1) ? d.between(0, 7) : -1;
  // How many of the eight numbers are written: with 5, the first line is whole and the second
  // holds one.
  const int present = d.chance(0.1) ? d.between(0, 7) : 8;
  std::string text;
  for (int r = 0; r < 2; ++r) {
    int* v = rects[r];
    // Exchanging x and y values separately gives all four ways to name a rectangle by opposite
    // corners. It changes the arrays themselves, which is fine because the relation has already
    // been built.
    if (d.chance(0.5)) std::swap(v[0], v[2]);
    if (d.chance(0.5)) std::swap(v[1], v[3]);
    if (d.chance(0.15)) text += separator(d);
    for (int k = 0; k < 4; ++k) {
      const int item = 4 * r + k;
      // Leaves only the loop over the numbers, so a line without any can still get its trailing
      // text and line end.
      if (item >= present) break;
      if (k > 0) text += d.chance(0.04) ? lineEnd(d) : separator(d);
      // Style 4 is the table of special texts, so about one number in seven comes from there
      // whatever the style of the input.
      const int itemStyle = d.chance(0.15) ? 4 : style;
      text += item == malformedAt ? malformedReal(d) : coordinate(d, itemStyle, v[k]);
    }
    if (d.chance(0.1)) text += separator(d) + (d.chance(0.5) ? "corners" : "1,5");
    if (r == 0 || d.chance(0.8)) text += lineEnd(d);
  }
  return finish(d, text);
}

// ---------------------------------------------------------------------------
// The runs.
// ---------------------------------------------------------------------------

struct ProgramCase {
  const char* name;
  // A plain function pointer, so a generator can keep no state of its own and depends on nothing
  // but the Draw it is given.
  std::string (*input)(Draw&);
  // The check sites of the program's statements and calls, by the model's site.
  SourceSite (*site)(Site);
};

constexpr std::uint16_t mainSegment = testing_support::mainFileSegment;

SourceSite pairSite(const char* file, Site site) {
  // Only two checks are told apart: any site other than opening the input is taken to be the
  // second one.
  return testing_support::checkSite(file, site == Site::openInput ? 0 : 1, mainSegment);
}

SourceSite peakSite(Site site) {
  const char* shared = "peaks/peaks.cpp";
  constexpr std::uint16_t segment = testing_support::peaksFileSegment;
  switch (site) {
    case Site::openInput: return testing_support::checkSite(shared, 0, segment);
    case Site::readCount: return testing_support::checkSite(shared, 1, segment);
    case Site::readInterval: return testing_support::checkSite(shared, 2, segment);
    // The text is searched for in the named source file, so rewording that statement there means
    // changing it here as well; otherwise compare reports that no line holds it.
    case Site::countRange: return {shared, "error::rangeCheck)", 0, segment};
    default: return {shared, "(rangeSortFrame)", 0, segment};
  }
}

// The numbers of the checks do not follow the order of the run: opening comes first but is check
// 1, and reading a rectangle is check 0. The three arithmetic sites lie in rectarea's own file and
// therefore carry the main segment.
SourceSite rectSite(Site site) {
  const char* shared = "rects/rects.cpp";
  constexpr std::uint16_t segment = testing_support::rectsFileSegment;
  switch (site) {
    case Site::openInput: return testing_support::checkSite(shared, 1, segment);
    case Site::readRectangle: return testing_support::checkSite(shared, 0, segment);
    case Site::subtractHeight:
      return {"rects/rectarea.cpp", "subtractReal(top, bottom)", 0, mainSegment};
    case Site::subtractWidth:
      return {"rects/rectarea.cpp", "subtractReal(right, left)", 0, mainSegment};
    default: return {"rects/rectarea.cpp", "multiplyReal(width, height)", 0, mainSegment};
  }
}

// About 9 inputs in 300 are deep sorts.
std::string peakInputs(Draw& d) { return d.chance(0.03) ? deepSortInput(d) : peaksInput(d); }

const ProgramCase programCases[] = {
    {"pairline", pairsInput, [](Site s) { return pairSite("pairs/pairline.cpp", s); }},
    {"pairring", pairsInput, [](Site s) { return pairSite("pairs/pairring.cpp", s); }},
    {"peakcount", peakInputs, peakSite},
    {"peakspan", peakInputs, peakSite},
    {"rectrel", rectsInput, rectSite},
    {"rectarea", rectsInput, rectSite},
};

// GoogleTest finds this by the namespace of its argument, so it has to stay beside ProgramCase.
// Without it a parameter would be printed as raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

// An unset and an empty variable both give the fallback. A text without leading digits gives 0, as
// atoi does, and with 0 cases nothing is run.
int settingOr(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

#if defined(_WIN32)
constexpr int defaultCases = 150;  // each run starts a Windows process under an emulator
#else
constexpr int defaultCases = 300;
#endif

// Bytes as a reader can tell them apart: printable ASCII as it is, every
// other byte as \xNN; long texts cut in the middle.
std::string shown(const std::optional<std::string>& bytes) {
  // Keeps a missing file apart from an empty one, which is shown as a pair of quotes.
  if (!bytes) return "(no file)";
  std::string text;
  for (const char c : *bytes) {
    // Without the cast a byte such as E5 would be negative where char is signed, and would be
    // printed with leading F digits.
    const auto u = static_cast<unsigned char>(c);
    // The backslash is escaped as well, so a text that really holds \x0D cannot be mistaken for
    // the byte 13.
    if (u >= 32 && u < 127 && u != '\\') {
      text += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", u);
      text += escape;
    }
  }
  // The length is measured after escaping, so a text of 200 bytes that are all escaped has 800
  // characters and is cut; the cut may fall inside an escape.
  if (text.size() > 600) text = text.substr(0, 400) + " ... " + text.substr(text.size() - 150);
  return "\"" + text + "\"";
}

struct Drawn {
  std::optional<std::string> input;     // nothing: no "input.txt"
  std::optional<std::string> existing;  // an "output.txt" there before the run
};

Drawn drawCase(const ProgramCase& program, std::uint64_t seed, int index) {
  // Each case has an engine of its own, so its input does not depend on which thread takes it or
  // on how many cases run. With seed 8009, case 5 is drawn from 8009024032. The program plays no
  // part in the number, so two programs with the same generator get the same inputs.
  Draw d(seed * 1000003u + static_cast<std::uint64_t>(index));
  Drawn drawn;
  if (!d.chance(0.02)) drawn.input = program.input(d);
  // The 300 bytes are longer than many outputs, so a program that wrote over the old file without
  // emptying it would leave a visible tail.
  if (d.chance(0.3)) drawn.existing = d.chance(0.5) ? "old\r\n" : std::string(300, 'o');
  return drawn;
}

// What differs between the run and the model, or nothing.
std::string compare(const ProgramCase& program, const Drawn& drawn) {
  // A host may make a fresh folder in steps (a unique name, then the
  // folder) that two threads could interleave: one thread at a time.
  static std::mutex making;
  // Optional so that the folder can be made inside the locked block and still live until the end
  // of the function.
  std::optional<Sandbox> made;
  {
    const std::lock_guard<std::mutex> guard(making);
    made.emplace();
  }
  const Sandbox& sandbox = *made;
  if (drawn.input) sandbox.write("input.txt", *drawn.input);
  if (drawn.existing) sandbox.write("output.txt", *drawn.existing);
  const auto run = sandbox.run(program.name);
  const model::Outcome expected = model::runModel(program.name, drawn.input);
  std::string expectedReport;
  if (expected.exitCode != 0) {
    const SourceSite site = program.site(expected.site);
    // Checked before the report is built, so that a site text which no longer matches the sources
    // shows up as its own message and not as a wrong line number.
    if (testing_support::lineOf(site) < 0) {
      return std::string("no line in ") + site.file + " holds " + site.call;
    }
    expectedReport = testing_support::reportAt(expected.exitCode, site);
  }
  // When the model gives no output the old file must still be there unchanged. If there was none
  // either, both are empty and the file must not exist.
  const std::optional<std::string> expectedOutput =
      expected.output ? expected.output : drawn.existing;
  const std::optional<std::string> output = sandbox.read("output.txt");
  std::string differences;
  // A signal or a hang counts as a difference even when the exit code happens to match.
  if (run.exitCode != expected.exitCode || run.signal != 0 || run.hung) {
    differences += "  exit code " + std::to_string(run.exitCode) + " (signal " +
                   std::to_string(run.signal) + (run.hung ? ", hung" : "") + "), model " +
                   std::to_string(expected.exitCode) + " at " + model::siteName(expected.site) +
                   "\n";
  }
  if (run.standardOutput != expectedReport) {
    differences +=
        "  report " + shown(run.standardOutput) + ", model " + shown(expectedReport) + "\n";
  }
  if (!run.standardError.empty())
    differences += "  standard error " + shown(run.standardError) + "\n";
  // Compares the optionals, so a missing file differs from an empty one.
  if (output != expectedOutput) {
    differences += "  output.txt " + shown(output) + ", model " + shown(expectedOutput) +
                   (expected.output ? "" : " (untouched)") + "\n";
  }
  return differences;
}

class ModelPrograms : public testing::TestWithParam<ProgramCase> {};

TEST_P(ModelPrograms, AgreeWithTheModelOnRandomInputs) {
  const ProgramCase& program = GetParam();
  const int cases = settingOr("MODEL_CASES", defaultCases);
  const auto seed = static_cast<std::uint64_t>(settingOr("MODEL_SEED", 8009));
  // Shared by all workers: each increment hands an index to exactly one of them, which spreads
  // slow and fast cases without a fixed split.
  std::atomic<int> next{0};
  std::mutex lock;
  // Guarded by lock, like outcomes, while the workers run; after the joins the main thread reads
  // both without it.
  std::vector<std::pair<int, std::string>> faults;
  std::map<std::string, int> outcomes;  // how the model says the runs end
  const auto work = [&] {
    for (int index = next++; index < cases; index = next++) {
      const Drawn drawn = drawCase(program, seed, index);
      {
        // The model runs before the lock is taken, so that threads wait for one another only
        // during the count itself.
        const model::Outcome expected = model::runModel(program.name, drawn.input);
        const std::lock_guard<std::mutex> guard(lock);
        ++outcomes[std::to_string(expected.exitCode) +
                   (expected.exitCode != 0 ? std::string(" ") + model::siteName(expected.site)
                                           : "")];
      }
      std::string differences;
      // A run that the host could not start at all (an emulator refusing
      // to create the process under load) is tried once more; it says
      // nothing about the program.
      for (int attempt = 0; attempt < 2; ++attempt) {
        // An exception that left a thread's function would end the whole test program, so it is
        // turned into text here.
        try {
          differences = compare(program, drawn);
          // Reached once a run has completed, whether it agreed or not, so a real difference is
          // never tried again.
          break;
        } catch (const std::exception& error) {
          differences = std::string("  the run failed: ") + error.what() + "\n";
        }
      }
      if (differences.empty()) continue;
      const std::lock_guard<std::mutex> guard(lock);
      faults.emplace_back(index, "input " +
                                     (drawn.input ? shown(drawn.input) : std::string("(none)")) +
                                     "\n" + differences);
    }
  };
  // hardware_concurrency may return 0 when the number is unknown, and the clamp turns that into
  // one thread.
  const unsigned threads =
      testing_support::concurrentRuns(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  std::vector<std::thread> workers;
  for (unsigned k = 0; k < threads; ++k) workers.emplace_back(work);
  // The workers hold references to the locals above, so all of them must have ended before
  // anything here is read or goes out of scope.
  for (std::thread& worker : workers) worker.join();
  // Threads finish in any order; sorting by index makes the ten faults shown below the lowest
  // ones, the same from one run to the next.
  std::sort(faults.begin(), faults.end());
  // The mix of outcomes, so that a reader sees what the cases reached.
  std::string mix;
  for (const auto& [outcome, count] : outcomes)
    mix += " " + outcome + ": " + std::to_string(count) + ";";
  std::printf("%s, %d cases, seed %s, exit codes:%s\n", program.name, cases,
              std::to_string(seed).c_str(), mix.c_str());
  // Only ten faults are printed in full; the check after the loop still gives their total.
  for (std::size_t k = 0; k < faults.size() && k < 10; ++k) {
    ADD_FAILURE() << program.name << " case " << faults[k].first << " of seed " << seed << ":\n"
                  << faults[k].second;
  }
  EXPECT_EQ(faults.size(), 0u) << "of " << cases << " cases";
}

INSTANTIATE_TEST_SUITE_P(Programs, ModelPrograms, testing::ValuesIn(programCases),
                         [](const testing::TestParamInfo<ProgramCase>& parameter) {
                           // GoogleTest needs distinct names of letters and digits here, so a new
                           // program must have a name of that kind.
                           return std::string(parameter.param.name);
                         });

}  // namespace
