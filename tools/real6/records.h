// The expressions over files of six-byte records: the reals as they are
// stored in binary data, six bytes each in storage order, nothing between.
#pragma once

#include <span>

#include "expressions.h"

namespace real6tool {

// decode FILE: one line for each record, the real as the tool writes it, a
// blank, and the value as writeReal writes it in width 17 with exponent
// notation (a blank or "-", 11 significant digits, the exponent). A file
// whose size is not a whole number of records is refused, naming the
// record cut short, before any line is written.
bool decodeRecords(std::span<const Operand> operands, Reply& reply);

// encode TEXT BINARY: one real a line of TEXT, written as an operand is
// (the stored bytes or a decimal number, operands.h), blanks and tabs around it
// allowed; the records go to a new file beside BINARY, which replaces
// BINARY only once every line has been read and written, so a bad line
// leaves BINARY as it was. The result line is the count of records.
bool encodeRecords(std::span<const Operand> operands, Reply& reply);

}  // namespace real6tool
