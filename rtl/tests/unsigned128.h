// An unsigned 128-bit integer from two 64-bit words, for the exact models
// of the tests on hosts whose compiler has no integer that wide. It wraps
// modulo 2^128 like a built-in unsigned type and takes a plain integer
// wherever one of its own is expected.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <stdexcept>

namespace rtl_testing {

class Unsigned128 {
 public:
  constexpr Unsigned128() = default;
  // Implicit, as a built-in integer widens.
  constexpr Unsigned128(std::uint64_t low) : low_(low) {}
  static constexpr Unsigned128 fromWords(std::uint64_t high, std::uint64_t low) {
    Unsigned128 n(low);
    n.high_ = high;
    return n;
  }

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }
  // The low 64 bits, as a cast to a narrower built-in type keeps them.
  explicit constexpr operator std::uint64_t() const { return low_; }

  // The count of significant bits, 0 for 0.
  constexpr int bitLength() const {
    return high_ != 0 ? 128 - std::countl_zero(high_) : 64 - std::countl_zero(low_);
  }

  friend constexpr bool operator==(const Unsigned128&, const Unsigned128&) = default;
  friend constexpr std::strong_ordering operator<=>(const Unsigned128& a, const Unsigned128& b) {
    return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
  }

  friend constexpr Unsigned128 operator+(const Unsigned128& a, const Unsigned128& b) {
    const std::uint64_t low = a.low_ + b.low_;
    return fromWords(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr Unsigned128 operator-(const Unsigned128& a, const Unsigned128& b) {
    return fromWords(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  friend constexpr Unsigned128 operator*(const Unsigned128& a, const Unsigned128& b) {
    Unsigned128 product = fullProduct(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  friend constexpr Unsigned128 operator/(const Unsigned128& a, const Unsigned128& b) {
    Unsigned128 remainder;
    return divide(a, b, remainder);
  }
  friend constexpr Unsigned128 operator%(const Unsigned128& a, const Unsigned128& b) {
    Unsigned128 remainder;
    divide(a, b, remainder);
    return remainder;
  }
  friend constexpr Unsigned128 operator&(const Unsigned128& a, const Unsigned128& b) {
    return fromWords(a.high_ & b.high_, a.low_ & b.low_);
  }
  friend constexpr Unsigned128 operator|(const Unsigned128& a, const Unsigned128& b) {
    return fromWords(a.high_ | b.high_, a.low_ | b.low_);
  }
  // Shifts by 0 to 127 places.
  friend constexpr Unsigned128 operator<<(const Unsigned128& a, int places) {
    if (places == 0) return a;
    if (places >= 64) return fromWords(a.low_ << (places - 64), 0);
    return fromWords(a.high_ << places | a.low_ >> (64 - places), a.low_ << places);
  }
  friend constexpr Unsigned128 operator>>(const Unsigned128& a, int places) {
    if (places == 0) return a;
    if (places >= 64) return Unsigned128(a.high_ >> (places - 64));
    return fromWords(a.high_ >> places, a.low_ >> places | a.high_ << (64 - places));
  }

  constexpr Unsigned128& operator+=(const Unsigned128& b) { return *this = *this + b; }
  constexpr Unsigned128& operator-=(const Unsigned128& b) { return *this = *this - b; }
  constexpr Unsigned128& operator*=(const Unsigned128& b) { return *this = *this * b; }
  constexpr Unsigned128& operator<<=(int places) { return *this = *this << places; }
  constexpr Unsigned128& operator>>=(int places) { return *this = *this >> places; }

 private:
  // The exact 128-bit product of two 64-bit words, from four products of
  // their 32-bit halves.
  static constexpr Unsigned128 fullProduct(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t half = 0xFFFFFFFF;
    const std::uint64_t lowLow = (a & half) * (b & half);
    const std::uint64_t lowHigh = (a & half) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & half);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    // The column of bits 32 to 63, with its carry: below 3 * 2^32.
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & half) + (highLow & half);
    return fromWords(highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
                     middle << 32 | (lowLow & half));
  }

  // The quotient; the remainder goes to its own argument. Long division one
  // quotient bit at a time, from the highest place the quotient can have;
  // on one word the host's own division, and a shift for a power of two.
  static constexpr Unsigned128 divide(const Unsigned128& dividend, const Unsigned128& divisor,
                                      Unsigned128& remainder) {
    if (divisor == 0) throw std::domain_error("division by zero");
    if (dividend.high_ == 0 && divisor.high_ == 0) {
      remainder = dividend.low_ % divisor.low_;
      return dividend.low_ / divisor.low_;
    }
    if ((divisor & (divisor - 1)) == 0) {  // a power of two, as the exact models mostly divide by
      remainder = dividend & (divisor - 1);
      return dividend >> (divisor.bitLength() - 1);
    }
    Unsigned128 quotient;
    remainder = dividend;
    const int top = dividend.bitLength() - divisor.bitLength();
    Unsigned128 step = divisor << (top < 0 ? 0 : top);
    for (int place = top; place >= 0; --place, step >>= 1) {
      quotient <<= 1;
      if (remainder >= step) {
        remainder -= step;
        quotient.low_ |= 1;
      }
    }
    return quotient;
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

}  // namespace rtl_testing
