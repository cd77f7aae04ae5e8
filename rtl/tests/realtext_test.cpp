// Reals in text: the tokens the reader accepts and the six bytes it builds,
// the digits and texts of the writer, and properties checked against exact
// arithmetic on big integers done here in the test.
#include "rtl/realtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "faulty_host.h"
#include "kept_digits.h"
#include "rtl/numtext.h"
#include "rtl/rterror.h"
#include "rtl/shorttext.h"
#include "text_fixture.h"

namespace rtl {
void PrintTo(const Real6& x, std::ostream* out) {
  for (std::size_t i = 0; i < x.bytes.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : " ", x.bytes[i]);
    *out << hex;
  }
}
}  // namespace rtl

namespace {

using rtl::Real6;

// Six bytes written as in storage order, e.g. "7D CD CC CC CC 4C".
Real6 hexReal(const std::string& text) {
  Real6 x;
  std::istringstream in(text);
  for (std::uint8_t& byte : x.bytes) {
    unsigned value = 0;
    in >> std::hex >> value;
    byte = static_cast<std::uint8_t>(value);
  }
  return x;
}

std::string digitsOf(const rtl::RealDigits& digits) {
  return std::string(std::begin(digits.digits), std::end(digits.digits));
}

bool isNegative(const Real6& x) { return (x.bytes[5] & 0x80) != 0; }

std::uint64_t significandOf(const Real6& x) {
  std::uint64_t m = x.bytes[5] & 0x7Fu;
  for (std::size_t i = 4; i >= 1; --i) m = (m << 8) | x.bytes[i];
  return m | (std::uint64_t{1} << 39);
}

// The six bytes of a non-negative integer up to 2^40, built directly from
// its binary digits.
Real6 exactReal(std::uint64_t value) {
  Real6 x;
  if (value == 0) return x;
  int exponent = 129 + 39;
  while (value >= (std::uint64_t{1} << 40)) {
    value >>= 1;
    ++exponent;
  }
  while (value < (std::uint64_t{1} << 39)) {
    value <<= 1;
    --exponent;
  }
  x.bytes[0] = static_cast<std::uint8_t>(exponent);
  for (std::size_t i = 1; i <= 5; ++i)
    x.bytes[i] = static_cast<std::uint8_t>(value >> (8 * (i - 1)));
  x.bytes[5] &= 0x7F;
  return x;
}

rtl::ParsedReal parseText(const std::string& text) {
  return rtl::parseReal(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The value that reading the decimal text yields.
Real6 realOf(const std::string& text) {
  const rtl::ParsedReal parsed = parseText(text);
  EXPECT_FALSE(parsed.failed) << text;
  EXPECT_EQ(parsed.charactersLeft, 0u) << text;
  return parsed.value;
}

using rtl_testing::powerOfTen;

// ---------------------------------------------------------------------------
// Exact arithmetic: unsigned integers of any size, and values
// m * 2^twos * 10^tens compared without rounding.
// ---------------------------------------------------------------------------

class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint64_t value = 0) {
    for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
  }

  BigUnsigned& multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    trim();
    return *this;
  }
  BigUnsigned& multiplyByPowerOfTen(int count) {
    for (int i = 0; i < count; ++i) multiply(10);
    return *this;
  }
  BigUnsigned& shiftLeft(int bits) {
    for (; bits >= 16; bits -= 16) multiply(1u << 16);
    return multiply(1u << bits);
  }
  BigUnsigned& shiftRight(int bits) {
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    limbs_.erase(limbs_.begin(),
                 limbs_.begin() + static_cast<std::ptrdiff_t>(std::min(whole, limbs_.size())));
    if (part != 0) {
      for (std::size_t i = 0; i < limbs_.size(); ++i) {
        const std::uint64_t high = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
        limbs_[i] = static_cast<std::uint32_t>(((high << 32) | limbs_[i]) >> part);
      }
    }
    trim();
    return *this;
  }
  // Only for values that fit.
  std::uint64_t low64() const {
    std::uint64_t value = 0;
    for (std::size_t i = std::min<std::size_t>(limbs_.size(), 2); i-- > 0;) {
      value = (value << 32) | limbs_[i];
    }
    return value;
  }

  friend int compare(const BigUnsigned& a, const BigUnsigned& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  // a - b for a >= b.
  friend BigUnsigned difference(const BigUnsigned& a, const BigUnsigned& b) {
    BigUnsigned result = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < result.limbs_.size(); ++i) {
      std::int64_t value = std::int64_t{result.limbs_[i]} - borrow -
                           (i < b.limbs_.size() ? std::int64_t{b.limbs_[i]} : 0);
      borrow = value < 0 ? 1 : 0;
      if (value < 0) value += std::int64_t{1} << 32;
      result.limbs_[i] = static_cast<std::uint32_t>(value);
    }
    result.trim();
    return result;
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

struct ExactValue {
  std::uint64_t mantissa;
  int twos;  // times 2^twos
  int tens;  // times 10^tens
};

ExactValue magnitudeOf(const Real6& x) {
  if (x.bytes[0] == 0) return {0, 0, 0};
  return {significandOf(x), x.bytes[0] - 168, 0};
}

// Whether |a - b| * 10^11 <= bound * b, exactly: both sides are brought to
// integers by one common power of two and of ten.
bool closeTo(const ExactValue& a, const ExactValue& b, std::uint32_t bound) {
  const int twos = std::min(a.twos, b.twos);
  const int tens = std::min(a.tens, b.tens);
  BigUnsigned scaledA(a.mantissa);
  scaledA.shiftLeft(a.twos - twos).multiplyByPowerOfTen(a.tens - tens);
  BigUnsigned scaledB(b.mantissa);
  scaledB.shiftLeft(b.twos - twos).multiplyByPowerOfTen(b.tens - tens);
  BigUnsigned distance =
      compare(scaledA, scaledB) >= 0 ? difference(scaledA, scaledB) : difference(scaledB, scaledA);
  distance.multiplyByPowerOfTen(11);
  return compare(distance, scaledB.multiply(bound)) <= 0;
}

// A random non-zero real of any exponent, significand and sign.
Real6 randomReal(std::mt19937_64& random) {
  Real6 x;
  const std::uint64_t bits = random();
  x.bytes[0] = static_cast<std::uint8_t>(1 + bits % 255);
  for (std::size_t i = 1; i <= 5; ++i) x.bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return x;
}

// ---------------------------------------------------------------------------
// Files: the shared fixture of real files, and an output read back after
// its close.
// ---------------------------------------------------------------------------

class RealFiles : public rtl_testing::TextFileTest {
 protected:
  std::string closedOutput() {
    rtl::closeText(file_);
    return fileBytes("output.txt");
  }
};

// ---------------------------------------------------------------------------
// Reading.
// ---------------------------------------------------------------------------

constexpr const char* malformed = nullptr;
constexpr const char* zero = "00 00 00 00 00 00";

struct TokenCase {
  const char* name;
  std::string token;
  const char* bytes;  // malformed: the read fails with 106
};

std::string zeros(std::size_t count) { return std::string(count, '0'); }
std::string repeated(const std::string& part, std::size_t times) {
  std::string result;
  for (std::size_t i = 0; i < times; ++i) result += part;
  return result;
}

const TokenCase tokenCases[] = {
    // The point needs no digit on either side; signs and exponents.
    {"PointFirst", ".5", "80 00 00 00 00 00"},
    {"PointLast", "5.", "83 00 00 00 00 20"},
    {"PlusPoint", "+.5", "80 00 00 00 00 00"},
    {"MinusPoint", "-.5", "80 00 00 00 00 80"},
    {"PointLastWithExponent", "5.e1", "86 00 00 00 00 48"},
    {"PointFirstWithExponent", ".5e1", "83 00 00 00 00 20"},
    {"SmallNegative", "-.5e-3", "76 8D 97 6E 12 83"},
    {"Exponent", "1e5", "91 00 00 00 50 43"},
    {"CapitalExponent", "1E5", "91 00 00 00 50 43"},
    {"ExponentLeadingZero", "1E+05", "91 00 00 00 50 43"},
    {"ExponentPlus", "1e+5", "91 00 00 00 50 43"},
    {"ExponentMinusZero", "1e-0", "81 00 00 00 00 00"},
    {"HexadecimalExponent", "1e$A", "A2 00 00 F9 02 15"},
    {"HexadecimalExponentSigned", "1e+$a", "A2 00 00 F9 02 15"},
    {"HexadecimalExponentFraction", "2.5E$A", "A3 00 40 B7 43 3A"},
    {"PointAlone", ".", zero},
    {"MinusPointAlone", "-.", zero},
    {"PlusPointAlone", "+.", zero},
    {"PointWithExponent", ".e5", zero},
    {"MinusZero", "-0", zero},
    {"MinusZeroPointZero", "-0.0", zero},
    {"LoneMinus", "-", malformed},
    {"LonePlus", "+", malformed},
    {"ExponentWithoutMantissa", "E5", malformed},
    {"ExponentLetterAlone", "1e", malformed},
    {"ExponentSignAlone", "1e+", malformed},
    {"ExponentDollarAlone", "1e$", malformed},
    {"TrailingLetter", "1.5x", malformed},
    {"TwoPointsTogether", "1..2", malformed},
    {"TwoPoints", "1.5.5", malformed},
    {"Comma", "1,5", malformed},
    {"Underscore", "1_0", malformed},
    {"CStyleHexadecimal", "0x10", malformed},
    {"HexadecimalMantissa", "$10", malformed},
    {"LetterD", "1d5", malformed},
    {"TwoMinus", "--1", malformed},
    {"PlusMinus", "+-1", malformed},
    {"MinusPlus", "-+1", malformed},
    // Nearest values and the order of operations.
    {"TwoPointSixSevenFive", "2.675", "82 33 33 33 33 2B"},
    {"OneTenth", "0.1", "7D CD CC CC CC 4C"},
    {"TwoTenths", "0.2", "7E CD CC CC CC 4C"},
    {"ThreeTenths", "0.3", "7F 9A 99 99 99 19"},
    {"OneOne", "1.1", "81 CD CC CC CC 0C"},
    {"OneTwentyOne", "1.21", "81 14 AE 47 E1 1A"},
    {"TwentyFiveSeven", "25.7", "85 9A 99 99 99 4D"},
    {"TwoAndAHalf", "2.5", "82 00 00 00 00 20"},
    {"SmallFraction", "0.00101", "77 1C F0 F9 61 04"},
    {"OneEighth", "0.125", "7E 00 00 00 00 00"},
    {"NegativeFraction", "-3.456", "82 BE 9F 1A 2F DD"},
    {"TenToThe38", "1e38", "FF B5 50 99 76 16"},
    {"TenToThe38ByDigits", "1" + zeros(38), "FF B6 50 99 76 16"},
    {"TenToTheMinus38", "1e-38", "02 53 ED DC C7 59"},
    {"TenToTheMinus38ByDigits", "0." + zeros(37) + "1", "02 53 ED DC C7 59"},
    // Trailing zeros are digits; leading zeros cost nothing.
    {"HalfWith37TrailingZeros", "0.5" + zeros(37), "80 01 00 00 00 00"},
    {"HalfWith38TrailingZeros", "0.5" + zeros(38), malformed},
    {"TenToThe38PointZero", "1" + zeros(38) + ".0", malformed},
    {"LeadingZeros", "0." + zeros(30) + "5" + zeros(9), "1C 5E F7 5F 42 22"},
    {"FortyFractionDigits", "0." + repeated("1234567890", 4), malformed},
    // Exponent limits.
    {"ExponentPart63", "1e63", malformed},
    {"ExponentPartMinus63", "1e-63", zero},
    {"ExponentPart64", "1e64", malformed},
    {"ExponentPartMinus64", "1e-64", malformed},
    {"ExponentPartMinus74", "1.5e-74", malformed},
    {"DecimalExponentMinus74", "0." + zeros(11) + "e-63", zero},
    {"DecimalExponentMinus75", "0." + zeros(12) + "e-63", malformed},
    // Range limits.
    {"NearLargest", "1.7014118346e38", "FF FE FF FF FF 7F"},
    {"AboveLargest", "1.70141183461e38", malformed},
    {"FarAboveLargest", "1.8e38", malformed},
    {"HalfTimesTenToThe39", "0.5e39", malformed},
    {"NearSmallest", "3e-39", "01 FF 27 1E AB 02"},
    {"BelowSmallest", "2e-39", zero},
    {"FarBelowSmallest", "1e-39", zero},
};

class ReadTokens : public RealFiles, public testing::WithParamInterface<TokenCase> {};

TEST_P(ReadTokens, GiveTheirSixBytesOr106) {
  const TokenCase& c = GetParam();
  openInput(c.token + "\r\n");
  const Real6 value = rtl::readReal(file_);
  if (c.bytes == malformed) {
    EXPECT_EQ(rtl::IoResult, rtl::error::invalidNumber);
    EXPECT_EQ(value, Real6{});
  } else {
    EXPECT_EQ(rtl::IoResult, 0);
    EXPECT_EQ(value, hexReal(c.bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Tokens, ReadTokens, testing::ValuesIn(tokenCases),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

TEST(ParseReal, ThirtyEightFractionDigitsAreRead) {
  const rtl::ParsedReal parsed = parseText("0." + repeated("1234567890", 3) + "12345678");
  EXPECT_FALSE(parsed.failed);
  const rtl::RealDigits digits = rtl::realDigits(parsed.value);
  EXPECT_EQ(digitsOf(digits).substr(0, 10), "1234567890");
  EXPECT_EQ(digits.exponent, -1);
}

TEST(ParseReal, ReportsTheCharactersLeftAfterTheScan) {
  EXPECT_EQ(parseText("1.5x").charactersLeft, 1u);
  EXPECT_EQ(parseText("1..2").charactersLeft, 2u);
  EXPECT_EQ(parseText("1e5x7").charactersLeft, 2u);
  EXPECT_EQ(parseText("12").charactersLeft, 0u);
  EXPECT_TRUE(parseText("").failed);
}

TEST(ParseReal, CountsEveryFractionDigitWithoutWrapping) {
  // 65535 and 65536 fraction digits: the decimal exponent is far below -74.
  EXPECT_TRUE(parseText("0." + zeros(65534) + "1").failed);
  EXPECT_TRUE(parseText("0." + zeros(65535) + "1").failed);
  EXPECT_TRUE(parseText("1." + zeros(65536)).failed);
  EXPECT_TRUE(parseText("0." + zeros(65534) + "1e63").failed);
  // The last count that an exponent part can bring back to -74, and the first beyond.
  EXPECT_EQ(realOf("0." + zeros(137) + "e63"), Real6{});
  EXPECT_TRUE(parseText("0." + zeros(138) + "e63").failed);
  // Digits before the point are not counted at all.
  EXPECT_EQ(realOf(zeros(70000) + "1.5"), hexReal("81 00 00 00 00 40"));
}

// ---------------------------------------------------------------------------
// The reader against its steps.
// ---------------------------------------------------------------------------

// A power of ten as the scaling forms it: 10^(4k), the nearest six-byte
// real (as the scaling by 4k gives it), then multiplied by ten once for
// each further place.
Real6 powerByTheSteps(int places) {
  Real6 power =
      rtl::scaleByPowerOfTen(rtl::integerToReal(1), static_cast<std::int16_t>(places / 4 * 4))
          .value;
  for (int i = 0; i < places % 4; ++i) power = rtl::multiplyByTen(power).value;
  return power;
}

rtl::RealResult scaleByTheSteps(const Real6& x, int n) {
  if (n < -38 || n > 38) return {Real6{}, rtl::RealFailure::outOfRange};
  const Real6 power = powerByTheSteps(n < 0 ? -n : n);
  return n >= 0 ? rtl::multiplyReal(x, power) : rtl::divideReal(x, power);
}

// The reader's rules one step after the other, with nothing taken short:
// every digit by multiplyByTen and addReal, the exponent by one or two
// scalings. The reference for the reader, which takes the leading digits
// into an integer instead.
rtl::ParsedReal parseByTheSteps(const std::string& token) {
  constexpr rtl::ParsedReal failure{Real6{}, true, 0};
  const auto* c = reinterpret_cast<const std::uint8_t*>(token.data());
  const std::size_t count = token.size();
  if (count == 0) return failure;
  std::size_t at = 0;
  bool minus = false;
  if (c[at] == '+' || c[at] == '-') minus = c[at++] == '-';
  Real6 acc{};
  const auto takeDigits = [&] {
    std::int64_t taken = 0;
    for (; at < count && c[at] >= '0' && c[at] <= '9'; ++at, ++taken) {
      const rtl::RealResult tenfold = rtl::multiplyByTen(acc);
      if (tenfold.failure != rtl::RealFailure::none) return std::int64_t{-1};
      const rtl::RealResult sum = rtl::addReal(tenfold.value, rtl::integerToReal(c[at] - '0'));
      if (sum.failure != rtl::RealFailure::none) return std::int64_t{-1};
      acc = sum.value;
    }
    return taken;
  };
  const std::int64_t integerDigits = takeDigits();
  if (integerDigits < 0) return failure;
  std::int64_t e = 0;
  if (integerDigits > 0 && (at == count || c[at] != '.')) {
    e = 0;
  } else {
    if (at == count || c[at] != '.') return failure;
    ++at;
    const std::int64_t fractionDigits = takeDigits();
    if (fractionDigits < 0) return failure;
    e = -fractionDigits;
  }
  std::size_t left = count - at;
  if (at < count && (c[at] == 'E' || c[at] == 'e')) {
    ++at;
    const rtl::ParsedInteger x = rtl::parseInteger(c + at, count - at);
    if (x.failed || x.value < -63 || x.value > 63) return failure;
    e += x.value;
    left = x.charactersLeft;
  }
  if (e < -36) {
    const rtl::RealResult scaled = scaleByTheSteps(acc, -36);
    if (scaled.failure != rtl::RealFailure::none) return failure;
    acc = scaled.value;
    e += 36;
  }
  const rtl::RealResult scaled =
      scaleByTheSteps(acc, static_cast<int>(std::clamp<std::int64_t>(e, -1000, 1000)));
  if (scaled.failure != rtl::RealFailure::none) return failure;
  acc = scaled.value;
  if (minus && acc.bytes[0] != 0) acc.bytes[5] ^= 0x80;
  return {acc, false, left};
}

// Compares the reader with its steps on one token; false on a mismatch,
// after reporting it.
bool readsAsItsSteps(const std::string& token) {
  const rtl::ParsedReal got = parseText(token);
  const rtl::ParsedReal expected = parseByTheSteps(token);
  const bool same = got.failed == expected.failed &&
                    got.charactersLeft == expected.charactersLeft &&
                    (got.failed || got.value == expected.value);
  if (!same) {
    const auto show = [](const rtl::ParsedReal& r) {
      return (r.failed ? std::string("failure") : testing::PrintToString(r.value)) + " left " +
             std::to_string(r.charactersLeft);
    };
    ADD_FAILURE() << token << ": got " << show(got) << ", expected " << show(expected);
  }
  return same;
}

// Random tokens of a given shape from a fixed seed.
class TokenMaker {
 public:
  explicit TokenMaker(std::uint64_t seed) : random_(seed) {}

  std::size_t below(std::size_t limit) { return static_cast<std::size_t>(random_() % limit); }

  // `count` digits: uniform, or with runs of zeros or nines, or leading zeros.
  std::string digits(std::size_t count) {
    std::string text;
    const std::uint64_t kind = below(4);
    for (std::size_t i = 0; i < count; ++i) {
      char digit = static_cast<char>('0' + below(10));
      if (kind == 1 && below(2) == 0) digit = '0';
      if (kind == 2 && below(2) == 0) digit = '9';
      if (kind == 3 && i < count / 2) digit = '0';
      text += digit;
    }
    return text;
  }

  // The digits with a point at any place or none, a sign or none, and the
  // exponent part x (none when x is absent), in decimal or hexadecimal.
  std::string token(const std::string& digits, bool withExponent, int x) {
    std::string text = std::array<const char*, 3>{"", "-", "+"}[below(3)];
    const std::size_t point = static_cast<std::size_t>(below(digits.size() + 2));
    text += point > digits.size() ? digits : digits.substr(0, point) + "." + digits.substr(point);
    if (withExponent) {
      text += below(2) == 0 ? "e" : "E";
      const int magnitude = x < 0 ? -x : x;
      text += x < 0 ? "-" : below(2) == 0 ? "+" : "";
      if (below(4) == 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(magnitude));
        text += hex;
      } else {
        text += std::to_string(magnitude);
      }
    }
    return text;
  }

 private:
  std::mt19937_64 random_;
};

TEST(ReadProperty, EveryDigitCountAndExponentReadsAsItsSteps) {
  // Up to 70 digits, past the 64 bytes of a token; every exponent part from
  // -64 to 64, 63 being the last accepted either way, and none.
  TokenMaker maker(0xD161);
  int mismatches = 0;
  for (std::size_t count = 1; count <= 70; ++count) {
    for (int x = -65; x <= 64; ++x) {
      for (int draw = 0; draw < 10; ++draw) {
        const std::string token = maker.token(maker.digits(count), x != -65, x);
        if (!readsAsItsSteps(token) && ++mismatches == 10) return;
      }
    }
  }
}

TEST(ReadProperty, DigitsAroundTheLargestExactIntegerReadAsTheirSteps) {
  // Below 2^40 - 9 ten times the value read so far and the next digit stay
  // exact: the reader takes over from its integer there. Prefixes on either
  // side of that place and of 2^40 itself, each with every next digit, a
  // few more digits, the point at every place and a few exponents.
  const std::uint64_t twoTo40 = std::uint64_t{1} << 40;
  std::vector<std::uint64_t> prefixes;
  for (std::uint64_t n = (twoTo40 - 10) / 10 - 4; n <= (twoTo40 - 10) / 10 + 4; ++n) {
    prefixes.push_back(n);
  }
  for (std::uint64_t n = twoTo40 - 12; n <= twoTo40 + 12; ++n) prefixes.push_back(n);
  TokenMaker maker(0x2E40);
  int mismatches = 0;
  for (const std::uint64_t prefix : prefixes) {
    for (char next = '0'; next <= '9'; ++next) {
      for (std::size_t more = 0; more <= 3; ++more) {
        const std::string digits =
            (maker.below(4) == 0 ? "00" : "") + std::to_string(prefix) + next + maker.digits(more);
        for (std::size_t point = 0; point <= digits.size() + 1; ++point) {
          std::string token = digits;
          if (point <= digits.size()) token.insert(point, ".");
          for (const char* exponent : {"", "e-20", "e0", "e20", "e-63"}) {
            if (!readsAsItsSteps(token + exponent) && ++mismatches == 10) return;
          }
        }
      }
    }
  }
}

TEST(ReadProperty, AnyBytesReadAsTheirSteps) {
  // Tokens of the characters that matter to the syntax, of any length up
  // to 70: malformed ones fail alike and report the same characters left.
  constexpr char alphabet[] = "0123456789000999..+-eE$aAx";
  std::mt19937_64 random(0xA11);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string token(static_cast<std::size_t>(random() % 71), ' ');
    for (char& c : token) c = alphabet[random() % (sizeof alphabet - 1)];
    if (!readsAsItsSteps(token) && ++mismatches == 10) return;
  }
}

TEST(ReadProperty, ThePowersOfTheScalingAreThoseOfItsSteps) {
  for (int n = -38; n <= 38; ++n) {
    for (const char* value : {"81 00 00 00 00 00", "A8 FF FF FF FF 7F", "79 71 3D 0A D7 A3"}) {
      const rtl::RealResult scaled =
          rtl::scaleByPowerOfTen(hexReal(value), static_cast<std::int16_t>(n));
      const rtl::RealResult expected = scaleByTheSteps(hexReal(value), n);
      EXPECT_EQ(scaled.failure, expected.failure) << value << " 10^" << n;
      EXPECT_EQ(scaled.value, expected.value) << value << " 10^" << n;
    }
  }
}

// readReal takes the common token (a sign, up to twelve digits and a
// point) straight from the buffer and hands every other token to the
// general reading. A file of many tokens, each read in turn as its steps
// read it: short ones on either side of twelve digits, with the point at
// every place and a sign or none, and tokens of the characters that matter
// to the syntax; separated by blanks, tabs, line ends and other control
// bytes, so that tokens lie inside a buffer, against its end and across it.
TEST_F(RealFiles, EveryTokenReadsAsItsStepsWhereverItLies) {
  TokenMaker maker(0x5407);
  constexpr char alphabet[] = "0123456789000..+-eE$x";
  const char* const separators[] = {" ", "  ", "\t", "\r\n", "\x01", " \r\n  "};
  int mismatches = 0;
  for (int round = 0; round < 60 && mismatches < 10; ++round) {
    std::vector<std::string> tokens;
    std::string bytes;
    while (bytes.size() < 2000) {
      std::string token;
      if (maker.below(4) != 0) {
        token = maker.token(maker.digits(1 + maker.below(14)), false, 0);
      } else {
        token.resize(1 + maker.below(16));
        for (char& c : token) c = alphabet[maker.below(sizeof alphabet - 1)];
      }
      bytes += separators[maker.below(std::size(separators))] + token;
      tokens.push_back(token);
    }
    openInput(bytes + "\r\n");
    for (const std::string& token : tokens) {
      rtl::IoResult = 0;
      const Real6 got = rtl::readReal(file_);
      const rtl::ParsedReal expected = parseByTheSteps(token);
      const bool refused = expected.failed || expected.charactersLeft != 0;
      if (got != (refused ? Real6{} : expected.value) ||
          rtl::IoResult != (refused ? rtl::error::invalidNumber : 0)) {
        ADD_FAILURE() << token << ": got " << testing::PrintToString(got) << " and IoResult "
                      << rtl::IoResult;
        if (++mismatches == 10) break;
      }
    }
    rtl::IoResult = 0;
    EXPECT_EQ(rtl::readReal(file_), Real6{}) << "every token was read";
    rtl::closeText(file_);
  }
}

TEST_F(RealFiles, OnlyTheFirst64BytesOfATokenCount) {
  openInput(zeros(63) + "7x 9");
  EXPECT_EQ(rtl::readReal(file_), exactReal(7));
  EXPECT_EQ(rtl::IoResult, 0);
  // The x went with the token.
  EXPECT_EQ(rtl::readReal(file_), exactReal(9));

  openInput(zeros(64) + "7");
  EXPECT_EQ(rtl::readReal(file_), Real6{});
  EXPECT_EQ(rtl::IoResult, 0);
}

TEST_F(RealFiles, BlanksAndLineEndsAloneReadAsZeroEveryTime) {
  openInput(" \t\r\n  \r\n\t");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rtl::readReal(file_), Real6{});
    EXPECT_EQ(rtl::IoResult, 0);
  }
}

TEST_F(RealFiles, EndOfDataMarkEndsTheNumbers) {
  openInput(std::string("5\x1a") + "6");
  EXPECT_EQ(rtl::readReal(file_), exactReal(5));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(rtl::readReal(file_), Real6{});
  EXPECT_EQ(rtl::IoResult, 0);

  openInput(std::string("\x1a") + "6");
  EXPECT_EQ(rtl::readReal(file_), Real6{});
  EXPECT_EQ(rtl::IoResult, 0);
}

TEST_F(RealFiles, NumbersSeparatedByAnyControlBytes) {
  openInput("1 2.5 -3 4e2\r\n\t7\t\r\n");
  EXPECT_EQ(rtl::readReal(file_), exactReal(1));
  EXPECT_EQ(rtl::readReal(file_), hexReal("82 00 00 00 00 20"));
  EXPECT_EQ(rtl::readReal(file_), hexReal("82 00 00 00 00 C0"));
  EXPECT_EQ(rtl::readReal(file_), exactReal(400));
  // A number missing from its line is taken from the next.
  EXPECT_EQ(rtl::readReal(file_), exactReal(7));
  EXPECT_EQ(rtl::IoResult, 0);
}

TEST_F(RealFiles, AfterAFailureNothingMoreIsRead) {
  openInput("1x 2 3");
  EXPECT_EQ(rtl::readReal(file_), Real6{});
  EXPECT_EQ(rtl::IoResult, rtl::error::invalidNumber);
  EXPECT_EQ(rtl::readReal(file_), Real6{});
  EXPECT_EQ(rtl::IoResult, rtl::error::invalidNumber);
  // The 2 is still the next token.
  rtl::IoResult = 0;
  EXPECT_EQ(rtl::readReal(file_), exactReal(2));
}

// A refill that fails while a token is collected ends the token as the end
// of the data would: the bytes collected are still converted, and a token
// refused then sets 106 in place of the read's number. Each token here
// straddles the end of the first block, and the second refill fails.
TEST_F(RealFiles, ReadFailureInsideATokenEndsIt) {
  struct Case {
    std::string input;
    const char* bytes;
    std::int16_t number;
  };
  const Case cases[] = {
      {std::string(125, ' ') + "2.5" + "e1\r\n", "82 00 00 00 00 20", 161},
      {std::string(126, ' ') + "1e" + "5\r\n", zero, 106},
      {std::string(127, ' ') + "." + "5\r\n", zero, 161},
      {std::string(128, ' ') + "7\r\n", zero, 161},
  };
  rtl_testing::FaultyHost host;
  for (const Case& c : cases) {
    host.fail(rtl_testing::Service::readBlock, host.calls(rtl_testing::Service::readBlock) + 2,
              161);
    openInput(c.input);
    EXPECT_EQ(rtl::readReal(file_), hexReal(c.bytes)) << c.input.substr(120);
    EXPECT_EQ(rtl::IoResult, c.number) << c.input.substr(120);
    EXPECT_EQ(rtl::readReal(file_), Real6{}) << "nothing more is read";
    EXPECT_EQ(rtl::IoResult, c.number);
    rtl::closeText(file_);
    rtl::IoResult = 0;
  }
  EXPECT_EQ(host.calls(rtl_testing::Service::readBlock), 8) << "two refills for each case";
}

TEST_F(RealFiles, ReadingAFileOpenForWritingIs104) {
  openOutput();
  EXPECT_EQ(rtl::readReal(file_), Real6{});
  EXPECT_EQ(rtl::IoResult, rtl::error::fileNotOpenForInput);
}

TEST(ReadRoundTrip, IntegersUpTo2To40AreExact) {
  std::vector<std::uint64_t> values = {
      0,         1, 9, 10, 4294967295, 4294967296, (1ull << 39) - 1, 1ull << 39, (1ull << 40) - 1,
      1ull << 40};
  std::mt19937_64 random(40);
  for (int i = 0; i < 2000; ++i) values.push_back(random() % ((1ull << 40) + 1));
  for (const std::uint64_t value : values) {
    EXPECT_EQ(realOf(std::to_string(value)), exactReal(value)) << value;
  }
}

TEST(ReadRoundTrip, ElevenSignificantDigitsReadBackWithinTheirRounding) {
  // Printing with 11 digits errs by half a unit of the eleventh digit, the
  // digits themselves by a unit of the twelfth plus the scaling's few
  // binary places, and reading by a few binary places more: together less
  // than 7 units of the twelfth digit of the value.
  std::mt19937_64 random(11);
  for (int i = 0; i < 3000; ++i) {
    const Real6 x = randomReal(random);
    const std::string text = rtl_testing::asString(rtl::formatReal(x, -11));
    const Real6 back = realOf(text.substr(text[0] == ' ' ? 1 : 0));
    EXPECT_EQ(isNegative(back), isNegative(x)) << text;
    EXPECT_TRUE(closeTo(magnitudeOf(back), magnitudeOf(x), 7))
        << testing::PrintToString(x) << " printed " << text << " read back "
        << testing::PrintToString(back);
  }
}

// ---------------------------------------------------------------------------
// Digits and texts.
// ---------------------------------------------------------------------------

struct DigitsCase {
  const char* decimal;
  const char* bytes;
  const char* digits;
  std::int16_t exponent;
  std::string written;  // width 0, 2 decimals
};

const DigitsCase digitsCases[] = {
    {"0", zero, "000000000000", 0, "0.00"},
    {"0.125", "7E 00 00 00 00 00", "125000000000", -1, "0.13"},
    {"0.005", "79 71 3D 0A D7 23", "500000000000", -3, "0.01"},
    {"0.015", "7A 29 5C 8F C2 75", "150000000000", -2, "0.02"},
    {"2.675", "82 33 33 33 33 2B", "267499999999", 0, "2.67"},
    {"1.005", "81 3D 0A D7 A3 00", "100499999999", 0, "1.00"},
    {"0.994999", "80 8D 24 41 B8 7E", "994998999999", -1, "0.99"},
    {"12.5", "84 00 00 00 00 48", "125000000000", 1, "12.50"},
    {"100", "87 00 00 00 00 48", "100000000000", 2, "100.00"},
    {"1e10", "A2 00 00 F9 02 15", "100000000000", 10, "10000000000.00"},
    {"123456789.125", "9B 00 A4 A2 79 6B", "123456789124", 8, "123456789.12"},
    {"1e15", "B2 A0 31 A9 5F 63", "100000000000", 15, "1" + zeros(15) + ".00"},
    {"1e20", "C3 AC C5 EB 78 2D", "100000000000", 20, "1" + zeros(20) + ".00"},
    {"1.7e38", "FF 67 3C 9E C9 7F", "170000000000", 38, "17" + zeros(37) + ".00"},
    {"-3.456", "82 BE 9F 1A 2F DD", "345599999999", 0, "-3.46"},
    // A carry that adds a digit; the 11-digit limit; no digit kept.
    {"99.995", nullptr, "999950000000", 1, "100.00"},
    {"549755813888", "A8 00 00 00 00 00", "549755813887", 11, "549755813890.00"},
    {"0.000001", nullptr, "999999999998", -7, "0.00"},
};

class DigitsOfReals : public RealFiles, public testing::WithParamInterface<DigitsCase> {};

TEST_P(DigitsOfReals, ReadDigitsAndWrittenText) {
  const DigitsCase& c = GetParam();
  const Real6 x = realOf(c.decimal);
  if (c.bytes != nullptr) {
    EXPECT_EQ(x, hexReal(c.bytes));
  }
  const rtl::RealDigits digits = rtl::realDigits(x);
  EXPECT_EQ(digitsOf(digits), c.digits);
  EXPECT_EQ(digits.exponent, c.exponent);
  openOutput();
  rtl::writeReal(file_, x, 0, 2);
  EXPECT_EQ(closedOutput(), c.written);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, DigitsOfReals, testing::ValuesIn(digitsCases),
                         [](const auto& parameter) {
                           // The decimal as a name: "-3.456" gives Minus3_456.
                           std::string name;
                           for (const char* c = parameter.param.decimal; *c != '\0'; ++c) {
                             name += *c == '-' ? "Minus" : *c == '.' ? "_" : std::string(1, *c);
                           }
                           return name;
                         });

TEST(RealDigits, ZeroIsTwelveZerosWhateverItsOtherBytes) {
  const rtl::RealDigits digits = rtl::realDigits(hexReal("00 12 34 56 78 9A"));
  EXPECT_EQ(digitsOf(digits), "000000000000");
  EXPECT_EQ(digits.exponent, 0);
}

TEST(RealDigits, ExtremesOfTheFormat) {
  const rtl::RealDigits smallest = rtl::realDigits(hexReal("01 00 00 00 00 00"));
  EXPECT_EQ(digitsOf(smallest).substr(0, 11), "29387358770");
  EXPECT_EQ(smallest.exponent, -39);
  const rtl::RealDigits largest = rtl::realDigits(hexReal("FF FF FF FF FF 7F"));
  EXPECT_EQ(digitsOf(largest).substr(0, 11), "17014118346");
  EXPECT_EQ(largest.exponent, 38);
}

// A decimal text read as the reader does, or six bytes in hex.
Real6 valueOf(const std::string& text) {
  return text.find(' ') == std::string::npos ? realOf(text) : hexReal(text);
}

struct WriteCase {
  const char* name;
  const char* value;  // see valueOf
  std::int16_t width;
  std::int16_t decimals;
  std::string written;
};

const WriteCase writeCases[] = {
    // Negative values that print as zero keep their sign.
    {"MinusOneThousandth", "-0.001", 0, 2, "-0.00"},
    {"MinusJustBelowHalfCent", "-0.0049", 0, 2, "-0.00"},
    {"MinusHalfCent", "-0.005", 0, 2, "-0.01"},
    {"CarryToOne", "0.99999999999", 0, 2, "1.00"},
    {"TwelveNines", "999999999999", 0, 2, "1000000000000.00"},
    {"FifteenDigits", "123456789012345", 0, 2, "123456789010000.00"},
    {"JustBelowHalfCent", "0.0049", 0, 2, "0.00"},
    {"JustAboveHalfCent", "0.0051", 0, 2, "0.01"},
    // The count of decimals is limited to 11; no point for none.
    {"FifteenDecimals", "123.456", 0, 15, "123.45600000000"},
    {"NoDecimals", "123.456", 0, 0, "123"},
    {"HalfToOne", "0.5", 0, 0, "1"},
    {"OneAndHalfToTwo", "1.5", 0, 0, "2"},
    {"TwoAndHalfToThree", "2.5", 0, 0, "3"},
    // Widths.
    {"WidthPadsWithBlanks", "2.675", 8, 2, "    2.67"},
    {"WidthPadsNegative", "-3.456", 8, 1, "    -3.5"},
    {"NegativeWidthAddsNothing", "123.456", -5, 2, "123.46"},
    {"MostNegativeWidthAddsNothing", "123.456", -32768, 2, "123.46"},
    {"WidthOfTextAddsNothing", "123.456", 6, 2, "123.46"},
    // Exponent notation: the width decides the count of digits.
    {"ExponentWidth17", "123.456", 17, -1, " 1.2345600000E+02"},
    {"ExponentAnyNegativeDecimals", "123.456", 17, -7, " 1.2345600000E+02"},
    {"ExponentWidth0", "123.456", 0, -1, " 1.2E+02"},
    {"ExponentWidth8", "123.456", 8, -1, " 1.2E+02"},
    {"ExponentWidth10", "123.456", 10, -1, " 1.235E+02"},
    {"ExponentWidth20", "123.456", 20, -1, "    1.2345600000E+02"},
    {"ExponentMostNegativeWidth", "123.456", -32768, -1, " 1.2E+02"},
    {"ExponentNegative", "-3.456", 0, -1, "-3.5E+00"},
    {"ExponentZero", "0", 17, -1, " 0.0000000000E+00"},
    {"ExponentCarry", "9.995", 0, -1, " 1.0E+01"},
    {"ExponentSmallNegativePower", "0.00101", 10, -1, " 1.010E-03"},
    // The extremes of the format.
    {"SmallestExponent", "01 00 00 00 00 00", 17, -1, " 2.9387358771E-39"},
    {"SmallestFixed", "01 00 00 00 00 00", 0, 2, "0.00"},
    {"LargestExponent", "FF FF FF FF FF 7F", 17, -1, " 1.7014118346E+38"},
    {"LargestFixed", "FF FF FF FF FF 7F", 0, 2, "17014118346" + zeros(28) + ".00"},
    {"LongestText", "-1.7e38", 0, 11, "-17" + zeros(37) + "." + zeros(11)},
};

class WriteReals : public RealFiles, public testing::WithParamInterface<WriteCase> {};

TEST_P(WriteReals, PutTheExactBytes) {
  const WriteCase& c = GetParam();
  openOutput();
  rtl::writeReal(file_, valueOf(c.value), c.width, c.decimals);
  rtl::writeLineEnd(file_);
  EXPECT_EQ(closedOutput(), c.written + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Fields, WriteReals, testing::ValuesIn(writeCases),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

TEST(FormatReal, LongestTextIs52Bytes) {
  EXPECT_EQ(rtl::formatReal(realOf("-1.7e38"), 11).length(), 52);
}

TEST(FormatReal, PrecisionIsLimitedToElevenEitherWay) {
  const Real6 x = realOf("-3.456");
  EXPECT_EQ(rtl_testing::asString(rtl::formatReal(x, 30)),
            rtl_testing::asString(rtl::formatReal(x, 11)));
  EXPECT_EQ(rtl_testing::asString(rtl::formatReal(x, -30)),
            rtl_testing::asString(rtl::formatReal(x, -11)));
  EXPECT_EQ(rtl_testing::asString(rtl::formatReal(x, -11)), "-3.4560000000E+00");
}

TEST_F(RealFiles, WritingWhileAnErrorIsPendingWritesNothing) {
  openOutput();
  rtl::IoResult = rtl::error::invalidNumber;
  rtl::writeReal(file_, realOf("2.5"), 8, 2);
  rtl::IoResult = 0;
  EXPECT_EQ(closedOutput(), "");
}

TEST_F(RealFiles, WritingAFileOpenForReadingIs105) {
  openInput("");
  rtl::writeReal(file_, realOf("2.5"), 0, 2);
  EXPECT_EQ(rtl::IoResult, rtl::error::fileNotOpenForOutput);
}

// Field widths: every writer reads the width exactly, never wrapped to 16
// bits, so that a width at or below the text's length, every negative one
// included, adds no blank; the edges of the 16-bit range in each. A text
// that would fill the buffer takes the writers' general way, not the
// short one of a text that fits: those cases have the buffer filled that
// far before the write.
struct WidthCase {
  const char* writer;
  void (*write)(rtl::TextFile&, std::int16_t width);
  std::int16_t width;
  std::size_t blanks;
  std::string text;
  std::size_t filledBefore = 0;
};

void writeThreeLetters(rtl::TextFile& f, std::int16_t w) {
  rtl::writeString(f, rtl_testing::fromString<255>("abc"), w);
}
void writeOneLetter(rtl::TextFile& f, std::int16_t w) { rtl::writeChar(f, 'x', w); }
void writeMinusFive(rtl::TextFile& f, std::int16_t w) { rtl::writeInteger(f, -5, w); }
void writeFixed(rtl::TextFile& f, std::int16_t w) { rtl::writeReal(f, realOf("2.5"), w, 2); }
void writeExponent(rtl::TextFile& f, std::int16_t w) { rtl::writeReal(f, realOf("2.5"), w, -1); }

const WidthCase widthCases[] = {
    {"String", writeThreeLetters, -32768, 0, "abc"},
    {"String", writeThreeLetters, -32767, 0, "abc"},
    {"String", writeThreeLetters, 0, 0, "abc"},
    {"String", writeThreeLetters, 1, 0, "abc"},
    {"String", writeThreeLetters, 32767, 32764, "abc"},
    {"Char", writeOneLetter, -32768, 0, "x"},
    {"Char", writeOneLetter, -32767, 0, "x"},
    {"Char", writeOneLetter, 0, 0, "x"},
    {"Char", writeOneLetter, 1, 0, "x"},
    {"Char", writeOneLetter, 32767, 32766, "x"},
    {"Integer", writeMinusFive, -32768, 0, "-5"},
    {"Integer", writeMinusFive, -32767, 0, "-5"},
    {"Integer", writeMinusFive, 0, 0, "-5"},
    {"Integer", writeMinusFive, 1, 0, "-5"},
    {"Integer", writeMinusFive, 32767, 32765, "-5"},
    {"RealFixed", writeFixed, -32768, 0, "2.50"},
    {"RealFixed", writeFixed, -32767, 0, "2.50"},
    {"RealFixed", writeFixed, 0, 0, "2.50"},
    {"RealFixed", writeFixed, 1, 0, "2.50"},
    {"RealFixed", writeFixed, 32767, 32763, "2.50"},
    // 6 - W below -2 for a wide field: 11 digits; two for every narrow one.
    {"RealExponent", writeExponent, -32768, 0, " 2.5E+00"},
    {"RealExponent", writeExponent, -32767, 0, " 2.5E+00"},
    {"RealExponent", writeExponent, 0, 0, " 2.5E+00"},
    {"RealExponent", writeExponent, 1, 0, " 2.5E+00"},
    {"RealExponent", writeExponent, 32767, 32750, " 2.5000000000E+00"},
    {"String", writeThreeLetters, -32768, 0, "abc", 126},
    {"String", writeThreeLetters, -32767, 0, "abc", 126},
    {"Char", writeOneLetter, -32768, 0, "x", 127},
};

class FieldWidths : public RealFiles, public testing::WithParamInterface<WidthCase> {};

TEST_P(FieldWidths, AreReadExactlyByEveryWriter) {
  const WidthCase& c = GetParam();
  openOutput();
  const std::string before(c.filledBefore, 'y');
  if (!before.empty()) rtl::writeString(file_, rtl_testing::fromString<255>(before), 0);
  c.write(file_, c.width);
  EXPECT_EQ(rtl::IoResult, 0);
  EXPECT_EQ(closedOutput(), before + std::string(c.blanks, ' ') + c.text);
}

INSTANTIATE_TEST_SUITE_P(Writers, FieldWidths, testing::ValuesIn(widthCases),
                         [](const auto& parameter) {
                           const int width = parameter.param.width;
                           return std::string(parameter.param.writer) + "Width" +
                                  (width < 0 ? "Minus" : "") +
                                  std::to_string(width < 0 ? -width : width) +
                                  (parameter.param.filledBefore > 0 ? "AtTheBufferEnd" : "");
                         });

// ---------------------------------------------------------------------------
// Properties against exact arithmetic.
// ---------------------------------------------------------------------------

// The scaled value y of the digits, 1 <= y < 10, from the estimate of the
// decimal exponent and its one correction.
struct Scaled {
  Real6 y;
  int k;
};
Scaled scaledMagnitude(const Real6& x) {
  Real6 magnitude = x;
  magnitude.bytes[5] &= 0x7F;
  const int b = magnitude.bytes[0] - 128;
  const int numerator = 77 * b + 5;
  int k = numerator >= 0 ? numerator / 256 : -((255 - numerator) / 256);
  if (k == -39) k = -38;
  Real6 y = rtl::scaleByPowerOfTen(magnitude, static_cast<std::int16_t>(-k)).value;
  if (y.bytes[0] < 129) {
    y = rtl::multiplyByTen(y).value;
    --k;
  }
  return {y, k};
}

// The first twelve digits of the exact expansion of y: floor(y * 10^11).
std::string exactDigits(const Real6& y) {
  BigUnsigned value(significandOf(y));
  value.multiplyByPowerOfTen(11).shiftRight(168 - y.bytes[0]);
  std::string digits = std::to_string(value.low64());
  return std::string(12 - std::min<std::size_t>(digits.size(), 12), '0') + digits;
}

void expectDigitsOf(const Real6& x) {
  const rtl::RealDigits digits = rtl::realDigits(x);
  const Scaled scaled = scaledMagnitude(x);
  const std::string text = digitsOf(digits);
  EXPECT_EQ(text, exactDigits(scaled.y)) << testing::PrintToString(x);
  EXPECT_EQ(digits.exponent, scaled.k) << testing::PrintToString(x);
  // The digits describe x itself to within two units of the eleventh
  // significant digit's tenth: d1.d2...d12 * 10^k against |x|.
  ASSERT_NE(text[0], '0') << testing::PrintToString(x);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
  const ExactValue printed{std::stoull(text), 0, digits.exponent - 11};
  EXPECT_TRUE(closeTo(printed, magnitudeOf(x), 2))
      << testing::PrintToString(x) << " " << text << "E" << digits.exponent;
}

TEST(RealDigitsProperty, EveryExponentAtBothEndsOfItsSignificand) {
  for (int e = 1; e <= 255; ++e) {
    Real6 x;
    x.bytes[0] = static_cast<std::uint8_t>(e);
    expectDigitsOf(x);  // the smallest significand, 2^39
    x.bytes = {static_cast<std::uint8_t>(e), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    expectDigitsOf(x);  // the largest, 2^40 - 1, negative
  }
}

TEST(RealDigitsProperty, RandomRealsMatchTheExactExpansion) {
  std::mt19937_64 random(12);
  for (int i = 0; i < 20000; ++i) expectDigitsOf(randomReal(random));
}

// The text of x with digits parameter p, by other means than the writer's:
// the twelve digits as one integer rounded half away from zero to n
// digits, then laid out by placing the point into a string of digits.
std::string expectedText(const Real6& x, int p) {
  p = std::clamp(p, -11, 11);
  const rtl::RealDigits generated = rtl::realDigits(x);
  const std::uint64_t twelve = std::stoull(digitsOf(generated));
  const int n = p >= 0 ? p + generated.exponent + 1 : -p;
  const rtl_testing::KeptDigits rounded = rtl_testing::keptDigits(twelve, generated.exponent, n);
  std::string kept = rounded.digits;  // resized below for exponent notation
  const int k = rounded.exponent;
  const std::string sign = isNegative(x) ? "-" : "";

  if (p < 0) {
    kept.resize(static_cast<std::size_t>(n), '0');
    std::string text = (isNegative(x) ? "-" : " ") + kept.substr(0, 1);
    if (n > 1) text += "." + kept.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", k < 0 ? '-' : '+', k < 0 ? -k : k);
    return text + exponent;
  }

  // The kept digits stand for 0.kept * 10^(k + 1); times 10^p that is an
  // integer, the kept digits followed by zeros for the places past them.
  std::string scaled = "0";
  const int trailing = k + 1 + p - static_cast<int>(kept.size());
  if (!kept.empty()) scaled = kept + std::string(static_cast<std::size_t>(trailing), '0');
  scaled.erase(0, std::min(scaled.find_first_not_of('0'), scaled.size() - 1));
  if (scaled.size() < static_cast<std::size_t>(p) + 1) {
    scaled.insert(0, static_cast<std::size_t>(p) + 1 - scaled.size(), '0');
  }
  if (p == 0) return sign + scaled;
  const std::size_t point = scaled.size() - static_cast<std::size_t>(p);
  return sign + scaled.substr(0, point) + "." + scaled.substr(point);
}

TEST(FormatRealProperty, RoundsTheGeneratedDigitsHalfAwayFromZero) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    Real6 x = randomReal(random);
    // Half of the values lie where fixed notation has digits to round.
    if (i % 2 == 0) x.bytes[0] = static_cast<std::uint8_t>(90 + random() % 80);
    const auto p = static_cast<std::int16_t>(static_cast<int>(random() % 23) - 11);
    EXPECT_EQ(rtl_testing::asString(rtl::formatReal(x, p)), expectedText(x, p))
        << testing::PrintToString(x) << " p " << p;
  }
}

}  // namespace
