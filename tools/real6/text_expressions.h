// The expressions of the real6 tool that go through reals in text: reading
// a token from a file, the twelve digits, the text and the written field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "real6.h"

namespace real6tool {

// What readReal makes of a file holding just the token: 12 hexadecimal
// digits, or "error" and the error number it leaves in IoResult.
std::string readToken(std::string_view token);

// The twelve digits of realDigits, one blank, and the exponent k.
std::string digitsOf(const rtl::Real6& x);

// The text of formatReal between double quotes.
std::string formatted(const rtl::Real6& x, std::int16_t p);

// The exact bytes writeReal puts out, between double quotes.
std::string written(const rtl::Real6& x, std::int16_t width, std::int16_t decimals);

}  // namespace real6tool
