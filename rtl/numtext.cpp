// Integers in text.
#include "rtl/numtext.h"

#include <algorithm>
#include <cstring>

#include "rtl/rterror.h"

namespace rtl {

NumberToken scanNumberToken(TextFile& file, std::uint8_t limit) {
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

namespace {

// The reading of one integer in one pass: the token is judged while it is
// taken from the file, byte by byte, instead of being collected and parsed
// again. The judgement is that of parseInteger over the token's first 32
// bytes: an optional sign, then either "$" and hexadecimal digits or
// decimal digits, with at least one character after the sign and the "$",
// every character used, and the value within 32 bits (decimal: within
// 2147483647).
std::int32_t readIntegerToken(TextFile& file) {
  ReadCursor input(file);
  std::uint8_t byte = input.peek();
  while (byte <= blank && byte != endOfData) {
    input.take();
    byte = input.peek();
  }
  if (byte == endOfData) {  // an empty token
    input.finish();
    return 0;
  }

  // The token's first byte is above 32. `kept` counts the bytes judged;
  // every byte past the limit is taken and dropped. The value is held in 64
  // bits; once it is too large the token is malformed.
  const auto next = [&input]() {
    input.take();
    return input.peek();
  };
  std::uint8_t kept = 0;
  bool minus = false;
  bool malformed = false;
  if (byte == '+' || byte == '-') {
    minus = byte == '-';
    ++kept;
    byte = next();
    if (byte <= blank) malformed = true;  // nothing after the sign
  }
  std::uint64_t value = 0;
  if (byte == '$') {
    ++kept;
    byte = next();
    if (byte <= blank) malformed = true;  // nothing after the "$"
    for (; kept < integerTokenLimit; byte = next()) {
      std::uint32_t digit = byte - std::uint32_t{'0'};
      if (digit > 9) {
        const std::uint32_t letter = (byte | 0x20u) - std::uint32_t{'a'};
        if (letter >= 6) break;
        digit = letter + 10;
      }
      value = value * 16 + digit;
      ++kept;
      if (value > 0xFFFFFFFFu) [[unlikely]] malformed = true;
    }
  } else {
    for (; kept < integerTokenLimit; byte = next()) {
      const std::uint32_t digit = byte - std::uint32_t{'0'};
      if (digit > 9) break;
      value = value * 10 + digit;
      ++kept;
      if (value > 2147483647u) [[unlikely]] malformed = true;
    }
  }
  // The digits stopped at the end of the token, at a byte that is no digit
  // (the token is then malformed), or at the limit.
  if (byte > blank && kept < integerTokenLimit) malformed = true;
  while (byte > blank) byte = next();
  input.finish();
  if (malformed) {
    IoResult = error::invalidNumber;
    return 0;
  }
  const auto bits = static_cast<std::uint32_t>(value);
  return static_cast<std::int32_t>(minus ? 0u - bits : bits);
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
