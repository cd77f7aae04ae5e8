// The expressions of the real6 tool that go through reals in text: reading
// a token from a file, the twelve digits, the text and the written field.
// Each writes its result into the output block.
#pragma once

#include <cstdint>
#include <string_view>

#include "output.h"
#include "rtl/real6.h"

namespace real6tool {

// What readReal makes of a file holding just the token: 12 hexadecimal
// digits, or "error" and the error number it leaves in IoResult.
void readToken(std::string_view token, Output& out);

// The twelve digits of realDigits, one blank, and the exponent k.
void digitsOf(const rtl::Real6& x, Output& out);

// The text of formatReal between double quotes.
void formatted(const rtl::Real6& x, std::int16_t p, Output& out);

// The exact bytes writeReal puts out, between double quotes.
void written(const rtl::Real6& x, std::int16_t width, std::int16_t decimals, Output& out);

}  // namespace real6tool
