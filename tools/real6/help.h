// What real6 says about itself: the whole help, the help of one expression,
// and the names of the expressions.
#pragma once

#include "expressions.h"
#include "output.h"

namespace real6tool {

// The usage, the two spellings of a real, the exit statuses, and every
// expression a line.
void helpText(Output& out);
// One expression: its usage and meaning, and a line for each operand.
void expressionHelp(const Expression& expression, Output& out);
// The names of the expressions in one line, with its line end.
void expressionNames(Output& out);

}  // namespace real6tool
