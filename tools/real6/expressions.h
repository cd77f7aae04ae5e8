// The expressions of the real6 tool: a table of names, the kinds of their
// operands and the handler that gives the result. Adding an expression is
// adding one row to the table in expressions.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "output.h"
#include "rtl/real6.h"
#include "words.h"

namespace real6tool {

// What an operand is written as.
enum class OperandKind : std::uint8_t {
  real,       // a six-byte real: the stored bytes or a decimal number (operands.h)
  integer,    // a decimal signed 32-bit integer
  integer16,  // a decimal signed 16-bit integer (a width, a count of decimals)
  text,       // any word, taken as it stands (a token, a file name)
};

struct Operand {
  rtl::Real6 real;
  std::int32_t integer;
  std::string_view text;
};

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
// The expression of that name, or nullptr.
const Expression* findExpression(std::string_view name);

// Evaluates one expression: its result lines, or one message line that
// says what is wrong with it. False when it was malformed or failed.
bool evaluate(const Words& words, Reply& reply);

// "unknown expression 'pow' (real6 help lists them)" and the line end.
void unknownExpression(std::string_view name, Reply& reply);

}  // namespace real6tool
