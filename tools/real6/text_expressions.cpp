// The reader and the writer work on text files. The tool gives them files
// in memory, served through the library's table of file services, so that
// a token is read and a field written exactly as a program does it.
#include "text_expressions.h"

#include <string>

#include "expressions.h"
#include "memory_host.h"
#include "rtl/realtext.h"
#include "rtl/rterror.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace real6tool {
namespace {

// The name of the one file an expression works on.
constexpr char scratchName[] = "real6.txt";

void quoted(std::string_view text, Output& out) {
  out.put('"');
  out.append(text);
  out.put('"');
}

void failure(std::int16_t number, Output& out) {
  out.append("error ");
  out.decimal(number);
}

}  // namespace

void readToken(std::string_view token, Output& out) {
  rtl::memory::MemoryHost host;
  host.file(scratchName).bytes = token;
  rtl::TextFile file{};
  rtl::bindText(file, rtl::literalText(scratchName));
  rtl::IoResult = 0;
  rtl::openRead(file);
  const rtl::Real6 value = rtl::readReal(file);
  const std::int16_t number = rtl::IoResult;
  rtl::closeText(file);
  rtl::IoResult = 0;
  if (number == 0) {
    out.hex(value);
  } else {
    failure(number, out);
  }
}

void digitsOf(const rtl::Real6& x, Output& out) {
  const rtl::RealDigits digits = rtl::realDigits(x);
  for (const std::uint8_t digit : digits.digits) out.put(static_cast<char>(digit));
  out.put(' ');
  out.decimal(digits.exponent);
}

void formatted(const rtl::Real6& x, std::int16_t p, Output& out) {
  const rtl::RealText text = rtl::formatReal(x, p);
  quoted(std::string_view(reinterpret_cast<const char*>(text.characters()), text.length()), out);
}

void written(const rtl::Real6& x, std::int16_t width, std::int16_t decimals, Output& out) {
  rtl::memory::MemoryHost host;
  rtl::TextFile file{};
  rtl::bindText(file, rtl::literalText(scratchName));
  rtl::IoResult = 0;
  rtl::openWrite(file);
  rtl::writeReal(file, x, width, decimals);
  rtl::closeText(file);
  const std::int16_t number = rtl::IoResult;
  rtl::IoResult = 0;
  if (number != 0) {
    failure(number, out);
    return;
  }
  quoted(host.file(scratchName).bytes, out);
}

}  // namespace real6tool
