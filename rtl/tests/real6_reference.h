// An independent model of the six-byte real arithmetic for the tests: every
// result is computed from the exact value of the operands with wide
// integers and then rounded once, half away from zero on the magnitude,
// with the deviations the arithmetic makes on purpose (the truncated
// smaller addend, the dropped low partial product of a short factor)
// applied to the exact value. Nothing here shares code with the library.
#pragma once

#include <bit>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rtl/real6.h"
#include "unsigned128.h"

namespace rtl {

// Failures show the six bytes as the tables write them.
inline void PrintTo(const Real6& x, std::ostream* out) {
  constexpr char hex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < 6; ++i) {
    *out << (i == 0 ? "" : " ") << hex[x.bytes[i] >> 4] << hex[x.bytes[i] & 15];
  }
}

inline std::ostream& operator<<(std::ostream& out, RealFailure failure) {
  constexpr const char* names[] = {"none", "overflow", "zeroDivisor", "outOfRange"};
  return out << names[static_cast<int>(failure)];
}

inline std::ostream& operator<<(std::ostream& out, Ordering order) {
  return out << (order == Ordering::less ? "less" : order == Ordering::equal ? "equal" : "greater");
}

}  // namespace rtl

namespace real6_reference {

using rtl::Real6;
using rtl::RealFailure;
using rtl::RealResult;

// Exact products and sums of significands need 128 bits: the compiler's
// own integer where it has one, two 64-bit words elsewhere.
#if defined(__SIZEOF_INT128__)
__extension__ using Wide = unsigned __int128;
#else
using Wide = rtl_testing::Unsigned128;
#endif

// Six bytes written in storage order, byte 0 first, with or without blanks:
// "7D CD CC CC CC 4C" or "7DCDCCCCCC4C".
inline Real6 real(std::string_view text) {
  Real6 x;
  std::size_t count = 0;
  int high = -1;
  for (const char c : text) {
    if (c == ' ') continue;
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0 || count == 6) throw std::invalid_argument(std::string(text));
    if (high < 0) {
      high = digit;
    } else {
      x.bytes[count++] = static_cast<std::uint8_t>(high * 16 + digit);
      high = -1;
    }
  }
  if (count != 6 || high >= 0) throw std::invalid_argument(std::string(text));
  return x;
}

inline Real6 negated(Real6 x) {
  x.bytes[5] ^= 0x80;
  return x;
}

inline int bitLength(Wide n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  return high != 0 ? 128 - std::countl_zero(high)
                   : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
}

// The exact value of a real: (-1)^negative * significand * 2^power; the
// significand is 0 for every zero.
struct Exact {
  bool negative;
  std::uint64_t significand;
  int power;
  int exponentByte;
};

inline Exact exact(const Real6& x) {
  std::uint64_t fraction = 0;
  for (std::size_t i = 5; i >= 1; --i) fraction = fraction << 8 | x.bytes[i];
  fraction &= (std::uint64_t{1} << 39) - 1;
  const int e = x.bytes[0];
  const bool negative = (x.bytes[5] & 0x80) != 0;
  if (e == 0) return {negative, 0, 0, 0};
  return {negative, (std::uint64_t{1} << 39) + fraction, e - 168, e};
}

// Where the test for a value too small to hold is made: after the rounding
// (products, quotients) or before it (sums, whose normalisation gives up
// as soon as the exponent reaches 0).
enum class Underflow { afterRounding, beforeRounding };

// (-1)^negative * numerator / denominator * 2^power, rounded to 40
// significant bits half away from zero; exponent bytes 0 and below give
// zero, above 255 an overflow.
inline RealResult roundExact(bool negative, Wide numerator, Wide denominator, int power,
                             Underflow underflow = Underflow::afterRounding) {
  if (numerator == 0) return {Real6{}, RealFailure::none};
  // t = floor(numerator * 2^s / denominator) with 41 bits: 40 kept and the
  // first one dropped. Only that bit decides; the floor loses nothing that matters.
  int s = 41 - (bitLength(numerator) - bitLength(denominator));
  Wide t = 0;
  for (;;) {
    if (s >= 0) {
      if (bitLength(numerator) + s > 127) throw std::range_error("numerator too wide");
      t = (numerator << s) / denominator;
    } else {
      if (bitLength(denominator) - s > 127) throw std::range_error("denominator too wide");
      t = numerator / (denominator << -s);
    }
    if (t >= Wide{1} << 41) {
      --s;
    } else if (t < Wide{1} << 40) {
      ++s;
    } else {
      break;
    }
  }
  // value = t * 2^(power - s); the kept 40 bits are t / 2, so the exponent
  // byte of the unrounded value is power - s + 1 + 168.
  int exponentByte = power - s + 169;
  if (underflow == Underflow::beforeRounding && exponentByte <= 0) {
    return {Real6{}, RealFailure::none};
  }
  auto significand = static_cast<std::uint64_t>((t >> 1) + (t & 1));
  if (significand == std::uint64_t{1} << 40) {
    significand >>= 1;
    ++exponentByte;
  }
  if (exponentByte <= 0) return {Real6{}, RealFailure::none};
  if (exponentByte > 255) return {Real6{}, RealFailure::overflow};
  Real6 x;
  x.bytes[0] = static_cast<std::uint8_t>(exponentByte);
  for (std::size_t i = 1; i <= 5; ++i) {
    x.bytes[i] = static_cast<std::uint8_t>(significand >> (8 * (i - 1)));
  }
  x.bytes[5] = static_cast<std::uint8_t>((x.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return {x, RealFailure::none};
}

// The real nearest to numerator / denominator, half away from zero.
inline Real6 nearest(Wide numerator, Wide denominator = 1, bool negative = false) {
  return roundExact(negative, numerator, denominator, 0).value;
}

inline Wide powerOfTen(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The sum by its rule: the operand B with the larger exponent byte (y on a
// tie) stands alone when the other is 40 or more places below it;
// otherwise the smaller operand A keeps only 8 bits below B's last place,
// cut towards zero, and the exact sum with that A is rounded.
inline RealResult add(const Real6& x, const Real6& y) {
  const Exact ex = exact(x);
  const Exact ey = exact(y);
  if (ey.significand == 0) return {x, RealFailure::none};
  if (ex.significand == 0) return {y, RealFailure::none};
  const bool xIsB = ex.exponentByte > ey.exponentByte;
  const Exact& a = xIsB ? ey : ex;
  const Exact& b = xIsB ? ex : ey;
  const int d = b.exponentByte - a.exponentByte;
  if (d >= 40) return {xIsB ? x : y, RealFailure::none};
  // In units of A's last place: B is M_B * 2^d, A loses its bits below
  // 2^(d - 8).
  Wide truncatedA = a.significand;
  if (d > 8) truncatedA = truncatedA >> (d - 8) << (d - 8);
  const Wide bigB = Wide{b.significand} << d;
  if (a.negative == b.negative) {
    return roundExact(a.negative, bigB + truncatedA, 1, a.power, Underflow::beforeRounding);
  }
  if (bigB == truncatedA) return {Real6{}, RealFailure::none};
  return bigB > truncatedA
             ? roundExact(b.negative, bigB - truncatedA, 1, a.power, Underflow::beforeRounding)
             : roundExact(a.negative, truncatedA - bigB, 1, a.power, Underflow::beforeRounding);
}

// The exactly rounded sum, for showing where the rule departs from it;
// only for exponent bytes less than 40 apart.
inline RealResult exactlyRoundedSum(const Real6& x, const Real6& y) {
  const Exact ex = exact(x);
  const Exact ey = exact(y);
  if (ex.significand == 0 || ey.significand == 0) return add(x, y);
  const Exact& a = ex.power < ey.power ? ex : ey;
  const Exact& b = ex.power < ey.power ? ey : ex;
  const Wide bigB = Wide{b.significand} << (b.power - a.power);
  if (a.negative == b.negative) return roundExact(a.negative, bigB + a.significand, 1, a.power);
  if (bigB == a.significand) return {Real6{}, RealFailure::none};
  return bigB > a.significand ? roundExact(b.negative, bigB - a.significand, 1, a.power)
                              : roundExact(a.negative, a.significand - bigB, 1, a.power);
}

inline RealResult subtract(const Real6& x, const Real6& y) { return add(x, negated(y)); }

// A factor is short when its bytes 1, 2 and 3 are all 0.
inline bool isShort(const Real6& x) {
  return x.bytes[1] == 0 && x.bytes[2] == 0 && x.bytes[3] == 0;
}

// The product by its rule: exact when neither factor is short; with a
// short factor (x first) the product of the low byte of its top 16 bits
// and the low byte of the other significand is left out of the exact
// product before it is rounded.
inline RealResult multiply(const Real6& x, const Real6& y) {
  const Exact ex = exact(x);
  const Exact ey = exact(y);
  if (ex.significand == 0 || ey.significand == 0) return {Real6{}, RealFailure::none};
  Wide product = Wide{ex.significand} * ey.significand;
  if (isShort(x) || isShort(y)) {
    const Exact& shortFactor = isShort(x) ? ex : ey;
    const Exact& other = isShort(x) ? ey : ex;
    const std::uint64_t lowOfShort = (shortFactor.significand >> 24) & 0xFF;
    product -= Wide{lowOfShort * (other.significand & 0xFF)} << 24;
  }
  return roundExact(ex.negative != ey.negative, product, 1, ex.power + ey.power);
}

inline RealResult exactlyRoundedProduct(const Real6& x, const Real6& y) {
  const Exact ex = exact(x);
  const Exact ey = exact(y);
  if (ex.significand == 0 || ey.significand == 0) return {Real6{}, RealFailure::none};
  return roundExact(ex.negative != ey.negative, Wide{ex.significand} * ey.significand, 1,
                    ex.power + ey.power);
}

// The exactly rounded quotient.
inline RealResult divide(const Real6& x, const Real6& y) {
  const Exact ex = exact(x);
  const Exact ey = exact(y);
  if (ey.significand == 0) return {Real6{}, RealFailure::zeroDivisor};
  if (ex.significand == 0) return {Real6{}, RealFailure::none};
  return roundExact(ex.negative != ey.negative, ex.significand, ey.significand,
                    ex.power - ey.power);
}

// Ten times the magnitude, exactly rounded.
inline RealResult multiplyByTen(const Real6& x) {
  const Exact ex = exact(x);
  if (ex.significand == 0) return {x, RealFailure::none};
  return roundExact(false, Wide{ex.significand} * 10, 1, ex.power);
}

inline Real6 integerToReal(std::int32_t i) {
  const std::int64_t wide = i;
  const auto magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
  return roundExact(i < 0, magnitude, 1, 0).value;
}

// floor(2 |x|), from which the cut and the rounded integer follow.
inline Wide twiceMagnitudeFloor(const Exact& ex) {
  const int shift = ex.power + 1;
  if (shift >= 0) return Wide{ex.significand} << shift;
  return -shift >= 64 ? 0 : Wide{ex.significand >> -shift};
}

inline rtl::IntegerResult toInteger(const Real6& x, bool rounded) {
  const Exact ex = exact(x);
  const Wide twice = twiceMagnitudeFloor(ex);
  const Wide magnitude = rounded ? (twice + 1) / 2 : twice / 2;
  if (magnitude >= Wide{1} << 31) return {0, RealFailure::outOfRange};
  const auto value = static_cast<std::int32_t>(static_cast<std::uint64_t>(magnitude));
  return {ex.negative ? -value : value, RealFailure::none};
}

// The numerical order; the sign bit alone decides between operands of
// different signs, zeros included.
inline rtl::Ordering compare(const Real6& x, const Real6& y) {
  const Exact ex = exact(x);
  const Exact ey = exact(y);
  if (ex.negative != ey.negative) return ex.negative ? rtl::Ordering::less : rtl::Ordering::greater;
  // Magnitudes: both as integers over the smaller power, when that fits.
  rtl::Ordering order = rtl::Ordering::equal;
  if (ex.significand == 0 || ey.significand == 0) {
    order = ex.significand == ey.significand ? rtl::Ordering::equal
            : ex.significand == 0            ? rtl::Ordering::less
                                             : rtl::Ordering::greater;
  } else if (ex.power - ey.power > 60) {
    order = rtl::Ordering::greater;
  } else if (ey.power - ex.power > 60) {
    order = rtl::Ordering::less;
  } else {
    const int low = ex.power < ey.power ? ex.power : ey.power;
    const Wide mx = Wide{ex.significand} << (ex.power - low);
    const Wide my = Wide{ey.significand} << (ey.power - low);
    order = mx < my    ? rtl::Ordering::less
            : mx == my ? rtl::Ordering::equal
                       : rtl::Ordering::greater;
  }
  if (!ex.negative || order == rtl::Ordering::equal) return order;
  return order == rtl::Ordering::less ? rtl::Ordering::greater : rtl::Ordering::less;
}

}  // namespace real6_reference
