// The expressions of the real6 tool: a table of names, the kinds of their
// operands and the handler that gives the result. Adding an expression is
// adding one row to the table in expressions.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "output.h"
#include "rtl/real6.h"

namespace real6tool {

// What an operand is written as.
enum class OperandKind : std::uint8_t {
  real,       // a six-byte real: 12 hexadecimal digits, or a decimal number (see realOperand)
  integer,    // a decimal signed 32-bit integer
  integer16,  // a decimal signed 16-bit integer (a width, a count of decimals)
  text,       // any word, taken as it stands (a token, a file name)
};

struct Operand {
  rtl::Real6 real;
  std::int32_t integer;
  std::string_view text;
};

inline constexpr std::size_t maxOperands = 3;

// Where an expression's lines go: results to one output, messages to
// another. With arguments the messages go to standard error after
// "real6: "; on standard input they are result lines after "error: ".
struct Reply {
  Output& results;
  Output& messages;
  std::string_view prefix;

  // Begins a message line; the one who wrote the message ends the line.
  Output& message() {
    if (&messages != &results) results.flush();
    messages.append(prefix);
    return messages;
  }
};

struct Expression {
  std::string_view name;
  std::span<const OperandKind> kinds;
  std::string_view usage;    // the operands as help shows them, e.g. "X Y"
  std::string_view meaning;  // what the result holds
  // One of the two is set. result writes the text of a one-line result.
  // run writes any number of result lines, or a message without its line
  // end; it tells whether it succeeded.
  void (*result)(std::span<const Operand> operands, Output& out);
  bool (*run)(std::span<const Operand> operands, Reply& reply);
};

std::span<const Expression> expressions();

// The words of one expression: the first few kept, all of them counted.
class Words {
 public:
  static constexpr std::size_t kept = 1 + maxOperands;

  void clear() { count_ = 0; }
  void add(std::string_view word) {
    if (count_ < kept) words_[count_] = word;
    ++count_;
  }
  // Adds the words of a line, separated by blanks and tabs.
  void split(std::string_view line);

  std::size_t count() const { return count_; }
  // Word i, for i below both count() and kept.
  std::string_view operator[](std::size_t i) const { return words_[i]; }

 private:
  std::array<std::string_view, kept> words_{};
  std::size_t count_ = 0;
};

// Evaluates one expression: its result lines, or one message line that
// says what is wrong with it. False when it was malformed or failed.
bool evaluate(const Words& words, Reply& reply);

// A real written as an operand. A word of exactly 12 hexadecimal digits,
// any case, is the six bytes in storage order, byte 0 first; any other word
// is a decimal number, read as readReal reads it from a file that holds
// just that word (only the first 64 bytes count). False when it is
// neither, or holds a byte from 0 to 32, which would end the token.
bool realOperand(std::string_view word, rtl::Real6& x);

// The help text, one expression a line.
void helpText(Output& out);
// The names of the expressions in one line, with its line end.
void expressionNames(Output& out);

// The exact value of a real as a decimal fraction, e.g. "-0.5".
void exactDecimal(const rtl::Real6& x, Output& out);

}  // namespace real6tool
