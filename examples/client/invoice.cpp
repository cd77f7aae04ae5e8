// invoice: reads the lines of an invoice from "input.txt" and writes to
// "output.txt" each line's amount and description, then the total.
//
// Input: line 1 holds the number of invoice lines, 0 to 100; each later
// line a quantity (a whole number), a unit price (a real) and the rest of
// the line as the description, of which the first 40 characters count.
// Output: one line per invoice line, its amount (quantity times price) with
// two decimals right-aligned in 10 characters and the description as it
// stands, blank in front included; then the sum of the amounts and the word
// " total". A count outside 0 to 100 ends the run with 201, a malformed
// number with 106, an amount or a sum beyond the largest real with 205,
// each before "output.txt" is touched.
#include <cstdint>

#include "rtl/real6.h"
#include "rtl/realtext.h"
#include "rtl/runtime.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

#include "invoicelines.h"

namespace {

constexpr auto outputName = rtl::literalText("output.txt");
constexpr auto totalWord = rtl::literalText(" total");

constexpr std::int16_t amountWidth = 10;
constexpr std::int16_t amountDecimals = 2;

rtl::TextFile file;
rtl::Real6 total;
std::int16_t k;

}  // namespace

int main() {
  rtl::startRuntime();
  const auto frame = rtl::enterRoutine(rtl::frame::mainProgram(0));

  invoice::readInvoice(file);

  total = rtl::integerToReal(0);
  for (k = 0; k < invoice::lineCount; ++k) {
    total = rtl::checked::addReal(total, invoice::lines[k].amount);
  }

  rtl::bindText(file, outputName);
  rtl::openWrite(file);
  rtl::checkIo();
  for (k = 0; k < invoice::lineCount; ++k) {
    rtl::writeReal(file, invoice::lines[k].amount, amountWidth, amountDecimals);
    rtl::writeString(file, invoice::lines[k].description, 0);
    rtl::writeLineEnd(file);
    rtl::checkIo();
  }
  rtl::writeReal(file, total, amountWidth, amountDecimals);
  rtl::writeString(file, totalWord, 0);
  rtl::writeLineEnd(file);
  rtl::checkIo();
  rtl::closeText(file);
  rtl::checkIo();
  rtl::haltProgram(0);
}
