// The operands of the tool's expressions, read from their words.
//
// A real is written in one of two ways that no word can share:
//   x7DCDCCCCCC4C  the stored bytes: the mark x (or X) and 12 hexadecimal
//                  digits of either case, two a byte, byte 0 first;
//   0.1, -2.5e3    any other word is a decimal number, read as readReal
//                  reads it from a file that holds just that word.
// A decimal number begins with a sign, a digit or a point, never with the
// mark, so "123456789012" is a decimal like any other. Every real the tool
// writes in a result is spelt the first way, so that each result is an
// operand of the same value.
#pragma once

#include <cstdint>
#include <string_view>

#include "rtl/real6.h"

namespace real6tool {

// The mark before the 12 digits of the stored bytes, as the tool writes it.
inline constexpr char storedBytesMark = 'x';

// The value of a real operand; false when the word is neither spelling,
// or holds a byte from 0 to 32 (which would end a token in a file).
bool realOperand(std::string_view word, rtl::Real6& x);

// A decimal integer with an optional sign; false beyond 32 bits.
bool integerOperand(std::string_view word, std::int32_t& value);

// What the messages say a real operand must be.
inline constexpr std::string_view notAReal =
    " is not a real: x and 12 hexadecimal digits (the stored bytes, byte 0 first), or a decimal "
    "number";

}  // namespace real6tool
