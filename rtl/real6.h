// Six-byte reals: an 8-bit exponent with bias 129, 39 fraction bits below an
// implicit leading 1, and a sign bit. Integer arithmetic only: every result
// is the same bit for bit on every machine.
#pragma once

#include <array>
#include <cstdint>

#include "rtl/rterror.h"

namespace rtl {

// The six bytes in storage order:
//   byte 0      exponent e (0 means the value is zero, whatever follows)
//   bytes 1..4  fraction bits 7..0, 15..8, 23..16, 31..24
//   byte 5      bits 6..0 fraction bits 38..32, bit 7 the sign
// For e = 1 to 255 the value is (-1)^s * (2^39 + f) * 2^(e - 168).
struct Real6 {
  static constexpr std::uint8_t signBit = 0x80;  // in byte 5
  // The exponent byte of 1.0: a value with exponent byte e lies in
  // [2^(e - 129), 2^(e - 128)).
  static constexpr std::uint8_t exponentBias = 129;

  std::array<std::uint8_t, 6> bytes{};

  constexpr std::uint8_t exponent() const { return bytes[0]; }
  constexpr bool isZero() const { return bytes[0] == 0; }
  constexpr bool isNegative() const { return (bytes[5] & signBit) != 0; }
  // The 40-bit significand 2^39 + f; of use only for a non-zero value.
  std::uint64_t significand() const;
  // The 39 fraction bits f, as bytes 1 to 5 hold them.
  std::uint64_t fraction() const;
  // The power of two of the significand's lowest bit, e - 168: a non-zero
  // value is (-1)^s * significand() * 2^unitExponent().
  constexpr int unitExponent() const { return bytes[0] - 168; }
  // The value with its sign bit cleared.
  constexpr Real6 magnitude() const {
    Real6 m = *this;
    m.bytes[5] &= static_cast<std::uint8_t>(~signBit);
    return m;
  }
  // The value with its sign bit inverted; nothing else changes.
  constexpr Real6 negated() const {
    Real6 m = *this;
    m.bytes[5] ^= signBit;
    return m;
  }

  friend bool operator==(const Real6&, const Real6&) = default;  // byte identity
};

enum class Ordering : std::int8_t { less = -1, equal = 0, greater = 1 };

// How an operation failed; none when it did not. outOfRange is a truncation
// or rounding beyond 32 bits, or a scaling count outside -38..38.
enum class RealFailure : std::uint8_t { none, overflow, zeroDivisor, outOfRange };

// The flagged forms used inside the library: a failure is reported beside
// the result, whose value is then of no use. A RealResult fills eight
// aligned bytes, so that it travels as one machine word.
struct alignas(8) RealResult {
  Real6 value;
  RealFailure failure;
};
struct IntegerResult {
  std::int32_t value;
  RealFailure failure;
};

Ordering compareReal(const Real6& x, const Real6& y);
RealResult addReal(const Real6& x, const Real6& y);
RealResult subtractReal(const Real6& x, const Real6& y);
RealResult multiplyReal(const Real6& x, const Real6& y);
RealResult divideReal(const Real6& x, const Real6& y);
Real6 integerToReal(std::int32_t i);
IntegerResult truncateReal(const Real6& x);
IntegerResult roundReal(const Real6& x);
// Ten times the magnitude of x; the sign bit of the result is clear.
RealResult multiplyByTen(const Real6& x);
// x * 10^n; fails with outOfRange for n outside -38..38, before any
// arithmetic, and with overflow when the product or quotient overflows.
RealResult scaleByPowerOfTen(const Real6& x, std::int16_t n);

// The checked forms a program calls: a failure halts through RunError with
// 205 (overflow), 200 (zero divisor, tested first) or 207 (out of range),
// at the program's call.
namespace checked {
Real6 addReal(const Real6& x, const Real6& y, Location where = here());
Real6 subtractReal(const Real6& x, const Real6& y, Location where = here());
Real6 multiplyReal(const Real6& x, const Real6& y, Location where = here());
Real6 divideReal(const Real6& x, const Real6& y, Location where = here());
std::int32_t truncateReal(const Real6& x, Location where = here());
std::int32_t roundReal(const Real6& x, Location where = here());
}  // namespace checked

}  // namespace rtl
