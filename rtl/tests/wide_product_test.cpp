// Products beyond 64 bits formed from 64-bit words: the library's upper
// product of two significands against the exact 128-bit product, and the
// tests' own two-word integer, which stands in for the compiler's 128-bit
// one where that is missing, against that integer where it is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "real6_reference.h"
#include "rtl/significand_product.h"
#include "unsigned128.h"

namespace {

using real6_reference::Wide;
using rtl_testing::Unsigned128;

constexpr std::uint64_t seed = 0x5EED0128;
constexpr int randomPairs = 1 << 20;

constexpr std::uint64_t bit(int place) { return std::uint64_t{1} << place; }

// Significands at the places where the split at bit 24 could go wrong:
// either half all zeros or all ones, single bits beside the split, the
// ends of the range.
const std::vector<std::uint64_t> edgeSignificands = {
    bit(39),
    bit(40) - 1,
    bit(39) + 1,
    bit(39) + bit(24) - 1,
    bit(39) + bit(24),
    bit(39) + bit(23),
    bit(40) - bit(24),
    bit(40) - bit(24) - 1,
    bit(39) | 0xFFFFFF,
    bit(39) | 0x800000,
    bit(39) | 0xAAAAAAAAAA,
    bit(39) | 0x5555555555,
    bit(39) + bit(32) - 1,
    bit(39) + bit(32),
};

std::uint64_t exactUpperProduct(std::uint64_t x, std::uint64_t y) {
  return static_cast<std::uint64_t>(Wide{x} * y >> 32);
}

TEST(UpperProduct, EqualsTheExactProductOnEdgePairs) {
  for (const std::uint64_t x : edgeSignificands) {
    for (const std::uint64_t y : edgeSignificands) {
      EXPECT_EQ(rtl::detail::upperProduct(x, y), exactUpperProduct(x, y))
          << std::hex << x << " * " << y;
    }
  }
}

TEST(UpperProduct, EqualsTheExactProductOnRandomPairs) {
  std::mt19937_64 random(seed);
  int mismatches = 0;
  for (int i = 0; i < randomPairs; ++i) {
    const std::uint64_t x = bit(39) | random() >> 25;
    const std::uint64_t y = bit(39) | random() >> 25;
    if (rtl::detail::upperProduct(x, y) != exactUpperProduct(x, y) && ++mismatches <= 10) {
      ADD_FAILURE() << std::hex << x << " * " << y;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Results known by hand, which hold on every host.
struct KnownCase {
  const char* name;
  Unsigned128 a;
  Unsigned128 b;
  Unsigned128 product;
  Unsigned128 quotient;
  Unsigned128 remainder;
};

constexpr std::uint64_t ones = ~std::uint64_t{0};

const KnownCase knownCases[] = {
    // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
    {"LargestWordSquared", ones, ones, Unsigned128::fromWords(ones - 1, 1), 1, 0},
    // 2^127 * 2^64 wraps round to 0; 2^127 / 2^64 = 2^63.
    {"WrapsAround", Unsigned128::fromWords(bit(63), 0), Unsigned128::fromWords(1, 0), 0, bit(63),
     0},
    // (2^128 - 1) / (2^64 + 1) = 2^64 - 1 exactly; the product wraps to 2^128 - 2^64 - 1.
    {"AllOnesOverTwoWords", Unsigned128::fromWords(ones, ones), Unsigned128::fromWords(1, 1),
     Unsigned128::fromWords(ones - 1, ones), ones, 0},
    // A power of two beyond one word divides as a shift.
    {"ByTwoToTheSixtyEight", Unsigned128::fromWords(0x123456789ABCDEF0, 0x0FEDCBA987654321),
     Unsigned128::fromWords(16, 0), Unsigned128::fromWords(0xFEDCBA9876543210, 0),
     0x0123456789ABCDEF, 0x0FEDCBA987654321},
    // 10^20 / 7 = 14285714285714285714 remainder 2.
    {"TenToTheTwentyBySeven", Unsigned128::fromWords(5, 0x6BC75E2D63100000), 7,
     Unsigned128::fromWords(0x25, 0xF273933DB5700000), 14285714285714285714u, 2},
};

TEST(Unsigned128, GivesTheResultsKnownByHand) {
  for (const KnownCase& c : knownCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.a * c.b == c.product);
    EXPECT_TRUE(c.a / c.b == c.quotient);
    EXPECT_TRUE(c.a % c.b == c.remainder);
  }
}

// Operands of every length from 1 to 128 bits, so that division meets
// divisors longer, shorter and as long as the dividend.
Unsigned128 randomOperand(std::mt19937_64& random) {
  const int length = static_cast<int>(random() % 128) + 1;
  const Unsigned128 n = Unsigned128::fromWords(random(), random());
  return (n >> (128 - length)) | Unsigned128(1) << (length - 1);
}

TEST(Unsigned128, DivisionAndProductAgree) {
  std::mt19937_64 random(seed);
  int mismatches = 0;
  for (int i = 0; i < randomPairs / 16; ++i) {
    const Unsigned128 a = randomOperand(random);
    const Unsigned128 b = randomOperand(random);
    const Unsigned128 q = a / b;
    const Unsigned128 r = a % b;
    if ((q * b + r != a || r >= b) && ++mismatches <= 10) {
      ADD_FAILURE() << std::hex << a.high() << ':' << a.low() << " / " << b.high() << ':'
                    << b.low();
    }
  }
  EXPECT_EQ(mismatches, 0);
}

#if defined(__SIZEOF_INT128__)
__extension__ using Builtin = unsigned __int128;

bool same(const Unsigned128& n, Builtin m) {
  return n.low() == static_cast<std::uint64_t>(m) &&
         n.high() == static_cast<std::uint64_t>(m >> 64);
}

TEST(Unsigned128, MatchesTheCompilersOwnInteger) {
  std::mt19937_64 random(seed + 1);
  int mismatches = 0;
  for (int i = 0; i < randomPairs / 16; ++i) {
    const Unsigned128 a = randomOperand(random);
    const Unsigned128 b = randomOperand(random);
    const int places = static_cast<int>(random() % 128);
    const Builtin wa = Builtin{a.high()} << 64 | a.low();
    const Builtin wb = Builtin{b.high()} << 64 | b.low();
    const bool agree = same(a + b, wa + wb) && same(a - b, wa - wb) && same(a * b, wa * wb) &&
                       same(a / b, wa / wb) && same(a % b, wa % wb) &&
                       same(a << places, wa << places) && same(a >> places, wa >> places) &&
                       same(a & b, wa & wb) && same(a | b, wa | wb) && (a < b) == (wa < wb) &&
                       (a == b) == (wa == wb);
    if (!agree && ++mismatches <= 10) {
      ADD_FAILURE() << std::hex << a.high() << ':' << a.low() << ", " << b.high() << ':' << b.low()
                    << std::dec << ", shift " << places;
    }
  }
  EXPECT_EQ(mismatches, 0);
}
#endif

}  // namespace
