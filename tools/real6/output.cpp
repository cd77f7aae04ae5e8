#include "output.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace real6tool {

void Output::append(std::string_view text) {
  while (!text.empty()) {
    if (used_ == capacity) flush();
    const std::size_t count = text.size() < capacity - used_ ? text.size() : capacity - used_;
    std::memcpy(block_ + used_, text.data(), count);
    used_ += count;
    text.remove_prefix(count);
  }
}

void Output::quoted(std::string_view text) {
  put('\'');
  append(text);
  put('\'');
}

void Output::decimal(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

namespace {

// The eight upper-case hexadecimal digits of four bytes, the high digit of
// the lowest byte first, in the order of memory. Every step works on the
// eight digits at once.
std::uint64_t eightHexDigits(std::uint32_t bytes) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  // Byte k into byte 2k, then its high digit into byte 2k, its low into 2k + 1.
  std::uint64_t x = bytes;
  x = (x | x << 16) & 0x0000FFFF0000FFFF;
  x = (x | x << 8) & 0x00FF00FF00FF00FF;
  const std::uint64_t digits = (x >> 4 & (0x0F * ones) & 0x00FF00FF00FF00FF) |
                               (x & 0x000F000F000F000F) << 8;
  // '0' + d, and 7 more for d from 10 to 15, which carry into bit 4 with 6.
  const std::uint64_t letters = (digits + 6 * ones) >> 4 & ones;
  return digits + '0' * ones + letters * 7;
}

}  // namespace

void Output::hex(const rtl::Real6& x) {
  constexpr std::size_t length = 2 * sizeof x.bytes;
  if (capacity - used_ < length) flush();
  char* at = block_ + used_;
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
    for (const std::uint8_t byte : x.bytes) {
      *at++ = digits[byte >> 4];
      *at++ = digits[byte & 15];
    }
  }
  used_ += length;
}

bool Output::flush() {
  const char* at = block_;
  std::size_t left = used_;
  while (left > 0 && !failed_) {
    const ssize_t written = ::write(descriptor_, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      break;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  used_ = 0;
  return !failed_;
}

}  // namespace real6tool
