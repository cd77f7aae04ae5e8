// The six-byte reals against an exact model, over a million operand pairs
// per operation from a fixed seed: half of them uniform over all six-byte
// patterns, half from the hard places (the exponent bytes at the ends of
// the range and around 1.0, significands of all ones, all zeros or one bit,
// short factors, exponent differences around 8 and 40, exponents whose sum
// or difference lands at the ends of the range, near cancellation).
#include "rtl/real6.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <utility>

#include "real6_reference.h"

namespace {

namespace reference = real6_reference;
using rtl::Ordering;
using rtl::Real6;
using rtl::RealFailure;
using rtl::RealResult;

constexpr int operandCount = 1 << 20;
constexpr std::uint64_t seed = 0x5EED0006;
constexpr int reportedMismatches = 10;

constexpr std::uint64_t fractionMask = (std::uint64_t{1} << 39) - 1;

Real6 fromParts(bool negative, int exponent, std::uint64_t fraction) {
  Real6 x;
  x.bytes[0] = static_cast<std::uint8_t>(exponent);
  for (std::size_t i = 1; i <= 5; ++i) {
    x.bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
  }
  x.bytes[5] = static_cast<std::uint8_t>((x.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return x;
}

std::uint64_t fractionOf(const Real6& x) {
  std::uint64_t fraction = 0;
  for (std::size_t i = 5; i >= 1; --i) fraction = fraction << 8 | x.bytes[i];
  return fraction & fractionMask;
}

// Operands from a fixed seed. Only the raw 64-bit outputs of the engine are
// used, which the language fixes; the distributions of the library are not.
class Operands {
 public:
  explicit Operands(std::uint64_t streamSeed) : random_(streamSeed) {}

  std::uint64_t bits(int count) { return random_() >> (64 - count); }
  std::uint64_t below(std::uint64_t limit) { return random_() % limit; }
  std::size_t index(std::size_t size) { return static_cast<std::size_t>(below(size)); }
  bool coin() { return bits(1) != 0; }

  // Any six bytes; about one in 256 is a zero with arbitrary other bytes.
  Real6 uniform() {
    const std::uint64_t pattern = bits(48);
    Real6 x;
    for (std::size_t i = 0; i < 6; ++i) x.bytes[i] = static_cast<std::uint8_t>(pattern >> (8 * i));
    return x;
  }

  int hardExponent() {
    static constexpr std::array<int, 9> exponents = {1, 2, 127, 128, 129, 130, 131, 254, 255};
    if (below(32) == 0) return 0;
    if (coin()) return exponents[index(exponents.size())];
    return 1 + static_cast<int>(below(255));
  }

  std::uint64_t hardFraction() {
    switch (below(9)) {
      case 0: return fractionMask;                   // all ones
      case 1: return 0;                              // all zeros
      case 2: return std::uint64_t{1} << below(39);  // one bit
      case 3: return bits(15) << 24;                 // short: 16 significant bits
      case 4: return bits(7) << 32;                  // short: 8 significant bits
      case 5: return fractionMask - bits(static_cast<int>(1 + below(12)));  // just below all ones
      case 6: return (std::uint64_t{1} << below(40)) - 1;                   // a run of low ones
      case 7: return bits(15) << 24 | bits(8);                              // nearly short
      default: return bits(39);
    }
  }

  Real6 hard() { return fromParts(coin(), hardExponent(), hardFraction()); }

  // A second operand to go with x, near the places where the rules turn.
  Real6 partner(const Real6& x) {
    const int ex = x.bytes[0];
    switch (below(5)) {
      case 0: return hard();
      case 1: {  // exponent bytes 0, 1, 8, 9, 39, 40 or 41 apart
        static constexpr std::array<int, 7> differences = {0, 1, 8, 9, 39, 40, 41};
        const int d = differences[index(differences.size())];
        const int e = coin() ? ex + d : ex - d;
        return fromParts(coin(), e >= 1 && e <= 255 ? e : ex, hardFraction());
      }
      case 2: {  // a product or quotient at the ends of the exponent range
        static constexpr std::array<int, 4> bases = {128, 384, 129, -127};
        const int base = bases[index(bases.size())];
        const int e =
            (base == 129 || base == -127 ? ex + base : base - ex) + static_cast<int>(below(5)) - 2;
        return fromParts(coin(), e >= 1 && e <= 255 ? e : ex, hardFraction());
      }
      case 3: {  // the same value with its low bits changed, either sign
        Real6 y = fromParts(coin(), ex, fractionOf(x) ^ bits(static_cast<int>(1 + below(40))));
        if (ex == 0) y.bytes[0] = 1;
        return y;
      }
      default: return uniform();
    }
  }

  // Half uniform pairs, half hard ones in either order.
  std::pair<Real6, Real6> pair(int index) {
    if (index % 2 == 0) return {uniform(), uniform()};
    const Real6 x = hard();
    const Real6 y = partner(x);
    return coin() ? std::pair{x, y} : std::pair{y, x};
  }

  Real6 single(int index) { return index % 2 == 0 ? uniform() : hard(); }

 private:
  std::mt19937_64 random_;
};

bool sameResult(const RealResult& a, const RealResult& b) {
  if (a.failure != b.failure) return false;
  return a.failure != RealFailure::none || a.value == b.value;
}

std::string show(const Real6& x) { return testing::PrintToString(x); }

std::string show(const RealResult& r) {
  if (r.failure != RealFailure::none) return testing::PrintToString(r.failure);
  return show(r.value);
}

// Counts and reports the first few mismatches of one operation.
class Mismatches {
 public:
  // what() describes the case; it is only called for a mismatch.
  template <typename Describe>
  void check(bool same, const Describe& what) {
    if (same) return;
    if (++count_ <= reportedMismatches) ADD_FAILURE() << what();
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

using BinaryOperation = RealResult (*)(const Real6&, const Real6&);

std::string describe(const char* name, const Real6& x, const Real6& y, const RealResult& got,
                     const RealResult& expected) {
  return std::string(name) + " " + show(x) + ", " + show(y) + ": got " + show(got) + ", expected " +
         show(expected);
}

// value - against in units of the smaller last place of the two, for
// non-zero reals of the same sign no more than a few exponent bytes apart.
std::int64_t unitsApart(const Real6& value, const Real6& against) {
  const reference::Exact a = reference::exact(value);
  const reference::Exact b = reference::exact(against);
  const int low = a.power < b.power ? a.power : b.power;
  const auto scaled = [low](const reference::Exact& v) {
    return static_cast<std::int64_t>(v.significand << (v.power - low));
  };
  return scaled(a) - scaled(b);
}

// Runs an operation against its model over the operand pairs of one seed;
// more(x, y, result, mismatches) adds the checks of the operation itself.
template <typename More>
void checkAgainstModel(std::uint64_t streamSeed, const char* name, BinaryOperation operation,
                       BinaryOperation model, const More& more) {
  Operands operands(streamSeed);
  Mismatches mismatches;
  for (int i = 0; i < operandCount; ++i) {
    Real6 x, y;  // named variables, which the checks' lambdas can capture
    std::tie(x, y) = operands.pair(i);
    const RealResult result = operation(x, y);
    const RealResult expected = model(x, y);
    mismatches.check(sameResult(result, expected),
                     [&] { return describe(name, x, y, result, expected); });
    more(x, y, result, mismatches);
  }
  EXPECT_EQ(mismatches.count(), 0) << name;
}

TEST(AddProperties, MatchesTheExactModelAndCommutes) {
  int droppedBitsDecided = 0;  // the truncated smaller operand changed the result
  checkAgainstModel(seed, "add", rtl::addReal, reference::add,
                    [&](const Real6& x, const Real6& y, const RealResult& sum, Mismatches& m) {
                      // Two zeros are the one exception: the result is x, whatever y holds.
                      const RealResult swapped = rtl::addReal(y, x);
                      m.check(sameResult(swapped, sum) || (x.bytes[0] == 0 && y.bytes[0] == 0),
                              [&] { return describe("add swapped", y, x, swapped, sum); });
                      if (x.bytes[0] != 0 && y.bytes[0] != 0 &&
                          std::abs(x.bytes[0] - y.bytes[0]) < 40 &&
                          !sameResult(sum, reference::exactlyRoundedSum(x, y))) {
                        ++droppedBitsDecided;
                      }
                    });
  EXPECT_GT(droppedBitsDecided, 0) << "the sample never met the truncated operand";
}

TEST(SubtractProperties, MatchesTheExactModelAndCancelsExactly) {
  checkAgainstModel(seed + 1, "subtract", rtl::subtractReal, reference::subtract,
                    [](const Real6& x, const Real6& y, const RealResult& difference,
                       Mismatches& m) {
                      // The same six bytes as the sum with y's sign bit inverted.
                      const RealResult sum = rtl::addReal(x, reference::negated(y));
                      m.check(sameResult(difference, sum), [&] {
                        return describe("subtract against add", x, y, difference, sum);
                      });
                      if (x.bytes[0] == 0) return;
                      const RealResult self = rtl::subtractReal(x, x);
                      m.check(self.failure == RealFailure::none && self.value == Real6{},
                              [&] { return describe("subtract self", x, x, self, {}); });
                    });
}

TEST(MultiplyProperties, MatchesTheExactModelAndCommutes) {
  int shortWayLow = 0;     // the short way one unit below the exactly rounded product
  int shortWayTwoLow = 0;  // two units below
  checkAgainstModel(
      seed + 2, "multiply", rtl::multiplyReal, reference::multiply,
      [&](const Real6& x, const Real6& y, const RealResult& product, Mismatches& m) {
        const RealResult swapped = rtl::multiplyReal(y, x);
        m.check(sameResult(swapped, product),
                [&] { return describe("multiply swapped", y, x, swapped, product); });
        const RealResult exactlyRounded = reference::exactlyRoundedProduct(x, y);
        if (product.failure != RealFailure::none || exactlyRounded.failure != RealFailure::none ||
            product.value.bytes[0] == 0 || exactlyRounded.value.bytes[0] == 0) {
          return;
        }
        // In magnitude: never above the exactly rounded product, at most two units below.
        const bool near = std::abs(product.value.bytes[0] - exactlyRounded.value.bytes[0]) <= 1;
        const std::int64_t below = near ? -unitsApart(product.value, exactlyRounded.value) : -1;
        m.check(below >= 0 && below <= 2, [&] {
          return describe("multiply against the exactly rounded", x, y, product, exactlyRounded);
        });
        if (below == 1) ++shortWayLow;
        if (below == 2) ++shortWayTwoLow;
      });
  EXPECT_GT(shortWayLow, 0) << "the sample never met the short way's shortfall";
  EXPECT_GT(shortWayTwoLow, 0) << "the sample never met the short way's doubled shortfall";
}

TEST(DivideProperties, MatchesTheExactlyRoundedQuotient) {
  checkAgainstModel(seed + 3, "divide", rtl::divideReal, reference::divide,
                    [](const Real6&, const Real6&, const RealResult&, Mismatches&) {});
}

TEST(CompareProperties, MatchesTheNumericalOrder) {
  Operands operands(seed + 4);
  Mismatches mismatches;
  const auto reversed = [](Ordering order) {
    return order == Ordering::less      ? Ordering::greater
           : order == Ordering::greater ? Ordering::less
                                        : Ordering::equal;
  };
  for (int i = 0; i < operandCount; ++i) {
    Real6 x, y;  // named variables, which the checks' lambdas can capture
    std::tie(x, y) = operands.pair(i);
    const Ordering order = rtl::compareReal(x, y);
    const Ordering expected = reference::compare(x, y);
    const auto what = [&] {
      return "compare " + show(x) + ", " + show(y) + ": got " + testing::PrintToString(order) +
             ", expected " + testing::PrintToString(expected);
    };
    mismatches.check(order == expected, what);
    mismatches.check(rtl::compareReal(y, x) == reversed(order), what);
    // Two non-zero values are equal exactly when their bytes are.
    if (x.bytes[0] != 0 && y.bytes[0] != 0) {
      mismatches.check((order == Ordering::equal) == (x == y), what);
    }
  }
  EXPECT_EQ(mismatches.count(), 0);
}

TEST(MultiplyByTenProperties, MatchesTheExactlyRoundedTenfoldMagnitude) {
  Operands operands(seed + 5);
  Mismatches mismatches;
  for (int i = 0; i < operandCount; ++i) {
    const Real6 x = operands.single(i);
    const RealResult tenfold = rtl::multiplyByTen(x);
    const RealResult expected = reference::multiplyByTen(x);
    mismatches.check(sameResult(tenfold, expected), [&] {
      return "multiplyByTen " + show(x) + ": got " + show(tenfold) + ", expected " + show(expected);
    });
  }
  EXPECT_EQ(mismatches.count(), 0);
}

TEST(IntegerProperties, IntegerToRealIsExact) {
  Operands operands(seed + 6);
  Mismatches mismatches;
  for (int i = 0; i < operandCount; ++i) {
    // Uniform over 32 bits, or a few bits wide, or a power of two and its neighbours.
    std::uint64_t pattern = operands.bits(32);
    if (i % 3 == 1) pattern >>= operands.below(32);
    if (i % 3 == 2) pattern = (std::uint64_t{1} << operands.below(32)) + operands.below(3) - 1;
    const auto integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    const Real6 real = rtl::integerToReal(integer);
    const Real6 expected = reference::integerToReal(integer);
    mismatches.check(real == expected, [&] {
      return "integerToReal " + std::to_string(integer) + ": got " + show(real) + ", expected " +
             show(expected);
    });
    // And back again.
    const rtl::IntegerResult back = rtl::truncateReal(real);
    const bool fits = integer != INT32_MIN;
    mismatches.check(fits ? back.failure == RealFailure::none && back.value == integer
                          : back.failure == RealFailure::outOfRange,
                     [&] { return "truncateReal of " + std::to_string(integer); });
  }
  EXPECT_EQ(mismatches.count(), 0);
}

TEST(IntegerProperties, TruncateAndRoundMatchTheExactValue) {
  Operands operands(seed + 7);
  Mismatches mismatches;
  const auto same = [](const rtl::IntegerResult& a, const rtl::IntegerResult& b) {
    return a.failure == b.failure && (a.failure != RealFailure::none || a.value == b.value);
  };
  for (int i = 0; i < operandCount; ++i) {
    // Mostly exponents from just below 0.5 to just above 2^31.
    Real6 x = operands.single(i);
    if (i % 4 != 0) x.bytes[0] = static_cast<std::uint8_t>(126 + operands.below(36));
    for (const bool rounded : {false, true}) {
      const rtl::IntegerResult result = rounded ? rtl::roundReal(x) : rtl::truncateReal(x);
      const rtl::IntegerResult expected = reference::toInteger(x, rounded);
      mismatches.check(same(result, expected), [&] {
        return std::string(rounded ? "roundReal " : "truncateReal ") + show(x) + ": got " +
               std::to_string(result.value) + " " + testing::PrintToString(result.failure) +
               ", expected " + std::to_string(expected.value) + " " +
               testing::PrintToString(expected.failure);
      });
    }
  }
  EXPECT_EQ(mismatches.count(), 0);
}

}  // namespace
