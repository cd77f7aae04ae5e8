/*
 * Writes the tool's help texts into an Output that the caller owns; nothing here flushes it or
 * reports a failure. The listing of expressions comes from the table behind expressions(), so a
 * new entry there shows up without a change here, while the fixed text above it has to be kept in
 * step by hand. The whole help and the help of one expression share the helpers that write a usage
 * and pad it to a column.
 */
#include "help.h"

#include <algorithm>
#include <cstddef>

namespace real6tool {
namespace {

// Has to count exactly what usageOf writes, the blank between name and usage included, or the
// meanings no longer line up.
std::size_t usageLength(const Expression& expression) {
  return expression.name.size() + 1 + expression.usage.size();
}

void usageOf(const Expression& expression, Output& out) {
  out.append(expression.name);
  out.put(' ');
  out.append(expression.usage);
}

// Writes nothing when used has already reached column, so a text that is too long pushes its line
// to the right and is not cut.
void padTo(std::size_t used, std::size_t column, Output& out) {
  for (std::size_t i = used; i < column; ++i) out.put(' ');
}

std::string_view kindText(OperandKind kind) {
  switch (kind) {
    case OperandKind::real:
      return "a real: x and 12 hexadecimal digits (the stored bytes), or a decimal number";
    case OperandKind::integer: return "a decimal integer, -2147483648 to 2147483647";
    case OperandKind::integer16: return "a decimal integer, -32768 to 32767";
    case OperandKind::text: return "any word, taken as it stands";
  }
  return "";
}

}  // namespace

void helpText(Output& out) {
  out.append(
      "usage: real6 [--] EXPRESSION   evaluates one expression (one argument is split at blanks)\n"
      "       real6                   evaluates one expression a line of standard input\n"
      "       real6 help [EXPRESSION] this text, or that of one expression; also --help, -h\n"
      "       real6 --version         the version\n"
      "\n"
      "A real operand (X, Y) is written one of two ways:\n"
      "  x7DCDCCCCCC4C  x and 12 hexadecimal digits, either case: the six stored bytes, two\n"
      "                 digits a byte, byte 0 first (this one is 0.1)\n"
      "  0.1  -2.5e3    any other word is a decimal number, read as a program reads it\n"
      "                 (123456789012 too)\n"
      "Every real in a result is written the first way, so a result is an operand of the same\n"
      "value.\n"
      "\n"
      "Exit status: 0 when every expression was valid and done; with arguments, 2 when the\n"
      "expression was not valid or failed; on standard input, where every line is answered\n"
      "(\"error: \" and the message for one that fails), 1 when any line failed; 2 when standard\n"
      "output could not be written or standard input not read.\n"
      "\n"
      "Expressions:\n");
  // One column for the meanings, two blanks right of the longest usage.
  std::size_t column = 0;
  // The widest usage must be known before the first line is written, hence two passes over the
  // table.
  for (const Expression& expression : expressions()) {
    column = std::max(column, usageLength(expression));
  }
  for (const Expression& expression : expressions()) {
    out.append("  ");
    usageOf(expression, out);
    // With a longest usage of 14 bytes, one of 9 is followed by 7 blanks, up to column 16.
    padTo(usageLength(expression), column + 2, out);
    out.append(expression.meaning);
    out.put('\n');
  }
}

void expressionHelp(const Expression& expression, Output& out) {
  out.append("real6 ");
  usageOf(expression, out);
  out.append("\n  ");
  out.append(expression.meaning);
  out.put('\n');
  // The operand names are the words of the usage, one for each kind.
  std::string_view names = expression.usage;
  // The kinds decide how many lines there are; should the usage have fewer words, the remaining
  // names are empty.
  for (const OperandKind kind : expression.kinds) {
    // Without a further blank find gives npos, which min turns into the rest of the word. For "X
    // Y" the first round takes "X" and leaves "Y", the second takes "Y" and leaves nothing.
    const std::size_t blank = std::min(names.find(' '), names.size());
    const std::string_view name = names.substr(0, blank);
    // The last word has no blank behind it, and remove_prefix must not go past the end.
    names.remove_prefix(std::min(blank + 1, names.size()));
    out.append("  ");
    out.append(name);
    padTo(name.size(), 8, out);
    out.append(kindText(kind));
    out.put('\n');
  }
}

void expressionNames(Output& out) {
  out.append("expressions:");
  for (const Expression& expression : expressions()) {
    out.put(' ');
    out.append(expression.name);
  }
  out.put('\n');
}

}  // namespace real6tool
