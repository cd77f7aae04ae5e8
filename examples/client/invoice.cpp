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

#include <rtl/numtext.h>
#include <rtl/real6.h>
#include <rtl/realtext.h>
#include <rtl/rterror.h>
#include <rtl/shorttext.h>
#include <rtl/textfile.h>

namespace {

constexpr auto inputName = rtl::literalText("input.txt");
constexpr auto outputName = rtl::literalText("output.txt");
constexpr auto totalWord = rtl::literalText(" total");

constexpr std::int16_t maxLines = 100;
constexpr std::int16_t amountWidth = 10;
constexpr std::int16_t amountDecimals = 2;

struct InvoiceLine {
  rtl::Real6 amount;
  rtl::ShortText<40> description;
};

// The data of the run, all global.
rtl::TextFile file;
std::int16_t lineCount;
InvoiceLine lines[maxLines];
rtl::Real6 total;
std::int16_t k;

// readLine takes the line by reference (4 bytes) in a near call and keeps
// the quantity (2 bytes) and the price (6 bytes) as locals.
constexpr rtl::FrameLayout readLineFrame{4, rtl::frame::nearReturn, rtl::frame::frameLink,
                                         2 + sizeof(rtl::Real6)};

// One read statement: quantity, price and description, then the line end;
// the amount follows once the statement has passed its check.
void readLine(InvoiceLine& line) {
  const auto frame = rtl::enterRoutine(readLineFrame);
  const auto quantity = static_cast<std::int16_t>(rtl::readInteger(file));
  const rtl::Real6 price = rtl::readReal(file);
  rtl::readString(file, line.description);
  rtl::skipLine(file);
  rtl::checkIo();
  line.amount = rtl::checked::multiplyReal(rtl::integerToReal(quantity), price);
}

}  // namespace

int main() {
  rtl::startRuntime();
  const auto frame = rtl::enterRoutine(rtl::frame::mainProgram(0));

  rtl::bindText(file, inputName);
  rtl::openRead(file);
  rtl::checkIo();
  lineCount = static_cast<std::int16_t>(rtl::readInteger(file));
  rtl::skipLine(file);
  rtl::checkIo();
  if (lineCount < 0 || lineCount > maxLines) rtl::RunError(rtl::error::rangeCheck);
  for (k = 0; k < lineCount; ++k) readLine(lines[k]);
  rtl::closeText(file);
  rtl::checkIo();

  total = rtl::integerToReal(0);
  for (k = 0; k < lineCount; ++k) total = rtl::checked::addReal(total, lines[k].amount);

  rtl::bindText(file, outputName);
  rtl::openWrite(file);
  rtl::checkIo();
  for (k = 0; k < lineCount; ++k) {
    rtl::writeReal(file, lines[k].amount, amountWidth, amountDecimals);
    rtl::writeString(file, lines[k].description, 0);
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
