#include "operands.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "rtl/numtext.h"
#include "rtl/realtext.h"

namespace real6tool {
namespace {

using rtl::Real6;

// The value of each byte as a hexadecimal digit, 16 for any other byte.
constexpr std::array<std::uint8_t, 256> hexValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(16);
  for (std::uint8_t c = 0; c < 10; ++c) values['0' + c] = c;
  for (std::uint8_t c = 0; c < 6; ++c) {
    values['A' + c] = static_cast<std::uint8_t>(10 + c);
    values['a' + c] = static_cast<std::uint8_t>(10 + c);
  }
  return values;
}();

constexpr std::uint64_t ones = 0x0101010101010101;

// Eight hexadecimal digits, the first in the lowest byte, as four bytes,
// the first two digits in the lowest; false when a byte is no digit.
// Every step works on the eight bytes at once, and no step carries from
// one byte into the next.
bool eightHexDigits(std::uint64_t x, std::uint32_t& bytes) {
  // A digit's value is its low four bits, a letter's (bit 6 set) those plus 9.
  const std::uint64_t values = ((x & (0x0F * ones)) + (x >> 6 & ones) * 9) & (0x0F * ones);
  // Each byte is a digit exactly when it is the digit its value is written
  // as, a letter in lower case: the byte with bit 5 set where bit 6 is.
  const std::uint64_t letters = (values + 6 * ones) >> 4 & ones;
  const std::uint64_t written = values + '0' * ones + letters * ('a' - '9' - 1);
  if (written != (x | (x >> 1 & (0x20 * ones)))) return false;
  // Two digits to a byte in the even bytes, then the even bytes together.
  std::uint64_t packed = ((values << 4) | (values >> 8)) & 0x00FF00FF00FF00FF;
  packed = (packed | packed >> 8) & 0x0000FFFF0000FFFF;
  bytes = static_cast<std::uint32_t>(packed | packed >> 16);
  return true;
}

// The mark and 12 digits of the stored bytes.
bool storedBytesOperand(std::string_view word, Real6& x) {
  if (word.size() != 1 + 2 * x.bytes.size() || (word[0] != 'x' && word[0] != 'X')) return false;
  const char* const digits = word.data() + 1;
  if constexpr (std::endian::native == std::endian::little) {
    // Digits 0 to 7 give bytes 0 to 3, digits 4 to 11 bytes 2 to 5.
    std::uint64_t first;
    std::uint64_t last;
    std::memcpy(&first, digits, sizeof first);
    std::memcpy(&last, digits + 4, sizeof last);
    std::uint32_t low;
    std::uint32_t high;
    if (!eightHexDigits(first, low) || !eightHexDigits(last, high)) return false;
    std::memcpy(x.bytes.data(), &low, sizeof low);
    std::memcpy(x.bytes.data() + 2, &high, sizeof high);
    return true;
  }
  unsigned invalid = 0;
  for (std::size_t i = 0; i < x.bytes.size(); ++i) {
    const unsigned high = hexValues[static_cast<std::uint8_t>(digits[2 * i])];
    const unsigned low = hexValues[static_cast<std::uint8_t>(digits[2 * i + 1])];
    invalid |= (high | low) & 16;
    x.bytes[i] = static_cast<std::uint8_t>(high << 4 | (low & 15));
  }
  return invalid == 0;
}

// Out of line: most operands are stored bytes.
[[gnu::noinline]] bool decimalOperand(std::string_view word, Real6& x) {
  if (word.empty()) return false;
  for (const char c : word) {
    if (static_cast<std::uint8_t>(c) <= ' ') return false;
  }
  const std::size_t length = std::min<std::size_t>(word.size(), rtl::realTokenLimit);
  const rtl::ParsedReal parsed =
      rtl::parseReal(reinterpret_cast<const std::uint8_t*>(word.data()), length);
  if (parsed.failed || parsed.charactersLeft != 0) return false;
  x = parsed.value;
  return true;
}

}  // namespace

bool realOperand(std::string_view word, Real6& x) {
  return storedBytesOperand(word, x) || decimalOperand(word, x);
}

bool integerOperand(std::string_view word, std::int32_t& value) {
  const bool plus = !word.empty() && word.front() == '+';
  if (plus) word.remove_prefix(1);
  if (word.empty() || (plus && word.front() == '-')) return false;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size();
}

}  // namespace real6tool
