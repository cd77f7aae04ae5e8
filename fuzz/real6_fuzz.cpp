// Every operation of the six-byte arithmetic on arbitrary operands. The
// input holds the six bytes of x and of y, a scaling count n (one signed
// byte, so that the valid counts -38 to 38 come often) and an integer i
// (four bytes, low byte first); missing bytes are 0.
//
// Every result must agree with the exact model of the unit tests, bit for
// bit and failure for failure; every zero an operation computes has six 0
// bytes; and the laws of the arithmetic hold: compareReal is an order
// (antisymmetric, equal for identical non-zero values only) that the sign
// of x - y follows, x + 0 = x, x - x = 0, x * 1 = x / 1 = x, sums and
// products do not depend on the order of the operands, and an integer
// converted to a real truncates back to itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "checked_host.h"
#include "real6_model.h"
#include "rtl/real6.h"

namespace {

using fuzzing::check;
using rtl::Ordering;
using rtl::Real6;
using rtl::RealFailure;
using rtl::RealResult;
namespace reference = fuzzing::reference;

const Real6 one = reference::real("81 00 00 00 00 00");

Ordering reversed(Ordering order) {
  return order == Ordering::less      ? Ordering::greater
         : order == Ordering::greater ? Ordering::less
                                      : Ordering::equal;
}

// Equal failures, and equal six bytes where there is no failure (the value
// beside a failure is of no use).
bool same(const RealResult& a, const RealResult& b) {
  return a.failure == b.failure && (a.failure != RealFailure::none || a.value == b.value);
}

// A zero that an operation computes has all six bytes 0.
bool cleanWhereZero(const RealResult& r) {
  return r.failure != RealFailure::none || r.value.bytes[0] != 0 || r.value == Real6{};
}

void checkBinary(const Real6& x, const Real6& y) {
  const Ordering order = rtl::compareReal(x, y);
  check(order == reference::compare(x, y), "compareReal gives the numerical order");
  check(rtl::compareReal(y, x) == reversed(order), "compareReal is antisymmetric");
  if (x.bytes[0] != 0 && y.bytes[0] != 0) {
    check((order == Ordering::equal) == (x == y),
          "non-zero values are equal exactly when their bytes are");
  }

  const RealResult sum = rtl::addReal(x, y);
  check(same(sum, reference::add(x, y)), "addReal agrees with the model");
  if (x.bytes[0] != 0 || y.bytes[0] != 0) {
    check(same(rtl::addReal(y, x), sum), "addReal is commutative");
    check(cleanWhereZero(sum), "a sum that is zero has six 0 bytes");
  }

  const RealResult difference = rtl::subtractReal(x, y);
  check(same(difference, reference::subtract(x, y)), "subtractReal agrees with the model");
  check(same(difference, rtl::addReal(x, y.negated())), "x - y is x + y with y's sign inverted");
  if (y.bytes[0] != 0)
    check(cleanWhereZero(difference), "a difference that is zero has six 0 bytes");
  if (difference.failure == RealFailure::none && difference.value.bytes[0] != 0) {
    const Ordering sign = difference.value.isNegative() ? Ordering::less : Ordering::greater;
    check(order == sign, "the sign of x - y follows compareReal");
  }

  const RealResult product = rtl::multiplyReal(x, y);
  check(same(product, reference::multiply(x, y)), "multiplyReal agrees with the model");
  check(same(rtl::multiplyReal(y, x), product), "multiplyReal is commutative");
  check(cleanWhereZero(product), "a product that is zero has six 0 bytes");

  const RealResult quotient = rtl::divideReal(x, y);
  check(same(quotient, reference::divide(x, y)), "divideReal agrees with the model");
  check(cleanWhereZero(quotient), "a quotient that is zero has six 0 bytes");
}

void checkUnary(const Real6& x, int n, std::int32_t i) {
  const RealResult zero{Real6{}, RealFailure::none};
  check(rtl::compareReal(x, x) == Ordering::equal, "every value equals itself");
  check(same(rtl::addReal(x, Real6{}), {x, RealFailure::none}), "x + 0 is x, all six bytes");
  if (x.bytes[0] != 0) {
    check(same(rtl::addReal(Real6{}, x), {x, RealFailure::none}), "0 + x is x, all six bytes");
    check(same(rtl::subtractReal(x, x), zero), "x - x is six 0 bytes");
    check(same(rtl::multiplyReal(x, one), {x, RealFailure::none}), "x * 1 is x");
    check(same(rtl::divideReal(x, one), {x, RealFailure::none}), "x / 1 is x");
  }
  check(same(rtl::multiplyReal(x, Real6{}), zero), "x * 0 is six 0 bytes");
  check(same(rtl::divideReal(x, Real6{}), {Real6{}, RealFailure::zeroDivisor}),
        "a zero divisor is refused");

  const RealResult tenfold = rtl::multiplyByTen(x);
  check(same(tenfold, reference::multiplyByTen(x)), "multiplyByTen agrees with the model");
  if (x.bytes[0] != 0 && tenfold.failure == RealFailure::none) {
    check(!tenfold.value.isNegative(), "multiplyByTen clears the sign");
  }

  const RealResult scaled = rtl::scaleByPowerOfTen(x, static_cast<std::int16_t>(n));
  check(same(scaled, fuzzing::scaleModel(x, n)), "scaleByPowerOfTen agrees with the model");
  check(cleanWhereZero(scaled), "a scaled value that is zero has six 0 bytes");

  const rtl::IntegerResult cut = rtl::truncateReal(x);
  const rtl::IntegerResult expectedCut = reference::toInteger(x, false);
  check(cut.failure == expectedCut.failure &&
            (cut.failure != RealFailure::none || cut.value == expectedCut.value),
        "truncateReal agrees with the model");
  const rtl::IntegerResult rounded = rtl::roundReal(x);
  const rtl::IntegerResult expectedRound = reference::toInteger(x, true);
  check(rounded.failure == expectedRound.failure &&
            (rounded.failure != RealFailure::none || rounded.value == expectedRound.value),
        "roundReal agrees with the model");

  const Real6 converted = rtl::integerToReal(i);
  check(converted == reference::integerToReal(i), "integerToReal agrees with the model");
  const rtl::IntegerResult back = rtl::truncateReal(converted);
  if (i != INT32_MIN) {
    check(back.failure == RealFailure::none && back.value == i,
          "an integer truncates back to itself");
  } else {
    check(back.failure == RealFailure::outOfRange, "-2^31 is out of range for truncation");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t input[17] = {};
  std::copy_n(data, std::min(size, sizeof input), input);
  Real6 x;
  Real6 y;
  std::copy_n(input, 6, x.bytes.begin());
  std::copy_n(input + 6, 6, y.bytes.begin());
  const int n = static_cast<std::int8_t>(input[12]);
  const auto i = static_cast<std::int32_t>(static_cast<std::uint32_t>(input[13]) |
                                           static_cast<std::uint32_t>(input[14]) << 8 |
                                           static_cast<std::uint32_t>(input[15]) << 16 |
                                           static_cast<std::uint32_t>(input[16]) << 24);
  checkBinary(x, y);
  checkUnary(x, n, i);
  checkUnary(y, n, i);
  return 0;
}
