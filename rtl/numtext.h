// Integers in text: the number token of a text file, the conversion of its
// characters to an integer, and the decimal text of an integer in a string.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace rtl {

// Bytes up to the blank, other than 26, separate number tokens.
inline constexpr std::uint8_t blank = 32;

namespace detail {
// The first step of the readers' common token: takes the separators that
// stand in the buffer, with no refill, and gives where the next byte lies
// there (the buffer's end when none is left).
inline const std::uint8_t* skipBufferedSeparators(TextFile& file) {
  const std::uint8_t* const end = file.buffer + file.end;
  const std::uint8_t* at = file.buffer + file.position;
  while (at != end && *at <= blank && *at != endOfData) ++at;
  file.position = static_cast<std::uint16_t>(at - file.buffer);
  return at;
}
}  // namespace detail

// Token limits: integers are judged by their first 32 bytes, reals by 64.
inline constexpr std::uint8_t integerTokenLimit = 32;
inline constexpr std::uint8_t realTokenLimit = 64;

struct NumberToken {
  std::uint8_t characters[realTokenLimit];
  std::uint8_t length;
};

// Skips bytes 0 to 32 other than 26, then collects the bytes above 32; the
// byte that ends the token stays unread. Bytes past the limit are taken
// from the file and dropped. A 26 or the end of the file gives an empty
// token. The file must have passed beginRead.
NumberToken scanNumberToken(TextFile& file, std::uint8_t limit);

struct ParsedInteger {
  std::int32_t value;
  bool failed;
  std::size_t charactersLeft;  // from where the scan stopped to the end
};

// Steps over an optional "+" or "-" at position `at` of the characters;
// true when it was a minus.
bool takeSign(const std::uint8_t* characters, std::size_t count, std::size_t& at);

// Decimal or "$" hexadecimal, with an optional sign; 32-bit limits.
ParsedInteger parseInteger(const std::uint8_t* characters, std::size_t count);

// One integer from the file; 0 at the end of the data, 0 and IoResult 106
// for a malformed token, 0 and nothing read while IoResult is non-zero.
std::int32_t readInteger(TextFile& file);

// The decimal text of the value right-aligned in width, cut at the
// destination's capacity.
void integerToText(std::int32_t value, std::int16_t width, TextDestination destination);

}  // namespace rtl
