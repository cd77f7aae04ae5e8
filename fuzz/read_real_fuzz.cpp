// readReal over arbitrary file contents, in read statements as the
// programs make them: a few reads and then skipLine, until the data ends,
// and one statement more. The first byte of the input chooses how many
// bytes the host hands out per read (1 to 128), the second how many reads
// a statement makes (1 to 4); the rest is the file.
//
// Each value must be the one that the exact model of the arithmetic builds
// from the token by the reader's steps (its first 64 bytes only), bit for
// bit, and lie as close to the decimal number as those steps allow; a
// token is refused with 106 exactly where the model refuses it, and then
// only for bad syntax, an exponent out of range or a value beyond the
// largest real. After every read the count of bytes taken must be the
// model's: no reader takes byte 26 or goes past it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "input_model.h"
#include "memory_host.h"
#include "numtext.h"
#include "real6_model.h"
#include "realtext.h"
#include "rterror.h"
#include "textfile.h"

namespace {

using fuzzing::check;

// How far the reader's steps may take a value from the decimal number, as
// a fraction of it: up to two units in the last place for each digit taken
// in (a product by ten and a sum with a truncated addend), and ten more for
// the powers of ten and the one or two scalings. A unit in the last place
// is at most 2^-39 of the value.
long double tolerance(std::size_t digitCount) {
  return std::ldexp(static_cast<long double>(2 * digitCount + 10), -39);
}

// Judges a token's outcome against the decimal number it writes, computed
// in a wide binary float whose own error is far below the tolerance.
void checkAgainstDecimal(const fuzzing::TokenModel& model) {
  if (!model.wellFormed) return;
  long double digits = 0;
  for (const std::string_view part : {model.integerDigits, model.fractionDigits}) {
    for (const char c : part) digits = digits * 10 + (c - '0');
  }
  const long double decimal = digits * std::pow(10.0L, model.decimalExponent);
  const long double allowed =
      tolerance(model.integerDigits.size() + model.fractionDigits.size());
  if (!model.value) {
    const bool exponentOutOfRange = model.decimalExponent < rtl::smallestTokenExponent ||
                                    model.decimalExponent > rtl::largestTokenExponent;
    check(exponentOutOfRange || digits >= fuzzing::largestValue * (1 - allowed) ||
              decimal >= fuzzing::largestValue * (1 - allowed),
          "a well-formed token is refused only for its exponent or its size");
    return;
  }
  const long double value = std::fabs(fuzzing::wideValue(*model.value));
  if (value == 0) {
    check(decimal < fuzzing::smallestValue * (1 + allowed),
          "only a value below the smallest real reads as zero");
    return;
  }
  check(std::fabs(value - decimal) <= allowed * decimal,
        "a value read lies within the reader's rounding of its decimal number");
}

rtl::TextFile file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto blockLimit = static_cast<std::uint16_t>(1 + data[0] % 128);
  const int readsPerStatement = 1 + data[1] % 4;
  const std::uint8_t* contents = data + 2;
  const std::size_t length = size - 2;

  fuzzing::MemoryHost host;
  host.serve(contents, length, blockLimit);
  host.openInput(file);
  fuzzing::InputModel model(contents, length);

  bool failed = false;
  for (;;) {
    const bool lastStatement = model.atEnd();
    for (int read = 0; read < readsPerStatement; ++read) {
      rtl::Real6 expected{};
      if (!failed) {
        const std::string_view token = model.nextToken();
        if (!token.empty()) {
          const fuzzing::TokenModel tokenModel = fuzzing::readModel(token.substr(0, rtl::realTokenLimit));
          checkAgainstDecimal(tokenModel);
          failed = !tokenModel.value;
          if (tokenModel.value) expected = *tokenModel.value;
        }
      }
      const rtl::Real6 value = rtl::readReal(file);
      check(value == expected, "readReal gives the model's six bytes, zero after an error");
      check(rtl::IoResult == (failed ? rtl::error::invalidNumber : 0),
            "a refused token and only that sets 106");
      check(host.taken(file) == model.at(), "readReal takes exactly its token");
    }
    rtl::skipLine(file);
    if (!failed) model.skipLine();
    check(host.taken(file) == model.at(), "skipLine takes the rest of the line and its end");
    if (failed || lastStatement) break;
  }

  rtl::closeText(file);
  check(rtl::IoResult == (failed ? rtl::error::invalidNumber : 0), "closing the input adds no error");
  rtl::IoResult = 0;
  return 0;
}
