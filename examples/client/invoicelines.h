// The lines of an invoice and their reading, the unit of invoice that
// takes in "input.txt".
#pragma once

#include <cstdint>

#include "rtl/real6.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace invoice {

inline constexpr std::int16_t maxLines = 100;

// One invoice line: quantity times unit price, and the description.
struct InvoiceLine {
  rtl::Real6 amount;
  rtl::ShortText<40> description;
};

// The input, as read by readInvoice.
extern std::int16_t lineCount;
extern InvoiceLine lines[maxLines];

// Binds the file to "input.txt" and reads it whole: line 1 the number of
// invoice lines, 0 to maxLines (else the run ends with 201 before the next
// line is read), then each line's quantity, unit price and description;
// closes it. Every open, read statement and close is checked.
void readInvoice(rtl::TextFile& file);

}  // namespace invoice
