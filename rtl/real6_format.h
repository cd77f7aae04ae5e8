// The six-byte format inside the library: its constants, the packing of a
// value into the stored bits, and the one load and the one store of the
// six stored bytes, the only place that knows the host's byte order.
// Internal to the library; not installed.
//
// The stored bits are the six bytes as one 48-bit number, byte 0 lowest:
//   bits 0..7    the exponent byte e (0 means the value is zero)
//   bits 8..46   the 39 fraction bits f below the implicit leading 1
//   bit 47       the sign
// For e = 1 to 255 the value is (-1)^s * (2^39 + f) * 2^(e - 168).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "rtl/real6.h"

namespace rtl::format {

constexpr std::uint64_t bit(int place) { return std::uint64_t{1} << place; }

constexpr int fractionBits = 39;
constexpr std::uint64_t fractionMask = bit(fractionBits) - 1;  // below the leading 1
constexpr std::uint64_t leadingOne = bit(fractionBits);  // the implicit 1 of every non-zero value
// The exponent byte of 1.0, and the one at which the significand, read as
// an integer, is the value itself.
constexpr std::int32_t exponentBias = Real6::exponentBias;
constexpr std::int32_t integerExponent = exponentBias + fractionBits;  // 168
constexpr std::int32_t largestExponent = 255;
// The sign bit, bit 7 of byte 5, in the stored bits.
constexpr std::uint64_t storedSignBit = std::uint64_t{Real6::signBit} << 40;

// The stored bits of a non-zero value: its exponent byte, the 39 fraction
// bits of its 40-bit significand (the leading 1 is left out) and its sign.
constexpr std::uint64_t pack(bool negative, std::uint8_t exponent, std::uint64_t significand) {
  return exponent | (significand & fractionMask) << 8 | (negative ? storedSignBit : 0);
}

constexpr std::uint8_t exponentOf(std::uint64_t bits) { return static_cast<std::uint8_t>(bits); }
constexpr std::uint64_t fractionOf(std::uint64_t bits) { return bits >> 8 & fractionMask; }

// Where byte 0 is the lowest byte of the host's integers, the bytes move as
// host integers of 4 and 2 bytes, which a compiler keeps in registers;
// elsewhere one at a time.
constexpr bool lowByteFirst = std::endian::native == std::endian::little;

// The stored bits of a real.
inline std::uint64_t load(const Real6& x) {
  if constexpr (lowByteFirst) {
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, x.bytes.data(), sizeof low);
    std::memcpy(&high, x.bytes.data() + sizeof low, sizeof high);
    return low | std::uint64_t{high} << 32;
  } else {
    std::uint64_t bits = 0;
    for (std::size_t i = x.bytes.size(); i-- > 0;) bits = bits << 8 | x.bytes[i];
    return bits;
  }
}

// The low `count` bytes of `word` (up to 8) from `to` on, the lowest first.
inline void store(std::uint8_t* to, std::uint64_t word, std::size_t count) {
  if constexpr (lowByteFirst) {
    std::memcpy(to, &word, count);
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<std::uint8_t>(word >> (8 * i));
  }
}

// The real whose stored bits these are.
inline Real6 realOf(std::uint64_t bits) {
  Real6 x;
  store(x.bytes.data(), bits, x.bytes.size());
  return x;
}

// A record that begins with a real and one byte behind it, byte 6 (the
// flagged results of the library: a failure or a failed parse), with
// padding up to byte 8: those eight bytes put together as one machine word
// and stored whole, so that the caller's wide load of the record never
// waits on narrow stores of its bytes. The rest of the record is zero.
template <class Record>
Record recordOf(std::uint64_t bits, std::uint8_t byteSix) {
  static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) >= 8);
  static_assert(offsetof(Record, value) == 0 && sizeof(Record::value) == 6);
  Record record{};
  std::uint8_t word[8];
  store(word, bits | std::uint64_t{byteSix} << 48, sizeof word);
  std::memcpy(static_cast<void*>(&record), word, sizeof word);
  return record;
}

}  // namespace rtl::format
