// Integers in text.
#include "rtl/numtext.h"

#include <algorithm>
#include <cstring>

#include "rtl/rterror.h"

namespace rtl {

bool takeSign(const std::uint8_t* characters, std::size_t count, std::size_t& at) {
  if (at >= count || (characters[at] != '+' && characters[at] != '-')) return false;
  return characters[at++] == '-';
}

// The bodies of scanNumberToken and parseInteger, inline in this file so
// that the general path of readInteger, which reads every token that
// crosses a block, makes no call for them.
namespace {

inline NumberToken scanToken(TextFile& file, std::uint8_t limit) {
  NumberToken token;
  std::uint8_t length = 0;
  ReadCursor input(file);
  std::uint8_t byte = input.peek();
  while (byte <= blank && byte != endOfData) {
    input.take();
    byte = input.peek();
  }
  while (byte > blank) {
    input.take();
    if (length < limit) token.characters[length++] = byte;
    byte = input.peek();
  }
  input.finish();
  token.length = length;
  return token;
}

inline ParsedInteger judgeInteger(const std::uint8_t* characters, std::size_t count) {
  constexpr ParsedInteger failure{0, true, 0};
  if (count == 0) return failure;
  std::size_t at = 0;
  const bool minus = takeSign(characters, count, at);
  if (at == count) return failure;
  // The value is held in 64 bits, where one more digit cannot wrap; once it
  // passes the limit the number fails.
  std::uint64_t value = 0;
  if (characters[at] == '$') {
    ++at;
    if (at == count) return failure;
    for (; at < count; ++at) {
      const std::uint8_t c = characters[at];
      std::uint32_t digit = c - std::uint32_t{'0'};
      if (digit > 9) {
        const std::uint32_t letter = (c | 0x20u) - std::uint32_t{'a'};
        if (letter >= 6) break;
        digit = letter + 10;
      }
      value = value * 16 + digit;
      if (value > 0xFFFFFFFFu) return failure;
    }
  } else {
    for (; at < count; ++at) {
      const std::uint32_t digit = characters[at] - std::uint32_t{'0'};
      if (digit > 9) break;
      value = value * 10 + digit;
      if (value > 2147483647u) return failure;
    }
  }
  const auto bits = static_cast<std::uint32_t>(value);
  return {static_cast<std::int32_t>(minus ? 0u - bits : bits), false, count - at};
}

}  // namespace

NumberToken scanNumberToken(TextFile& file, std::uint8_t limit) { return scanToken(file, limit); }

ParsedInteger parseInteger(const std::uint8_t* characters, std::size_t count) {
  return judgeInteger(characters, count);
}

namespace {

// The general reading of one integer: the token, judged by parseInteger on
// its first 32 bytes, with every one of them used.
std::int32_t readIntegerToken(TextFile& file) {
  const NumberToken token = scanToken(file, integerTokenLimit);
  if (token.length == 0) return 0;
  const ParsedInteger parsed = judgeInteger(token.characters, token.length);
  if (parsed.failed || parsed.charactersLeft != 0) {
    IoResult = error::invalidNumber;
    return 0;
  }
  return parsed.value;
}

}  // namespace

std::int32_t readInteger(TextFile& file) {
  if (!beginRead(file)) return 0;
  // The common token first: blanks, an optional "-", one to nine decimal
  // digits and a byte below 33 behind them, all in the buffer. Nine digits
  // cannot pass 2147483647, nor ten bytes the limit of 32. Anything else
  // goes to the general reading above: this path then has taken only the
  // blanks in the buffer, and the general one goes on from there.
  const std::uint8_t* const buffer = file.buffer;
  const std::uint8_t* const end = buffer + file.end;
  const std::uint8_t* at = detail::skipBufferedSeparators(file);
  if (at == end || *at == endOfData) return readIntegerToken(file);
  const bool minus = *at == '-';
  const std::uint8_t* const digits = at + (minus ? 1 : 0);
  at = digits;
  std::uint32_t value = 0;
  for (std::uint32_t digit; at != end && (digit = *at - std::uint32_t{'0'}) <= 9; ++at) {
    value = value * 10 + digit;
  }
  const auto count = at - digits;
  if (at == end || *at > blank || count == 0 || count > 9) return readIntegerToken(file);
  file.position = static_cast<std::uint16_t>(at - buffer);
  return static_cast<std::int32_t>(minus ? 0u - value : value);
}

void integerToText(std::int32_t value, std::int16_t width, TextDestination destination) {
  // The text alone, as it stands, the only use in the programs: its
  // characters go straight into the destination.
  const std::uint32_t magnitude = detail::magnitudeOf(value);
  const int length = detail::decimalDigitCount(magnitude) + (value < 0 ? 1 : 0);
  if (length <= destination.capacity() && width <= length) {
    destination.setLength(static_cast<std::uint8_t>(length));
    if (value < 0) destination[1] = '-';
    detail::putDecimalDigits(magnitude, destination.characters() + length);
    return;
  }
  const IntegerText text = formatInteger(value);
  const int digits = std::min<int>(text.length, destination.capacity());
  const int field = std::max<int>(std::min<int>(width, destination.capacity()), digits);
  // Short runs, byte by byte: no call for a handful of characters.
  std::uint8_t* at = destination.characters();
  for (int k = field - digits; k > 0; --k) *at++ = ' ';
  for (int k = 0; k < digits; ++k) *at++ = static_cast<std::uint8_t>(text.characters[k]);
  destination.setLength(static_cast<std::uint8_t>(field));
}

}  // namespace rtl
