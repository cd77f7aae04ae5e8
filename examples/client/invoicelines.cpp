#include "invoicelines.h"

#include "rtl/numtext.h"
#include "rtl/realtext.h"
#include "rtl/stack.h"

namespace invoice {

std::int16_t lineCount;
InvoiceLine lines[maxLines];

namespace {

constexpr auto inputName = rtl::literalText("input.txt");

// Frames. readInvoice is called from the main file (a far return) with
// the file by reference and keeps its index as a local; readLine, called
// only from here (a near return), takes the file and the line by
// reference and keeps the quantity and the price.
constexpr rtl::FrameLayout readInvoiceFrame{4, rtl::frame::farReturn, rtl::frame::frameLink, 2};
constexpr rtl::FrameLayout readLineFrame{4 + 4, rtl::frame::nearReturn, rtl::frame::frameLink,
                                         2 + sizeof(rtl::Real6)};

// One read statement: quantity, price and description, then the line end.
// The amount follows once the statement has passed its check; an amount
// beyond the largest real ends the run with 205 at that line.
void readLine(rtl::TextFile& file, InvoiceLine& line) {
  const auto frame = rtl::enterRoutine(readLineFrame);
  const auto quantity = static_cast<std::int16_t>(rtl::readInteger(file));
  const rtl::Real6 price = rtl::readReal(file);
  rtl::readString(file, line.description);
  rtl::skipLine(file);
  rtl::checkIo();
  line.amount = rtl::checked::multiplyReal(rtl::integerToReal(quantity), price);
}

}  // namespace

void readInvoice(rtl::TextFile& file) {
  const auto frame = rtl::enterRoutine(readInvoiceFrame);
  rtl::bindText(file, inputName);
  rtl::openRead(file);
  rtl::checkIo();
  lineCount = static_cast<std::int16_t>(rtl::readInteger(file));
  rtl::skipLine(file);
  rtl::checkIo();
  if (lineCount < 0 || lineCount > maxLines) rtl::RunError(rtl::error::rangeCheck);
  for (std::int16_t k = 0; k < lineCount; ++k) readLine(file, lines[k]);
  rtl::closeText(file);
  rtl::checkIo();
}

}  // namespace invoice
