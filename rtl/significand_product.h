// The product of two 40-bit significands on 64-bit integers alone, for the
// six-byte arithmetic. Internal to the library; not installed.
#pragma once

#include <cstdint>

namespace rtl::detail {

// The upper 48 bits of the exact 80-bit product, floor(X * Y / 2^32), for
// X and Y below 2^40, from two products that each fit 64 bits. X splits at
// bit 24 into its top 16 bits H and its low 24 bits L:
//   X * Y / 2^32 = (H * Y + L * Y / 2^24) / 2^8,
// with H * Y below 2^56 and L * Y below 2^64. Cutting L * Y / 2^24 to its
// floor first drops less than 2^24 from a sum whose bits 24 to 31 then hold
// at most 2^32 - 2^24: nothing carries into bit 32, so the result is exact.
constexpr std::uint64_t upperProduct(std::uint64_t x, std::uint64_t y) {
  constexpr std::uint64_t lowMask = (std::uint64_t{1} << 24) - 1;
  const std::uint64_t high = x >> 24;
  const std::uint64_t low = x & lowMask;
  return (high * y + (low * y >> 24)) >> 8;
}

}  // namespace rtl::detail
