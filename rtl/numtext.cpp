// Integers in text.
#include "numtext.h"

#include <algorithm>
#include <cstring>

#include "rterror.h"

namespace rtl {
namespace {

constexpr std::uint8_t blank = 32;

}  // namespace

NumberToken scanNumberToken(TextFile& file, std::uint8_t limit) {
  NumberToken token{};
  std::uint8_t byte = peekChar(file).byte;
  while (byte <= blank && byte != endOfData) {
    takeChar(file);
    byte = peekChar(file).byte;
  }
  while (byte > blank) {
    takeChar(file);
    if (token.length < limit) token.characters[token.length++] = byte;
    byte = peekChar(file).byte;
  }
  return token;
}

bool takeSign(const std::uint8_t* characters, std::size_t count, std::size_t& at) {
  if (at >= count || (characters[at] != '+' && characters[at] != '-')) return false;
  return characters[at++] == '-';
}

ParsedInteger parseInteger(const std::uint8_t* characters, std::size_t count) {
  constexpr ParsedInteger failure{0, true, 0};
  if (count == 0) return failure;
  std::size_t at = 0;
  const bool minus = takeSign(characters, count, at);
  if (at == count) return failure;
  std::uint32_t value = 0;
  if (characters[at] == '$') {
    ++at;
    if (at == count) return failure;
    for (; at < count; ++at) {
      const std::uint8_t c = characters[at];
      std::uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - std::uint32_t{'0'};
      } else if ((c | 0x20u) >= 'a' && (c | 0x20u) <= 'f') {
        digit = (c | 0x20u) - 'a' + 10u;
      } else {
        break;
      }
      if (value > (0xFFFFFFFFu - digit) / 16) return failure;
      value = value * 16 + digit;
    }
  } else {
    for (; at < count; ++at) {
      const std::uint8_t c = characters[at];
      if (c < '0' || c > '9') break;
      const std::uint32_t digit = c - std::uint32_t{'0'};
      if (value > (2147483647u - digit) / 10) return failure;
      value = value * 10 + digit;
    }
  }
  if (minus) value = 0u - value;
  return {static_cast<std::int32_t>(value), false, count - at};
}

std::int32_t readInteger(TextFile& file) {
  if (!beginRead(file)) return 0;
  const NumberToken token = scanNumberToken(file, integerTokenLimit);
  if (token.length == 0) return 0;
  const ParsedInteger parsed = parseInteger(token.characters, token.length);
  if (parsed.failed || parsed.charactersLeft != 0) {
    IoResult = error::invalidNumber;
    return 0;
  }
  return parsed.value;
}

void integerToText(std::int32_t value, std::int16_t width, TextDestination destination) {
  const IntegerText text = formatInteger(value);
  const int digits = std::min<int>(text.length, destination.capacity());
  const int field = std::max<int>(std::min<int>(width, destination.capacity()), digits);
  std::memset(destination.characters(), ' ', static_cast<std::size_t>(field - digits));
  std::memcpy(destination.characters() + (field - digits), text.characters,
              static_cast<std::size_t>(digits));
  destination.setLength(static_cast<std::uint8_t>(field));
}

}  // namespace rtl
