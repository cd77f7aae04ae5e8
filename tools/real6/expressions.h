// The expressions of the real6 tool: a table of names, the kinds of their
// operands and the handler that gives the result line. Adding an expression
// is adding one row to the table in expressions.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "real6.h"

namespace real6tool {

// What an operand is written as.
enum class OperandKind : std::uint8_t {
  real,     // exactly 12 hexadecimal digits, the six bytes in storage order, any case
  integer,  // a decimal signed 32-bit integer
  integer16,  // a decimal signed 16-bit integer (a width, a count of decimals)
  text,     // any token, taken as it stands
};

struct Operand {
  rtl::Real6 real;
  std::int32_t integer;
  std::string_view text;
};

struct Expression {
  std::string_view name;
  std::span<const OperandKind> kinds;
  std::string_view usage;    // the operands as help shows them, e.g. "X Y"
  std::string_view meaning;  // what the result line holds
  std::string (*evaluate)(std::span<const Operand> operands);
};

std::span<const Expression> expressions();

// One expression, already split into words: the result line, or the
// message that says what is wrong with it.
struct Outcome {
  bool malformed;
  std::string line;
};
Outcome evaluate(std::span<const std::string_view> words);

// Appends the words of a line, separated by blanks and tabs, to words.
void splitWords(std::string_view line, std::vector<std::string_view>& words);

// The help text, one expression a line.
std::string helpText();
// The names of the expressions in one line.
std::string expressionNames();

// The 12 upper-case hexadecimal digits of a real, byte 0 first.
std::string hexOf(const rtl::Real6& x);

// The exact value of a real as a decimal fraction, e.g. "-0.5".
std::string exactDecimal(const rtl::Real6& x);

}  // namespace real6tool
