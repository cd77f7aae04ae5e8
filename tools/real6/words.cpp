#include "words.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace real6tool {
namespace {

constexpr std::uint64_t ones = 0x0101010101010101;

// The first byte from 0 to 32 in [at, end), or end, where begin <= at is
// where the bytes that may be read start. Eight bytes at a time:
// (x - 0x21...) & ~x & 0x80... marks every byte below 0x21 that follows no
// marked byte, so the lowest mark is the first such byte.
const char* firstControlByte(const char* begin, const char* at, const char* end) {
  const auto marks = [](std::uint64_t x) { return (x - 0x21 * ones) & ~x & (0x80 * ones); };
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - at >= 8; at += 8) {
      std::uint64_t x;
      std::memcpy(&x, at, sizeof x);
      if (marks(x) != 0) return at + std::countr_zero(marks(x)) / 8;
    }
    // Fewer than eight left: the eight bytes that end the text, shifted so
    // that the first left is lowest; the zeros shifted in mark the end.
    if (at != end && end - begin >= 8) {
      std::uint64_t x;
      std::memcpy(&x, end - 8, sizeof x);
      x >>= 8 * (8 - (end - at));
      return at + std::countr_zero(marks(x)) / 8;
    }
  }
  while (at != end && static_cast<std::uint8_t>(*at) > ' ') ++at;
  return at;
}

}  // namespace

void Words::split(std::string_view line) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* at = begin;
  while (at != end) {
    if (*at == ' ' || *at == '\t') {
      ++at;
      continue;
    }
    const char* const start = at;
    // A word ends at a blank or a tab, found among the bytes below 33.
    do {
      at = firstControlByte(begin, at + 1, end);
    } while (at != end && *at != ' ' && *at != '\t');
    add(std::string_view(start, static_cast<std::size_t>(at - start)));
    if (at != end) ++at;  // the blank or tab that ended the word
  }
}

}  // namespace real6tool
