// Buffered output to a descriptor: one block of fixed size, written out
// whenever it is full and when the caller asks. Nothing is allocated, so
// that a result line costs only the bytes put into the block.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rtl/real6.h"

namespace real6tool {

class Output {
 public:
  explicit Output(int descriptor) : descriptor_(descriptor) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(char c) {
    if (used_ == capacity) flush();
    block_[used_++] = c;
  }
  void append(std::string_view text);
  // A word as messages show it: between single quotes, its first
  // quotedLimit bytes with "..." behind the quote when it is longer, every
  // byte outside the printable ASCII range as \xHH.
  void quoted(std::string_view text);
  static constexpr std::size_t quotedLimit = 64;
  void decimal(std::int64_t value);
  // A real as the tool writes it: the mark x and the 12 upper-case
  // hexadecimal digits of its stored bytes, byte 0 first.
  void hex(const rtl::Real6& x) {
    constexpr std::size_t length = 1 + 2 * sizeof x.bytes;
    if (capacity - used_ < length) flush();
    block_[used_] = 'x';
    char* const at = block_ + used_ + 1;
    if constexpr (std::endian::native == std::endian::little) {
      // Bytes 0 to 3 give digits 0 to 7, bytes 2 to 5 digits 4 to 11.
      std::uint32_t low;
      std::uint32_t high;
      std::memcpy(&low, x.bytes.data(), sizeof low);
      std::memcpy(&high, x.bytes.data() + 2, sizeof high);
      const std::uint64_t first = eightHexDigits(low);
      const std::uint64_t last = eightHexDigits(high);
      std::memcpy(at, &first, sizeof first);
      std::memcpy(at + 4, &last, sizeof last);
    } else {
      constexpr char digits[] = "0123456789ABCDEF";
      for (std::size_t i = 0; i < x.bytes.size(); ++i) {
        at[2 * i] = digits[x.bytes[i] >> 4];
        at[2 * i + 1] = digits[x.bytes[i] & 15];
      }
    }
    used_ += length;
  }

  // Writes out what the block holds; false once any write has failed. The
  // first failure ends the output: its bytes and all later ones are dropped.
  bool flush();
  // The host's error number of the failed write, 0 while none failed.
  int error() const { return error_; }

 private:
  // The eight upper-case hexadecimal digits of four bytes, the high digit
  // of the lowest byte first, in the order of memory. Every step works on
  // the eight digits at once.
  static std::uint64_t eightHexDigits(std::uint32_t bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    // Byte k into byte 2k, then its high digit into byte 2k, its low into 2k + 1.
    std::uint64_t x = bytes;
    x = (x | x << 16) & 0x0000FFFF0000FFFF;
    x = (x | x << 8) & 0x00FF00FF00FF00FF;
    const std::uint64_t digits = (x >> 4 & 0x000F000F000F000F) | (x & 0x000F000F000F000F) << 8;
    // '0' + d, and 7 more for d from 10 to 15, which carry into bit 4 with 6.
    const std::uint64_t letters = (digits + 6 * ones) >> 4 & ones;
    return digits + '0' * ones + letters * 7;
  }

  static constexpr std::size_t capacity = std::size_t{1} << 16;

  int descriptor_;
  bool failed_ = false;
  int error_ = 0;
  std::size_t used_ = 0;
  char block_[capacity];
};

}  // namespace real6tool
