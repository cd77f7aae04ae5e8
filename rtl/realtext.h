// Reals in text: reading a decimal token into a six-byte real, and the
// decimal digits, text and written field of a six-byte real.
#pragma once

#include <cstddef>
#include <cstdint>

#include "real6.h"
#include "textfile.h"

namespace rtl {

struct ParsedReal {
  Real6 value;
  bool failed;
  std::size_t charactersLeft;  // from where the scan stopped to the end
};

// Builds the value digit by digit with the six-byte arithmetic, then
// applies the decimal exponent by one or two scalings.
ParsedReal parseReal(const std::uint8_t* characters, std::size_t count);

// One real from the file; zero at the end of the data, zero and IoResult
// 106 for a malformed token, zero and nothing read while IoResult is set.
Real6 readReal(TextFile& file);

// The first twelve decimal digits of a real (not rounded) and its decimal
// exponent k: the magnitude is about d1.d2...d12 * 10^k.
struct RealDigits {
  std::uint8_t digits[12];  // '0' to '9'
  std::int16_t exponent;
};
RealDigits realDigits(const Real6& x);

// The text of a real: p >= 0 fixed notation with p decimals, p < 0
// exponent notation with -p significant digits.
struct RealText {
  char characters[64];
  std::uint8_t length;
};
RealText formatReal(const Real6& x, std::int16_t p);

// Writes the real right-aligned in width; decimals < 0 asks for exponent
// notation.
void writeReal(TextFile& file, const Real6& x, std::int16_t width, std::int16_t decimals);

}  // namespace rtl
