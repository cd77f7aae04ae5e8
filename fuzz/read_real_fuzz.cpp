// readReal over arbitrary file contents, in read statements as the
// programs make them (read_statements.h gives the frame and the layout of
// the input), with a failing read of the host now and then.
//
// Each value must be the one that the exact model of the arithmetic builds
// from the token by the reader's steps (its first 64 bytes only), bit for
// bit, and lie as close to the decimal number as those steps allow; a
// token is refused with 106 exactly where the model refuses it, and then
// only for bad syntax, an exponent out of range or a value beyond the
// largest real. After every read the count of bytes taken must be the
// model's: no reader takes byte 26 or goes past it, and a read failure
// ends the token in progress as the end of the data would.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "checked_host.h"
#include "read_statements.h"
#include "real6_model.h"
#include "rtl/numtext.h"
#include "rtl/realtext.h"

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
  const long double allowed = tolerance(model.integerDigits.size() + model.fractionDigits.size());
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runStatements<rtl::Real6>(data, size, rtl::realTokenLimit, rtl::readReal,
                                     [](std::string_view token) -> std::optional<rtl::Real6> {
                                       const fuzzing::TokenModel model = fuzzing::readModel(token);
                                       checkAgainstDecimal(model);
                                       return model.value;
                                     });
  return 0;
}
