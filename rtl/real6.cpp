// Six-byte real arithmetic on integers alone.
//
// Every operation that forms a new value takes its operands apart (unpack),
// builds the result as a 48-bit working value, a 40-bit significand over 8
// guard bits, and ends in the one rounding step shared by all of them
// (roundAndPack), which also makes the tests on the exponent and puts the
// six bytes together again.
#include "rtl/real6.h"

#include <bit>
#include <cstddef>

#include "rtl/real6_format.h"
#include "rtl/rterror.h"
#include "rtl/significand_product.h"

namespace rtl {
namespace {

// ---------------------------------------------------------------------------
// The format.
// ---------------------------------------------------------------------------

using format::bit;
using format::largestExponent;
using format::leadingOne;
using format::pack;
using format::storedSignBit;

constexpr int guardBits = 8;
// A product or quotient of significands carries this exponent when its
// working value is normalised without a shift: e_x + e_y - 128, e_x - e_y + 129.
constexpr std::int32_t productBias = 128;
constexpr std::int32_t quotientBias = 129;

constexpr RealResult zeroResult{Real6{}, RealFailure::none};
constexpr RealResult overflowResult{Real6{}, RealFailure::overflow};

// A real taken apart: its exponent byte, its sign bit and its 40-bit
// significand 2^39 + fraction. A zero (exponent byte 0) has significand 0,
// whatever its other bytes hold.
struct Unpacked {
  std::uint64_t significand;
  std::uint8_t exponent;
  bool negative;

  bool isZero() const { return exponent == 0; }
};

// A result from the stored bits of its value and its failure, as the one
// machine word it fills.
RealResult resultOf(std::uint64_t bits, RealFailure failure) {
  static_assert(sizeof(RealResult) == 8 && offsetof(RealResult, failure) == 6);
  return format::recordOf<RealResult>(bits, static_cast<std::uint8_t>(failure));
}

// A real taken apart from its stored bits.
Unpacked unpackStored(std::uint64_t bits) {
  const std::uint8_t exponent = format::exponentOf(bits);
  return {exponent == 0 ? 0 : leadingOne | format::fractionOf(bits), exponent,
          (bits & storedSignBit) != 0};
}

Unpacked unpack(const Real6& x) { return unpackStored(format::load(x)); }

// ---------------------------------------------------------------------------
// The working value.
// ---------------------------------------------------------------------------

// W, an unsigned magnitude of 48 bits (the 40 bits of a significand over
// 8 guard bits), with a sign and an exponent. It stands for
// (-1)^negative * W * 2^(exponent - 176), so that a normalised W carries
// the exponent byte of the value it rounds to.
//
// Invariants:
// - W is below 2^48, except just after the sum of two working values,
//   whose carry takeCarry takes out before anything else;
// - W is normalised when bit 47 is set; roundAndPack needs it so;
// - exponent is the true exponent and may lie outside 1..255 until
//   roundAndPack tests it; nothing on the way wraps it around.
struct Working {
  std::uint64_t w;
  std::int32_t exponent;
  bool negative;

  static constexpr std::uint64_t topBit = bit(47);
  static constexpr std::uint64_t carryBit = bit(48);
  static constexpr std::uint64_t halfUnit = bit(7);  // half of the last kept place, bit 8

  // A real's significand with its 8 guard bits clear: W = M * 256, exact.
  static Working of(const Unpacked& x) {
    return {x.significand << guardBits, x.exponent, x.negative};
  }

  // A sum that reached 2^48 goes one place right; the bit shifted out lies
  // below bit 7 of the new W and never decides the rounding.
  void takeCarry() {
    const int carry = w >= carryBit ? 1 : 0;
    w >>= carry;
    exponent += carry;
  }

  // Shifts a non-zero W left until bit 47 is set, one exponent down for
  // each place.
  void normalise() {
    const int places = std::countl_zero(w) - std::countl_zero(topBit);
    w <<= places;
    exponent -= places;
  }
};

// Shifts right by the given count of places (0 to 63); the bits shifted out
// are dropped, not rounded.
std::uint64_t shiftRightDropping(std::uint64_t w, int places) { return w >> places; }

// The rounding step of every operation that forms a value: half a unit of
// the last kept place goes in, so bit 7 of W alone decides, half away from
// zero on the magnitude; a carry out of bit 47 leaves 2^47 one exponent
// higher. Then the exponent tests: 0 or below is too small for the format
// and gives zero, no failure; above 255 is an overflow.
RealResult roundAndPack(Working x) {
  x.w += Working::halfUnit;
  // A carry leaves 2^48 to 2^48 + 127, which one place right is 2^47 in
  // every bit that is kept.
  x.takeCarry();
  if (x.exponent <= 0) return zeroResult;
  if (x.exponent > largestExponent) return overflowResult;
  return resultOf(pack(x.negative, static_cast<std::uint8_t>(x.exponent), x.w >> guardBits),
                  RealFailure::none);
}

// ---------------------------------------------------------------------------
// Products and quotients of significands.
// ---------------------------------------------------------------------------

// A factor whose bytes 1, 2 and 3 are 0: its significand has its low 24
// bits clear and so at most 16 significant bits.
bool isShort(const Unpacked& x) { return (x.significand & (bit(24) - 1)) == 0; }

// The short way: H, the short factor's top 16 bits, times the other
// significand L in two partial products, H * (L div 256) and the high byte
// of H times L mod 256. The partial product of the low bytes is left out,
// so W falls short of floor(H * L / 256) by floor((H mod 256) * (L mod 256) / 256).
std::uint64_t shortProduct(std::uint64_t shortFactor, std::uint64_t other) {
  const std::uint64_t h = shortFactor >> 24;
  return h * (other >> 8) + (h >> 8) * (other & 0xFF);
}

// W of a product, 2^46 to 2^48 - 1: the short way when either factor is
// short (x first), otherwise the upper 48 bits of the exact 80-bit product.
std::uint64_t productOfSignificands(const Unpacked& x, const Unpacked& y) {
  if (isShort(x)) return shortProduct(x.significand, y.significand);
  if (isShort(y)) return shortProduct(y.significand, x.significand);
  return detail::upperProduct(x.significand, y.significand);
}

// Q := floor(Mx * 2^41 / My), 2^40 to 2^42 - 1; the remainder is dropped.
// Long division in two steps that each fit 64 bits: 23 quotient places,
// then 18 more from the remainder.
std::uint64_t quotientOfSignificands(std::uint64_t dividend, std::uint64_t divisor) {
  const std::uint64_t shifted = dividend << 23;
  const std::uint64_t high = shifted / divisor;
  const std::uint64_t remainder = shifted % divisor;
  return high << 18 | (remainder << 18) / divisor;
}

// ---------------------------------------------------------------------------
// Conversion to an integer.
// ---------------------------------------------------------------------------

constexpr std::uint64_t integerLimit = bit(31);

// The integer part of |x| and the first bit below it; |x| must lie below 2^31.
struct IntegerPart {
  std::uint64_t whole;
  bool half;
};

IntegerPart integerPart(const Unpacked& x) {
  if (x.exponent < 128) return {0, false};                          // |x| < 0.5, zero included
  const int fractionPlaces = format::integerExponent - x.exponent;  // 9 to 40
  return {x.significand >> fractionPlaces, ((x.significand >> (fractionPlaces - 1)) & 1) != 0};
}

IntegerResult signedInteger(const Unpacked& x, std::uint64_t magnitude) {
  if (magnitude >= integerLimit) return {0, RealFailure::outOfRange};
  const auto value = static_cast<std::int32_t>(magnitude);
  return {x.negative ? -value : value, RealFailure::none};
}

// ---------------------------------------------------------------------------
// Addition on the stored bits.
// ---------------------------------------------------------------------------

// x + y for the stored bits of each (format::load). An
// operand that stands as the result is returned with all six bytes as
// they came.
RealResult addStored(std::uint64_t xBits, std::uint64_t yBits) {
  const Unpacked ux = unpackStored(xBits);
  const Unpacked uy = unpackStored(yBits);
  if (uy.isZero()) return resultOf(xBits, RealFailure::none);
  if (ux.isZero()) return resultOf(yBits, RealFailure::none);

  // B has the larger exponent byte; on a tie A is x and B is y.
  const bool xIsB = ux.exponent > uy.exponent;
  const Unpacked a = xIsB ? uy : ux;
  const Unpacked b = xIsB ? ux : uy;
  const int difference = b.exponent - a.exponent;
  // A would land at or below the first place under B's last one: B stands.
  if (difference >= 40) return resultOf(xIsB ? xBits : yBits, RealFailure::none);

  Working sum = Working::of(b);
  const std::uint64_t smaller = shiftRightDropping(a.significand << guardBits, difference);
  if (a.negative == b.negative) {
    sum.w += smaller;
    sum.takeCarry();
  } else {
    // The difference takes the sign of the larger magnitude.
    if (smaller > sum.w) {
      sum.w = smaller - sum.w;
      sum.negative = a.negative;
    } else {
      sum.w -= smaller;
    }
    if (sum.w == 0) return zeroResult;
    sum.normalise();
    // Too small already before rounding: zero, whatever the rounding would do.
    if (sum.exponent <= 0) return zeroResult;
  }
  return roundAndPack(sum);
}

}  // namespace

std::uint64_t Real6::significand() const { return leadingOne | fraction(); }

std::uint64_t Real6::fraction() const { return format::fractionOf(format::load(*this)); }

// ---------------------------------------------------------------------------
// The operations.
// ---------------------------------------------------------------------------

Ordering compareReal(const Real6& x, const Real6& y) {
  const Unpacked ux = unpack(x);
  const Unpacked uy = unpack(y);
  if (ux.negative != uy.negative) return ux.negative ? Ordering::less : Ordering::greater;
  // The magnitudes: exponent byte first, then the fraction; every zero alike.
  const std::uint64_t keyX = std::uint64_t{ux.exponent} << 40 | ux.significand;
  const std::uint64_t keyY = std::uint64_t{uy.exponent} << 40 | uy.significand;
  if (keyX == keyY) return Ordering::equal;
  return (keyX < keyY) != ux.negative ? Ordering::less : Ordering::greater;
}

RealResult addReal(const Real6& x, const Real6& y) {
  return addStored(format::load(x), format::load(y));
}

// x - y is x + y with y's sign bit inverted, zero included. The sign is
// flipped in the 48-bit number held in a register: a negated copy of y
// written to memory a byte at a time and read back whole would stall the
// wide load behind the byte store.
RealResult subtractReal(const Real6& x, const Real6& y) {
  return addStored(format::load(x), format::load(y) ^ storedSignBit);
}

RealResult multiplyReal(const Real6& x, const Real6& y) {
  const Unpacked ux = unpack(x);
  const Unpacked uy = unpack(y);
  if (ux.isZero() || uy.isZero()) return zeroResult;
  Working product{productOfSignificands(ux, uy), ux.exponent + uy.exponent - productBias,
                  ux.negative != uy.negative};
  product.normalise();  // at most one place: W is at least 2^46
  return roundAndPack(product);
}

RealResult divideReal(const Real6& x, const Real6& y) {
  const Unpacked ux = unpack(x);
  const Unpacked uy = unpack(y);
  if (uy.isZero()) return {Real6{}, RealFailure::zeroDivisor};
  if (ux.isZero()) return zeroResult;
  Working quotient{quotientOfSignificands(ux.significand, uy.significand) << 6,
                   ux.exponent - uy.exponent + quotientBias, ux.negative != uy.negative};
  quotient.normalise();  // at most one place: Q * 64 is at least 2^46
  return roundAndPack(quotient);
}

Real6 integerToReal(std::int32_t i) {
  if (i == 0) return Real6{};
  const bool negative = i < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(std::int64_t{i})
               : static_cast<std::uint64_t>(i);
  // m = m * 2^(176 - 176): at most 32 bits, so the rounding has nothing to do.
  Working value{magnitude, 176, negative};
  value.normalise();
  return roundAndPack(value).value;
}

IntegerResult truncateReal(const Real6& x) {
  const Unpacked u = unpack(x);
  if (u.exponent > 159) return {0, RealFailure::outOfRange};
  return signedInteger(u, integerPart(u).whole);
}

IntegerResult roundReal(const Real6& x) {
  const Unpacked u = unpack(x);
  if (u.exponent > 159) return {0, RealFailure::outOfRange};
  const IntegerPart part = integerPart(u);
  return signedInteger(u, part.whole + (part.half ? 1 : 0));
}

RealResult multiplyByTen(const Real6& x) {
  const Unpacked u = unpack(x);
  if (u.isZero()) return resultOf(format::load(x), RealFailure::none);
  // M * 256 * 5/4, exact since M * 256 ends in 8 zero bits; times 8 in the exponent.
  const std::uint64_t w = u.significand << guardBits;
  Working tenfold{w + (w >> 2), u.exponent + 3, false};
  tenfold.takeCarry();
  return roundAndPack(tenfold);
}

namespace {

// The power of ten each scaling uses, 10^n for n = 0 to 38: the nearest
// six-byte real to 10^(4 * (n div 4)), multiplied by ten n mod 4 times,
// each step rounded. Written out, so that a scaling makes one multiplication or
// division; the library's tests form every entry by those steps. For 22,
// 30 and 35 the steps leave the power one unit in the last place away from
// the nearest value.
const std::array<Real6, 39> scalingPowers = {{
    {{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},  // 10^0
    {{0x84, 0x00, 0x00, 0x00, 0x00, 0x20}},  // 10^1
    {{0x87, 0x00, 0x00, 0x00, 0x00, 0x48}},  // 10^2
    {{0x8A, 0x00, 0x00, 0x00, 0x00, 0x7A}},  // 10^3
    {{0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C}},  // 10^4
    {{0x91, 0x00, 0x00, 0x00, 0x50, 0x43}},  // 10^5
    {{0x94, 0x00, 0x00, 0x00, 0x24, 0x74}},  // 10^6
    {{0x98, 0x00, 0x00, 0x80, 0x96, 0x18}},  // 10^7
    {{0x9B, 0x00, 0x00, 0x20, 0xBC, 0x3E}},  // 10^8
    {{0x9E, 0x00, 0x00, 0x28, 0x6B, 0x6E}},  // 10^9
    {{0xA2, 0x00, 0x00, 0xF9, 0x02, 0x15}},  // 10^10
    {{0xA5, 0x00, 0x40, 0xB7, 0x43, 0x3A}},  // 10^11
    {{0xA8, 0x00, 0x10, 0xA5, 0xD4, 0x68}},  // 10^12
    {{0xAC, 0x00, 0x2A, 0xE7, 0x84, 0x11}},  // 10^13
    {{0xAF, 0x80, 0xF4, 0x20, 0xE6, 0x35}},  // 10^14
    {{0xB2, 0xA0, 0x31, 0xA9, 0x5F, 0x63}},  // 10^15
    {{0xB6, 0x04, 0xBF, 0xC9, 0x1B, 0x0E}},  // 10^16
    {{0xB9, 0xC5, 0x2E, 0xBC, 0xA2, 0x31}},  // 10^17
    {{0xBC, 0x76, 0x3A, 0x6B, 0x0B, 0x5E}},  // 10^18
    {{0xC0, 0x8A, 0x04, 0x23, 0xC7, 0x0A}},  // 10^19
    {{0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D}},  // 10^20
    {{0xC6, 0x17, 0xB7, 0x26, 0xD7, 0x58}},  // 10^21
    {{0xCA, 0x6E, 0x32, 0x78, 0x86, 0x07}},  // 10^22
    {{0xCD, 0x0A, 0x3F, 0x16, 0x68, 0x29}},  // 10^23
    {{0xD0, 0xCD, 0xCE, 0x1B, 0xC2, 0x53}},  // 10^24
    {{0xD4, 0x40, 0x61, 0x51, 0x59, 0x04}},  // 10^25
    {{0xD7, 0x90, 0xB9, 0xA5, 0x6F, 0x25}},  // 10^26
    {{0xDA, 0xF4, 0x27, 0x8F, 0xCB, 0x4E}},  // 10^27
    {{0xDE, 0xF9, 0x78, 0x39, 0x3F, 0x01}},  // 10^28
    {{0xE1, 0x37, 0xD7, 0x07, 0x8F, 0x21}},  // 10^29
    {{0xE4, 0x05, 0xCD, 0xC9, 0xF2, 0x49}},  // 10^30
    {{0xE7, 0x46, 0x40, 0x7C, 0x6F, 0x7C}},  // 10^31
    {{0xEB, 0x2B, 0xA8, 0xAD, 0xC5, 0x1D}},  // 10^32
    {{0xEE, 0x36, 0x12, 0x19, 0x37, 0x45}},  // 10^33
    {{0xF1, 0xC4, 0x56, 0xDF, 0x84, 0x76}},  // 10^34
    {{0xF5, 0x3B, 0x96, 0x0B, 0x13, 0x1A}},  // 10^35
    {{0xF8, 0xC9, 0x7B, 0xCE, 0x97, 0x40}},  // 10^36
    {{0xFB, 0xBB, 0x1A, 0xC2, 0xBD, 0x70}},  // 10^37
    {{0xFF, 0xB5, 0x50, 0x99, 0x76, 0x16}},  // 10^38
}};

}  // namespace

RealResult scaleByPowerOfTen(const Real6& x, std::int16_t n) {
  if (n < -38 || n > 38) return {Real6{}, RealFailure::outOfRange};
  const Real6& power = scalingPowers[static_cast<std::size_t>(n < 0 ? -n : n)];
  return n >= 0 ? multiplyReal(x, power) : divideReal(x, power);
}

// ---------------------------------------------------------------------------
// The checked forms of a program's calls.
// ---------------------------------------------------------------------------

namespace checked {
namespace {

Real6 valueOrHalt(const RealResult& result, Location where) {
  if (result.failure != RealFailure::none) RunError(error::realOverflow, where);
  return result.value;
}

std::int32_t integerOrHalt(const IntegerResult& result, Location where) {
  if (result.failure != RealFailure::none) RunError(error::realOutOfRange, where);
  return result.value;
}

}  // namespace

Real6 addReal(const Real6& x, const Real6& y, Location where) {
  return valueOrHalt(rtl::addReal(x, y), where);
}

Real6 subtractReal(const Real6& x, const Real6& y, Location where) {
  return valueOrHalt(rtl::subtractReal(x, y), where);
}

Real6 multiplyReal(const Real6& x, const Real6& y, Location where) {
  return valueOrHalt(rtl::multiplyReal(x, y), where);
}

Real6 divideReal(const Real6& x, const Real6& y, Location where) {
  if (y.bytes[0] == 0) RunError(error::divisionByZero, where);
  return valueOrHalt(rtl::divideReal(x, y), where);
}

std::int32_t truncateReal(const Real6& x, Location where) {
  return integerOrHalt(rtl::truncateReal(x), where);
}

std::int32_t roundReal(const Real6& x, Location where) {
  return integerOrHalt(rtl::roundReal(x), where);
}

}  // namespace checked

}  // namespace rtl
