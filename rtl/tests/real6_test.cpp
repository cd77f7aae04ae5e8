// The six-byte reals case by case: the format, the worked examples of each
// operation, the power table, and the halts of the checked forms.
#include "rtl/real6.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "halt_capture.h"
#include "real6_reference.h"
#include "rtl/real6_format.h"

namespace {

namespace reference = real6_reference;
using reference::nearest;
using reference::negated;
using reference::powerOfTen;
using reference::real;
using reference::Wide;
using rtl::Ordering;
using rtl::Real6;
using rtl::RealFailure;
using rtl::RealResult;

// The constants are spelled as stored bytes: byte 0 is the exponent with a bias of 81 hex, bytes 1
// to 5 are the fraction with its lowest byte first, and the top bit of byte 5 is the sign. The
// leading 1 of the significand is implied. For ten, 84 hex stands for 2^3 and 20 hex out of 80 hex
// for a quarter, so 8 * 1.25. Objects at this level are initialized in the order of their
// definitions, so these must stay above the tables that use them.
const Real6 zero = real("00 00 00 00 00 00");
const Real6 one = real("81 00 00 00 00 00");
const Real6 two = real("82 00 00 00 00 00");
const Real6 three = real("82 00 00 00 00 40");
const Real6 five = real("83 00 00 00 00 20");
const Real6 ten = real("84 00 00 00 00 20");
const Real6 half = real("80 00 00 00 00 00");
// 0.1 is 1.6 * 2^-4, and the fraction of 1.6 repeats CC without end. Cut at forty bits it rounds
// up, hence the lowest byte CD and a stored value slightly above 0.1.
const Real6 tenth = real("7D CD CC CC CC 4C");
const Real6 fifth = real("7E CD CC CC CC 4C");
const Real6 threeTenths = real("7F 9A 99 99 99 19");
const Real6 oneAndATenth = real("81 CD CC CC CC 0C");
const Real6 oneAndTwentyOneHundredths = real("81 14 AE 47 E1 1A");
const Real6 twentyFiveSeven = real("85 9A 99 99 99 4D");
const Real6 twoAndAHalf = real("82 00 00 00 00 20");
const Real6 smallDecimal = real("77 1C F0 F9 61 04");  // 0.00101
const Real6 largest = real("FF FF FF FF FF 7F");
// An exponent byte of 1 with a clear fraction is 2^-128. Exponent byte 0 means zero, so there is
// nothing between this value and zero.
const Real6 smallest = real("01 00 00 00 00 00");
const Real6 tenToTheTwenty = real("C3 AC C5 EB 78 2D");

// ---------------------------------------------------------------------------
// The format: the bytes of known values, and the decimals nearest to them.
// ---------------------------------------------------------------------------

struct FormatCase {
  const char* name;
  Real6 bytes;
  bool negative;
  Wide integer;  // the exact magnitude, integer * 2^power
  // The power belongs to the integer as written, not to the stored exponent. For the largest real
  // the forty-bit significand is an integer, 2^40 - 1, so the power is 255 - 129 - 39 = 87.
  int power;
};

const FormatCase formatCases[] = {
    {"One", one, false, 1, 0},
    {"MinusOne", real("81 00 00 00 00 80"), true, 1, 0},
    {"Half", half, false, 1, -1},
    {"Two", two, false, 1, 1},
    {"Three", three, false, 3, 0},
    {"Ten", ten, false, 5, 1},
    {"Largest", largest, false, (Wide{1} << 40) - 1, 87},
    {"Smallest", smallest, false, 1, -128},
};

// integer * 2^power with the integer made odd: one form for each value.
std::pair<Wide, int> oddForm(Wide integer, int power) {
  // Zero has no odd form, and without the first test the loop would never end on it. Ten, held as
  // 5 * 2^37 with power -36, comes out as 5 with power 1, the same pair its table row gives.
  while (integer != 0 && (integer & 1) == 0) {
    integer >>= 1;
    ++power;
  }
  return {integer, power};
}

// True only when the real is not negative and equals the integer with nothing rounded off. Both
// sides go through oddForm, because the same value can be written with different powers.
bool holdsExactly(const Real6& x, Wide integer) {
  const reference::Exact held = reference::exact(x);
  return !held.negative && oddForm(held.significand, held.power) == oddForm(integer, 0);
}

// The plain tests below share this name but not this fixture. The parameterized ones run as
// Values/Format, so a filter of Format.* selects only the plain ones.
class Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Format, BytesHoldTheExactValue) {
  const FormatCase& c = GetParam();
  const reference::Exact held = reference::exact(c.bytes);
  EXPECT_EQ(held.negative, c.negative);
  EXPECT_TRUE(oddForm(held.significand, held.power) == oddForm(c.integer, c.power));
}

// The row's name becomes the end of the test's name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, Format, testing::ValuesIn(formatCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The parts of a real as the stored bytes hold them, and the stored bytes
// as one number with byte 0 lowest, whatever the host's byte order.
TEST(Format, PartsComeFromTheStoredBytesInTheirOrder) {
  // The sign is set here on purpose of the check: 9A hex is 80 hex plus 1A hex. The fraction loses
  // that bit, while the significand has the implied 1 in the same place, so it reads 9A again. For
  // a positive real the top byte of the significand and byte 5 would differ.
  const Real6 x = real("8E 12 34 56 78 9A");
  EXPECT_EQ(x.exponent(), 0x8E);
  EXPECT_EQ(x.fraction(), 0x1A78563412u);
  EXPECT_EQ(x.significand(), 0x9A78563412u);
  EXPECT_TRUE(x.isNegative());
  // The number is 48 bits wide: the exponent byte lowest, then the fraction bytes, the sign as the
  // top bit. load and realOf must undo each other.
  EXPECT_EQ(rtl::format::load(x), 0x9A78563412'8Eu);
  EXPECT_EQ(rtl::format::realOf(0x9A78563412'8Eu), x);
  EXPECT_EQ(one.exponent(), Real6::exponentBias);

  // A flagged result: the value's six bytes, then the flag in byte 6.
  const auto overflow = static_cast<std::uint8_t>(RealFailure::overflow);
  const RealResult flagged = rtl::format::recordOf<RealResult>(0x9A78563412'8Eu, overflow);
  EXPECT_EQ(flagged.value, x);
  EXPECT_EQ(flagged.failure, RealFailure::overflow);
}

TEST(Format, ZeroIsAnyExponentByteZero) {
  EXPECT_EQ(reference::exact(zero).significand, 0u);
  // With exponent byte 0 the fraction bytes do not count. The sign bit is clear in both operands
  // here; the last row of compareCases shows that it does count in a comparison.
  EXPECT_EQ(rtl::compareReal(real("00 12 34 56 78 7F"), zero), Ordering::equal);
}

struct DecimalCase {
  const char* decimal;
  std::uint64_t numerator;
  std::uint64_t denominator;
  Real6 bytes;
  // Tells on which side of the decimal the rounding fell. Only decimals with a power of two as
  // denominator, such as 5/2, can give 0.
  int storedAgainstDecimal;  // -1 below, 0 exact, 1 above
};

const DecimalCase decimalCases[] = {
    {"0.1", 1, 10, tenth, 1},
    {"0.2", 2, 10, fifth, 1},
    {"0.3", 3, 10, threeTenths, 1},
    {"1.1", 11, 10, oneAndATenth, 1},
    {"1.21", 121, 100, oneAndTwentyOneHundredths, -1},
    {"25.7", 257, 10, twentyFiveSeven, 1},
    {"2.5", 5, 2, twoAndAHalf, 0},
    {"0.00101", 101, 100000, smallDecimal, 1},
};

class Decimals : public testing::TestWithParam<DecimalCase> {};

TEST_P(Decimals, AreHeldAsTheNearestReal) {
  const DecimalCase& c = GetParam();
  // Checks the reference against the bytes written by hand, since other tests take their expected
  // values from nearest.
  EXPECT_EQ(nearest(c.numerator, c.denominator), c.bytes);
  // The stored value against the decimal: significand * 2^power * denominator
  // against numerator, both over 2^-power.
  const reference::Exact value = reference::exact(c.bytes);
  // Cross-multiplying keeps the comparison in whole numbers. For 2.5, held as 5 * 2^37 with power
  // -38, stored is 5 * 2^37 * 2 and decimal is 5 * 2^38, which are equal. The shift needs a power
  // of zero or below, so a row must not hold a value so large that its power is positive.
  const Wide stored = Wide{value.significand} * c.denominator;
  const Wide decimal = Wide{c.numerator} << -value.power;
  EXPECT_EQ(stored < decimal ? -1 : stored == decimal ? 0 : 1, c.storedAgainstDecimal);
}

INSTANTIATE_TEST_SUITE_P(NearestReals, Decimals, testing::ValuesIn(decimalCases),
                         [](const auto& p) {
                           std::string name = p.param.decimal;
                           // A point is not allowed in a test name, so 0.00101 becomes
                           // Decimal0_00101.
                           for (char& c : name) c = c == '.' ? '_' : c;
                           return "Decimal" + name;
                         });

// ---------------------------------------------------------------------------
// The arithmetic: worked examples, one line each.
// ---------------------------------------------------------------------------

using BinaryOperation = RealResult (*)(const Real6&, const Real6&);

// A result as a table states it: the failure, and the bytes when there is none.
void expectResult(const RealResult& result, const Real6& expected, RealFailure failure) {
  EXPECT_EQ(result.failure, failure);
  // On a failure the value is not looked at. The zero in the failing rows of the tables only fills
  // the field and says nothing about the bytes returned.
  if (failure == RealFailure::none) {
    EXPECT_EQ(result.value, expected);
  }
}

struct ArithmeticCase {
  const char* name;
  BinaryOperation operation;
  Real6 x;
  Real6 y;
  Real6 expected;
  // Rows that are to succeed leave this out. A result too small to hold is such a row: it becomes
  // zero without a failure, unlike one too large.
  RealFailure failure = RealFailure::none;
};

// These are the forms that return the failure beside the value. The forms in rtl::checked halt
// instead and could not be run from a table that goes on to the next row.
constexpr BinaryOperation add = rtl::addReal;
constexpr BinaryOperation subtract = rtl::subtractReal;
constexpr BinaryOperation multiply = rtl::multiplyReal;
constexpr BinaryOperation divide = rtl::divideReal;

// At exponent A9 hex one unit of the fraction is worth 2, so an odd number falls exactly between
// two reals. Adding 3 to 2^40 + 2 gives 2^40 + 5, a tie between + 4 and + 6, and taking 3 from
// 2^40 + 6 gives 2^40 + 3, a tie between + 2 and + 4. Both go to the larger magnitude.
const Real6 twoPower40Plus2 = real("A9 01 00 00 00 00");
const Real6 twoPower40Plus4 = real("A9 02 00 00 00 00");
const Real6 twoPower40Plus6 = real("A9 03 00 00 00 00");

// Some rows sit on a border. A unit of 1 is 2^-39, so with exponents forty apart the smaller
// operand is dropped, even at 1.5 * 2^-40, and with thirty-nine apart it adds one unit. In
// ProductRoundsUpFromExponentZero the exponents add up to 64 + 65 - 129 = 0, which would be zero,
// but the significands multiply to 2 - 2^-77, which rounds up to 2 and carries the exponent to 1.
// The test for underflow must therefore come after the rounding.
const ArithmeticCase arithmeticCases[] = {
    {"TenthPlusFifthIsThreeTenths", add, tenth, fifth, threeTenths},
    {"ThreeTimesTenthIsThreeTenths", multiply, three, tenth, threeTenths},
    {"TenthTimesThreeIsThreeTenths", multiply, tenth, three, threeTenths},
    {"ElevenTenthsSquaredFullWay", multiply, oneAndATenth, oneAndATenth, real("81 15 AE 47 E1 1A")},
    {"TwoFiftySevenTimesTenthShortWay", multiply, real("89 00 00 00 80 00"), tenth,
     real("85 99 99 99 99 4D")},
    {"TenthTimesTwoFiftySevenShortWay", multiply, tenth, real("89 00 00 00 80 00"),
     real("85 99 99 99 99 4D")},
    // The short way two units low: 40959 is short, and W is doubled.
    {"ShortWayTwoUnitsLow", multiply, real("90 00 00 00 FF 1F"), tenth, real("8C 65 66 66 FE 7F")},
    {"OneThird", divide, one, three, real("7F AB AA AA AA 2A")},
    {"OneThirdTimesThreeIsOne", multiply, real("7F AB AA AA AA 2A"), three, one},
    {"TenMinusSmallDecimalKeepsEightBits", subtract, ten, smallDecimal, real("84 31 F0 DC FB 1F")},
    {"TieInTheSumGoesAwayFromZero", add, twoPower40Plus2, three, twoPower40Plus6},
    {"TieInTheDifferenceGoesAwayFromZero", subtract, twoPower40Plus6, three, twoPower40Plus4},
    {"DifferenceFortyDropsHalfAUnit", add, one, real("59 00 00 00 00 00"), one},
    {"DifferenceFortyDropsMoreThanHalf", add, one, real("59 00 00 00 00 40"), one},
    {"DifferenceFortyOnTheLeft", add, real("59 00 00 00 00 00"), one, one},
    {"DifferenceThirtyNineCounts", add, one, real("5A 00 00 00 00 00"), real("81 01 00 00 00 00")},
    {"ZeroTimesMinusFive", multiply, zero, negated(five), zero},
    {"ZeroOverMinusFive", divide, zero, negated(five), zero},
    {"MinusFiveTimesZero", multiply, negated(five), zero, zero},
    {"ZeroPlusKeepsAllBytes", add, zero, negated(tenth), negated(tenth)},
    {"PlusZeroKeepsAllBytes", add, negated(tenth), zero, negated(tenth)},
    {"PlusOddZeroKeepsAllBytes", add, tenth, real("00 11 22 33 44 D5"), tenth},
    {"OddZeroPlusGivesTheOtherBytes", add, real("00 11 22 33 44 55"), tenth, tenth},
    // Of two zeros the sum is the first, all its bytes: y is tested first.
    {"ZeroPlusOddZeroIsTheFirstZero", add, zero, real("00 80 00 7D CD CC"), zero},
    {"OddZeroPlusZeroKeepsAllBytes", add, real("00 80 00 7D CD CC"), zero,
     real("00 80 00 7D CD CC")},
    {"MinusZeroKeepsAllBytes", subtract, tenth, zero, tenth},
    {"ZeroMinusNegates", subtract, zero, five, negated(five)},
    {"SelfMinusSelfIsZero", subtract, negated(tenth), negated(tenth), zero},
    {"LargestPlusLargestOverflows", add, largest, largest, zero, RealFailure::overflow},
    {"LargestTimesTwoOverflows", multiply, largest, two, zero, RealFailure::overflow},
    {"TenToTheTwentySquaredOverflows", multiply, tenToTheTwenty, tenToTheTwenty, zero,
     RealFailure::overflow},
    {"LargestOverHalfOverflows", divide, largest, half, zero, RealFailure::overflow},
    {"MinusLargestMinusLargestOverflows", subtract, negated(largest), largest, zero,
     RealFailure::overflow},
    {"LargestTimesOne", multiply, largest, one, largest},
    {"SmallestTimesHalfIsZero", multiply, smallest, half, zero},
    {"SmallestOverTwoIsZero", divide, smallest, two, zero},
    {"ProductRoundsUpFromExponentZero", multiply, real("40 01 00 00 00 00"),
     real("41 FE FF FF FF 7F"), smallest},
    {"DivisionByZero", divide, one, zero, zero, RealFailure::zeroDivisor},
    {"ZeroOverZero", divide, zero, zero, zero, RealFailure::zeroDivisor},
    {"DivisionByOddZero", divide, one, real("00 FF FF FF FF FF"), zero, RealFailure::zeroDivisor},
};

class Arithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, GivesTheseSixBytes) {
  const ArithmeticCase& c = GetParam();
  expectResult(c.operation(c.x, c.y), c.expected, c.failure);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, Arithmetic, testing::ValuesIn(arithmeticCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The exact sum of the stored values ends three quarters of a unit above a real, and rounding up
// lands on the stored 0.3.
TEST(Arithmetic, TenthPlusFifthEqualsThreeTenths) {
  EXPECT_EQ(rtl::compareReal(rtl::addReal(tenth, fifth).value, threeTenths), Ordering::equal);
}

TEST(Arithmetic, ThreeTenthsMinusTenthMinusFifthIsNotZero) {
  // The exact difference lies halfway between two reals: it is the stored 0.2 plus half a unit.
  // The tie goes away from zero, one whole unit above the stored 0.2.
  const Real6 difference = rtl::subtractReal(threeTenths, tenth).value;
  // What is left is that one unit of 0.2. Its exponent byte is 7E hex, or 126, so the unit is
  // 2^(126 - 129 - 39) = 2^-42, with exponent byte 57 hex.
  EXPECT_EQ(rtl::subtractReal(difference, fifth).value, real("57 00 00 00 00 00"));  // 2^-42
}

TEST(Arithmetic, ElevenTenthsSquaredIsAboveTheStoredDecimal) {
  // The two roundings pull apart: 1.1 is stored above its decimal, so its square is too high,
  // while 1.21 is stored below its decimal.
  const Real6 square = rtl::multiplyReal(oneAndATenth, oneAndATenth).value;
  EXPECT_EQ(rtl::compareReal(square, oneAndTwentyOneHundredths), Ordering::greater);
  // One unit: the exact product is rounded, and the decimal lies below it.
  EXPECT_EQ(square, reference::exactlyRoundedProduct(oneAndATenth, oneAndATenth).value);
}

TEST(Arithmetic, TwoFiftySevenTimesTenthIsBelowTheStoredDecimal) {
  const Real6 product = rtl::multiplyReal(real("89 00 00 00 80 00"), tenth).value;
  EXPECT_EQ(rtl::compareReal(product, twentyFiveSeven), Ordering::less);
}

// Only the reference is run here. What the library returns for the same operands stands in
// arithmeticCases, so the two places must agree on the operands for the stated distances to hold.
TEST(Arithmetic, RuleDepartsFromTheExactlyRoundedResult) {
  // The short way one unit below the exactly rounded product, which is
  // the stored 25.7 itself: both low bytes (128 and 205) are non-zero.
  EXPECT_EQ(reference::exactlyRoundedProduct(real("89 00 00 00 80 00"), tenth).value,
            twentyFiveSeven);
  // The short way, two units below the exactly rounded product.
  EXPECT_EQ(reference::exactlyRoundedProduct(real("90 00 00 00 FF 1F"), tenth).value,
            real("8C 67 66 66 FE 7F"));
  // The truncated smaller operand, one unit above the exactly rounded difference.
  EXPECT_EQ(reference::exactlyRoundedSum(ten, negated(smallDecimal)).value,
            real("84 30 F0 DC FB 1F"));
}

TEST(Arithmetic, TenToTheMinusTwentySquaredIsZero) {
  const Real6 tiny = nearest(1, powerOfTen(20));
  // The product, about 10^-40, is below the smallest real, 2^-128 or about 2.9 * 10^-39. Underflow
  // gives zero and reports no failure.
  expectResult(rtl::multiplyReal(tiny, tiny), zero, RealFailure::none);
}

// ---------------------------------------------------------------------------
// Comparison.
// ---------------------------------------------------------------------------

struct CompareCase {
  const char* name;
  Real6 x;
  Real6 y;
  Ordering expected;
};

// The rows fix the order of the tests: sign first, then exponent, then the fraction from byte 5
// down to byte 1, with the outcome reversed when both are negative. Zeros with different fraction
// bytes are equal, but the sign is looked at before that, so a zero with its sign bit set is less
// than one without.
const CompareCase compareCases[] = {
    {"MinusOneBelowZero", negated(one), zero, Ordering::less},
    {"ZeroAboveMinusOne", zero, negated(one), Ordering::greater},
    {"ZeroEqualsZero", zero, zero, Ordering::equal},
    {"ZerosWithOtherBytesAreEqual", real("00 12 34 56 78 00"), real("00 9A BC DE F0 7F"),
     Ordering::equal},
    {"MinusTwoBelowMinusOne", negated(two), negated(one), Ordering::less},
    {"MinusOneAboveMinusTwo", negated(one), negated(two), Ordering::greater},
    {"OneBelowTwo", one, two, Ordering::less},
    {"ExponentDecidesFirst", real("82 00 00 00 00 00"), real("81 FF FF FF FF 7F"),
     Ordering::greater},
    {"HighFractionByteFirst", real("81 FF 00 00 00 01"), real("81 00 00 00 00 02"), Ordering::less},
    {"LowFractionByteLast", real("81 02 00 00 00 01"), real("81 01 00 00 00 01"),
     Ordering::greater},
    {"NegativeFractionsReverse", real("81 02 00 00 00 81"), real("81 01 00 00 00 81"),
     Ordering::less},
    {"SameBytesEqual", tenth, tenth, Ordering::equal},
    {"SmallestAboveZero", smallest, zero, Ordering::greater},
    {"SignBitDecidesForZeros", real("00 00 00 00 00 80"), zero, Ordering::less},
};

class Compare : public testing::TestWithParam<CompareCase> {};

TEST_P(Compare, GivesTheOrder) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(rtl::compareReal(c.x, c.y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pairs, Compare, testing::ValuesIn(compareCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Integers.
// ---------------------------------------------------------------------------

struct IntegerCase {
  std::int32_t integer;
  Real6 expected;
};

// No row needs rounding, as a 32-bit integer fits in the forty bits of the significand. The lowest
// integer is written as a difference because the literal 2147483648 does not fit a 32-bit int
// before the minus is applied.
const IntegerCase integerCases[] = {
    {0, zero},
    {1, one},
    {-1, negated(one)},
    {2, two},
    {3, three},
    {10, ten},
    {100000, real("91 00 00 00 50 43")},
    {-2147483647 - 1, real("A0 00 00 00 00 80")},
    {2147483647, real("9F 00 FE FF FF 7F")},
};

class IntegerToReal : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerToReal, IsExact) {
  EXPECT_EQ(rtl::integerToReal(GetParam().integer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Integers, IntegerToReal, testing::ValuesIn(integerCases),
                         [](const auto& p) {
                           const std::int32_t i = p.param.integer;
                           // Widened to 64 bits before the minus, since the lowest 32-bit integer
                           // has no positive counterpart in its own type.
                           return (i < 0 ? "Minus" : "") +
                                  std::to_string(i < 0 ? -std::int64_t{i} : std::int64_t{i});
                         });

struct CutCase {
  const char* name;
  Real6 x;
  rtl::IntegerResult truncated;
  rtl::IntegerResult rounded;
};

// The 0 is only a filler; the test does not compare the value when a failure is expected.
constexpr rtl::IntegerResult outOfRange{0, RealFailure::outOfRange};
constexpr rtl::IntegerResult integer(std::int32_t value) { return {value, RealFailure::none}; }

// 2^32 - 1 takes 32 bits, so this value is held exactly. It separates the two operations:
// truncated it is 2147483647, while rounded it becomes 2^31 and is out of range.
const Real6 justBelowTwoPower31 = nearest((Wide{1} << 32) - 1, 2);  // 2^31 - 0.5

const CutCase cutCases[] = {
    {"TwoAndAHalf", twoAndAHalf, integer(2), integer(3)},
    {"MinusTwoAndAHalf", negated(twoAndAHalf), integer(-2), integer(-3)},
    {"FortyNineHundredths", nearest(49, 100), integer(0), integer(0)},
    {"Half", half, integer(0), integer(1)},
    {"MinusHalf", negated(half), integer(0), integer(-1)},
    {"Zero", zero, integer(0), integer(0)},
    {"SmallestPositive", smallest, integer(0), integer(0)},
    {"TwoPower31MinusHalf", justBelowTwoPower31, integer(2147483647), outOfRange},
    {"MinusTwoPower31PlusHalf", negated(justBelowTwoPower31), integer(-2147483647), outOfRange},
    {"MinusTwoPower31", real("A0 00 00 00 00 80"), outOfRange, outOfRange},
    {"TwoPower31", real("A0 00 00 00 00 00"), outOfRange, outOfRange},
    {"Largest", largest, outOfRange, outOfRange},
    {"AlmostHalf", real("7F FF FF FF FF 7F"), integer(0), integer(0)},
};

class TruncateAndRound : public testing::TestWithParam<CutCase> {};

TEST_P(TruncateAndRound, GiveTheseIntegers) {
  const CutCase& c = GetParam();
  const rtl::IntegerResult truncated = rtl::truncateReal(c.x);
  const rtl::IntegerResult rounded = rtl::roundReal(c.x);
  EXPECT_EQ(truncated.failure, c.truncated.failure);
  EXPECT_EQ(rounded.failure, c.rounded.failure);
  // Each operation is judged by its own expected failure, as a row can succeed truncated and fail
  // rounded.
  if (c.truncated.failure == RealFailure::none) {
    EXPECT_EQ(truncated.value, c.truncated.value);
  }
  if (c.rounded.failure == RealFailure::none) {
    EXPECT_EQ(rounded.value, c.rounded.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, TruncateAndRound, testing::ValuesIn(cutCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Multiplication by ten and scaling by powers of ten.
// ---------------------------------------------------------------------------

struct TenfoldCase {
  const char* name;
  Real6 x;
  Real6 expected;
  RealFailure failure = RealFailure::none;
};

// The result is the magnitude, so the sign is lost: -0.1 gives 1. A zero comes back with all its
// bytes. In RoundsTheQuarterUnitAway one unit of 1 times ten is 10 * 2^-39, which is 1.25 units at
// the exponent of ten, and the quarter is dropped.
const TenfoldCase tenfoldCases[] = {
    {"TenthGivesOne", tenth, one},
    {"MinusTenthGivesOne", negated(tenth), one},
    {"OneGivesTen", one, ten},
    {"ZeroUnchanged", zero, zero},
    {"OddZeroUnchanged", real("00 01 02 03 04 05"), real("00 01 02 03 04 05")},
    {"CarryIntoTheNextExponent", real("81 00 00 00 00 60"), real("85 00 00 00 00 0C")},  // 17.5
    {"RoundsTheQuarterUnitAway", real("81 01 00 00 00 00"), real("84 01 00 00 00 20")},
    {"LargestOverflows", largest, zero, RealFailure::overflow},
};

class MultiplyByTen : public testing::TestWithParam<TenfoldCase> {};

TEST_P(MultiplyByTen, GivesTenTimesTheMagnitude) {
  const TenfoldCase& c = GetParam();
  expectResult(rtl::multiplyByTen(c.x), c.expected, c.failure);
}

INSTANTIATE_TEST_SUITE_P(Values, MultiplyByTen, testing::ValuesIn(tenfoldCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The scalings by 10^(4k) multiply by the nearest six-byte real to that
// power, which holds the first five exactly; the other powers are formed
// from these by steps of ten (tested with the reader).
TEST(ScalingPowers, EveryFourthIsTheNearestAndTheFirstFiveAreExact) {
  // Covers 10^0 to 10^36. Scaling 1 makes the stored power itself visible. 10^16 is held exactly,
  // but 10^20 needs the 47 bits of 5^20 and can only be the nearest.
  for (int k = 0; k < 10; ++k) {
    const Wide power = powerOfTen(4 * k);
    const Real6 scaled = rtl::scaleByPowerOfTen(one, static_cast<std::int16_t>(4 * k)).value;
    EXPECT_EQ(scaled, nearest(power)) << "10^" << 4 * k;
    EXPECT_EQ(holdsExactly(scaled, power), k < 5) << "10^" << 4 * k;
  }
}

struct ScaleCase {
  const char* name;
  Real6 x;
  std::int16_t n;
  Real6 expected;
  RealFailure failure = RealFailure::none;
};

// The power must lie from -38 to 38, and this is tested before the value, so even zero fails at
// 39. Within the range, a result too large is an overflow: 2 * 10^38 is above the largest real,
// about 1.7 * 10^38. Unlike multiplyByTen, scaling keeps the sign.
const ScaleCase scaleCases[] = {
    {"OneByTenToThe38", one, 38, real("FF B5 50 99 76 16")},
    {"TwoByTenToThe38Overflows", two, 38, zero, RealFailure::overflow},
    {"OneByTenToThe39Fails", one, 39, zero, RealFailure::outOfRange},
    {"OneByTenToTheMinus39Fails", one, -39, zero, RealFailure::outOfRange},
    {"ZeroByTenToThe39FailsToo", zero, 39, zero, RealFailure::outOfRange},
    {"OneByTenToTheMinus38", one, -38, real("02 54 ED DC C7 59")},
    {"OneByTenToThe22", one, 22, real("CA 6E 32 78 86 07")},
    {"OneByTenToThe30", one, 30, real("E4 05 CD C9 F2 49")},
    {"OneByTenToThe35", one, 35, real("F5 3B 96 0B 13 1A")},
    {"TwoAndAHalfByTenToTheTen", twoAndAHalf, 10, nearest(25000000000)},
    {"MinusTenByTenToTheMinusOne", negated(ten), -1, negated(one)},
    {"ZeroByTenToThe38", zero, 38, zero},
    {"SmallestByTenToTheMinusOneIsZero", smallest, -1, zero},
    {"LargestByTenToTheZero", largest, 0, largest},
};

class ScaleByPowerOfTen : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleByPowerOfTen, GivesTheseSixBytes) {
  const ScaleCase& c = GetParam();
  expectResult(rtl::scaleByPowerOfTen(c.x, c.n), c.expected, c.failure);
}

INSTANTIATE_TEST_SUITE_P(Values, ScaleByPowerOfTen, testing::ValuesIn(scaleCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ScaleByPowerOfTen, PowersAreExactToSeventeenAndNearestToThirtyEightSaveThree) {
  // 1 is a short factor with a clear low byte: 1 * p is p itself.
  for (int n = 0; n <= 38; ++n) {
    const Real6 power = rtl::scaleByPowerOfTen(one, static_cast<std::int16_t>(n)).value;
    const Real6 nearestPower = nearest(powerOfTen(n));
    // These three powers come out one unit from the nearest real, 10^22 below it and the other two
    // above. They are part of the expected behaviour, so a more exact scaling would fail here.
    if (n == 22 || n == 30 || n == 35) {
      EXPECT_NE(power, nearestPower) << "10^" << n;
      // Two neighbouring reals with the same exponent differ by one unit, a power of two whose
      // exponent byte is 39 lower than theirs. Reading byte 0 alone leaves the sign out, so one
      // check serves for both directions.
      EXPECT_EQ(rtl::subtractReal(power, nearestPower).value.bytes[0] + 39, nearestPower.bytes[0])
          << "one unit away, 10^" << n;
    } else {
      EXPECT_EQ(power, nearestPower) << "10^" << n;
    }
    // 10^n is 5^n * 2^n, so only 5^n takes up significand bits. 5^17 is still below 2^40 and 5^18
    // is above it.
    EXPECT_EQ(holdsExactly(power, powerOfTen(n)), n <= 17) << "10^" << n;
  }
}

TEST(ScaleByPowerOfTen, NearestValuesOfTheThreeOddPowers) {
  // Against the bytes in scaleCases only the lowest fraction byte differs: 6F here and 6E there.
  EXPECT_EQ(nearest(powerOfTen(22)), real("CA 6F 32 78 86 07"));
  EXPECT_EQ(nearest(powerOfTen(30)), real("E4 04 CD C9 F2 49"));
  EXPECT_EQ(nearest(powerOfTen(35)), real("F5 3A 96 0B 13 1A"));
}

// ---------------------------------------------------------------------------
// The checked forms: a program's call that fails ends the run with the
// report and the error number, at the line of the call.
// ---------------------------------------------------------------------------

using HaltCase = rtl_testing::HaltingCall;

// Each call stands on the line recorded beside it, which the formatter
// must leave as it is.
// clang-format off
const HaltCase haltCases[] = {
    {"AddOverflow", [] { rtl::checked::addReal(largest, largest); }, 205, __LINE__},
    {"SubtractOverflow", [] { rtl::checked::subtractReal(negated(largest), largest); }, 205, __LINE__},
    {"MultiplyOverflow", [] { rtl::checked::multiplyReal(largest, two); }, 205, __LINE__},
    {"DivideOverflow", [] { rtl::checked::divideReal(largest, half); }, 205, __LINE__},
    {"DivideByZero", [] { rtl::checked::divideReal(one, zero); }, 200, __LINE__},
    {"ZeroOverZero", [] { rtl::checked::divideReal(zero, zero); }, 200, __LINE__},
    {"TruncateOutOfRange", [] { rtl::checked::truncateReal(real("A0 00 00 00 00 80")); }, 207, __LINE__},
    {"RoundOutOfRange", [] { rtl::checked::roundReal(justBelowTwoPower31); }, 207, __LINE__},
};
// clang-format on

class CheckedForms : public testing::TestWithParam<HaltCase> {};

TEST_P(CheckedForms, HaltWithTheReportAtTheCall) {
  const HaltCase& c = GetParam();
  // The call has to end in a halt; the output and the exit code are taken from that run.
  const auto halted = rtl_testing::runToHalt(c.call);
  // The whole output is compared, so anything printed besides the report fails the test. The line
  // in the report must be that of the table row, which is why call and __LINE__ share a line.
  EXPECT_EQ(halted.standardOutput,
            rtl_testing::haltReport(c.errorNumber, 0x0000, static_cast<unsigned>(c.line)));
  EXPECT_EQ(halted.exitCode, c.errorNumber);
}

INSTANTIATE_TEST_SUITE_P(Failures, CheckedForms, testing::ValuesIn(haltCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CheckedForms, GiveTheValueWhenNothingFails) {
  // Without a failure the checked forms return the plain value, with no record around it.
  EXPECT_EQ(rtl::checked::addReal(tenth, fifth), threeTenths);
  EXPECT_EQ(rtl::checked::subtractReal(threeTenths, threeTenths), zero);
  // Underflow is not a failure here either: the call returns zero and the run goes on.
  EXPECT_EQ(rtl::checked::multiplyReal(smallest, half), zero);
  EXPECT_EQ(rtl::checked::divideReal(one, three), real("7F AB AA AA AA 2A"));
  EXPECT_EQ(rtl::checked::truncateReal(negated(twoAndAHalf)), -2);
  EXPECT_EQ(rtl::checked::roundReal(negated(twoAndAHalf)), -3);
}

}  // namespace
