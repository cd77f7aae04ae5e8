// Reals in text: reading a decimal token into a six-byte real, and the
// decimal digits, text and written field of a six-byte real.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtl/real6.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace rtl {

struct ParsedReal {
  Real6 value;
  bool failed;
  std::size_t charactersLeft;  // from where the scan stopped to the end
};

// The decimal exponents a token may have after its digits are taken in:
// below -36 the value is scaled twice, first by 10^-36.
inline constexpr std::int16_t smallestTokenExponent = -74;
inline constexpr std::int16_t largestTokenExponent = 38;

// Builds the value digit by digit with the six-byte arithmetic (each digit
// by multiplyByTen and addReal), then applies the decimal exponent by one
// or two scalings. The value is zero after a failure.
//
// Any count of characters is taken, not only the 64 of a token that
// readReal passes: the digits after the point are counted in std::size_t,
// which no count of characters can wrap, so every count means what it
// says. More than 137 of them put the decimal exponent below -74 whatever
// the exponent part adds, and the parse fails.
ParsedReal parseReal(const std::uint8_t* characters, std::size_t count);

// One real from the file; zero at the end of the data, zero and IoResult
// 106 for a malformed token, zero and nothing read while IoResult is set.
Real6 readReal(TextFile& file);

// The first twelve decimal digits of a real (cut, not rounded) and its
// decimal exponent k: the magnitude is about d1.d2...d12 * 10^k. Zero has
// twelve zeros and k = 0.
inline constexpr std::size_t generatedDigits = 12;
struct RealDigits {
  std::uint8_t digits[generatedDigits];  // '0' to '9'
  std::int16_t exponent;
};
RealDigits realDigits(const Real6& x);

// The text of a real, 1 to 52 characters, in a 64-byte work buffer (the
// length and 63 characters): p >= 0 fixed notation with p decimals, p < 0
// exponent notation with -p significant digits. p is limited to -11..11.
using RealText = ShortText<63>;
RealText formatReal(const Real6& x, std::int16_t p);

// Writes the real right-aligned in width; decimals < 0 asks for exponent
// notation with max(2, width - 6) significant digits (at most 11).
void writeReal(TextFile& file, const Real6& x, std::int16_t width, std::int16_t decimals);

}  // namespace rtl
