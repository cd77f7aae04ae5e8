// realDigits, formatReal and writeReal over arbitrary reals, widths and
// counts of decimals. The input holds the six bytes of the real, then the
// width and the count of decimals as signed 16-bit numbers, low byte
// first; missing bytes are 0.
//
// The twelve digits must be those of the exact expansion of the scaled
// value that the model of the arithmetic computes, and describe the real
// within two units of their eleventh place's tenth; the text must be the
// one laid out from them by the rounding and layout rules, lie within half
// a unit of its last printed digit of the real, and read back, through the
// library's own reader, to the model's value (an eleven-digit exponent
// text within 7 units of its twelfth digit); the written field must be
// the text behind exactly max(0, width - length) blanks.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "checked_host.h"
#include "kept_digits.h"
#include "real6_model.h"
#include "rtl/realtext.h"
#include "rtl/rterror.h"
#include "rtl/textfile.h"

namespace {

using fuzzing::check;
using rtl::Real6;
namespace reference = fuzzing::reference;

using rtl_testing::powerOfTen;

// The digits by the model: the magnitude scaled by the estimated power of
// ten and corrected once, then floor(y * 10^11) taken exactly.
struct Digits {
  std::uint64_t twelve;  // d1 to d12 as one integer
  int exponent;
};

Digits digitsModel(const Real6& x) {
  if (x.bytes[0] == 0) return {0, 0};
  const Real6 magnitude = x.magnitude();
  const int b = magnitude.bytes[0] - 128;
  int k = static_cast<int>(std::floor((77.0 * b + 5) / 256));
  if (k == -39) k = -38;
  Real6 y = fuzzing::scaleModel(magnitude, -k).value;
  if (y.bytes[0] < 129) {
    y = reference::multiplyByTen(y).value;
    --k;
  }
  const reference::Exact e = reference::exact(y);
  check(e.power >= -39 && e.power <= -36, "the scaled value lies between 1 and 16");
  const reference::Wide scaled = reference::Wide{e.significand} * powerOfTen(11) >> -e.power;
  check(scaled >= powerOfTen(11) && scaled < powerOfTen(12),
        "the scaled value lies between 1 and 10");
  return {static_cast<std::uint64_t>(scaled), k};
}

// The text by the rules: n digits kept, rounded half away from zero on the
// twelve digits, then laid out in fixed or exponent notation.
std::string textModel(const Digits& digits, bool negative, int p) {
  p = std::clamp(p, -11, 11);
  const int n = p >= 0 ? p + digits.exponent + 1 : -p;
  const rtl_testing::KeptDigits rounded =
      rtl_testing::keptDigits(digits.twelve, digits.exponent, n);
  const std::string& kept = rounded.digits;
  const int k = rounded.exponent;
  std::size_t taken = 0;
  const auto next = [&] { return taken < kept.size() ? kept[taken++] : '0'; };

  std::string text;
  if (p >= 0) {
    if (negative) text += '-';
    if (k < 0) {
      text += '0';
    } else {
      for (int i = 0; i <= k; ++i) text += next();
    }
    if (p > 0) {
      text += '.';
      const int zeros = k < -1 ? std::min(-k - 1, p) : 0;
      text.append(static_cast<std::size_t>(zeros), '0');
      for (int i = zeros; i < p; ++i) text += next();
    }
    return text;
  }
  text += negative ? '-' : ' ';
  text += next();
  if (n > 1) {
    text += '.';
    for (int i = 1; i < n; ++i) text += next();
  }
  const int magnitude = std::abs(k);
  text += 'E';
  text += k < 0 ? '-' : '+';
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

std::string asString(const rtl::RealText& text) {
  return {reinterpret_cast<const char*>(text.characters()), text.length()};
}

void checkDigits(const Real6& x, const Digits& expected) {
  const rtl::RealDigits digits = rtl::realDigits(x);
  const std::string text(std::begin(digits.digits), std::end(digits.digits));
  const std::string expectedText =
      x.bytes[0] == 0 ? std::string(12, '0') : std::to_string(expected.twelve);
  check(text == expectedText, "the twelve digits of the exact expansion of the scaled value");
  check(digits.exponent == expected.exponent, "the decimal exponent of the digits");
  if (x.bytes[0] == 0) return;
  const long double described =
      static_cast<long double>(expected.twelve) * std::pow(10.0L, expected.exponent - 11);
  const long double magnitude = std::fabs(fuzzing::wideValue(x));
  check(std::fabs(described - magnitude) <= 2e-11L * magnitude,
        "the digits describe the real within two units of the twelfth digit");
}

// The text lies within half a unit of its last kept digit of the real,
// plus the error of the twelve digits; and reading it gives the model's
// value, close to the text's own number.
void checkText(const Real6& x, const Digits& digits, int p, const std::string& text) {
  p = std::clamp(p, -11, 11);
  const int n = p >= 0 ? p + digits.exponent + 1 : -p;
  const long double printed = std::strtold(text.c_str(), nullptr);
  const long double magnitude = std::fabs(fuzzing::wideValue(x));
  if (x.isNegative()) check(text[0] == '-', "a negative real's text begins with a minus");
  if (n < 0) {
    check(printed == 0, "no digit kept prints zero");
  } else {
    const int kept = std::min(n, 11);
    const long double halfUnit = 0.5L * std::pow(10.0L, digits.exponent - kept + 1);
    check(std::fabs(std::fabs(printed) - magnitude) <= halfUnit + 2e-11L * magnitude,
          "the text lies within half a unit of its last digit of the real");
  }

  const std::string_view token = std::string_view(text).substr(text[0] == ' ' ? 1 : 0);
  const rtl::ParsedReal back =
      rtl::parseReal(reinterpret_cast<const std::uint8_t*>(token.data()), token.size());
  const fuzzing::TokenModel model = fuzzing::readModel(token);
  check(model.wellFormed, "every text of a real is a well-formed token");
  check(back.failed == !model.value && back.value == model.value.value_or(Real6{}) &&
            (back.failed || back.charactersLeft == 0),
        "a text reads back as the model reads it");
  if (p == -11) {
    check(!back.failed, "an eleven-digit exponent text always reads back");
    const long double distance = std::fabs(std::fabs(fuzzing::wideValue(back.value)) - magnitude);
    check(distance * 1e11L <= 7 * magnitude,
          "an eleven-digit text reads back within 7 units of its twelfth digit");
    check(back.value.isNegative() == (x.isNegative() && x.bytes[0] != 0),
          "the sign survives the text");
  }
}

rtl::TextFile file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t input[10] = {};
  std::copy_n(data, std::min(size, sizeof input), input);
  Real6 x;
  std::copy_n(input, 6, x.bytes.begin());
  const auto width = static_cast<std::int16_t>(input[6] | input[7] << 8);
  const auto decimals = static_cast<std::int16_t>(input[8] | input[9] << 8);

  const Digits digits = digitsModel(x);
  checkDigits(x, digits);

  // The digits parameter of the writer: the decimals, or for exponent
  // notation as many digits as fill the width, two at the least.
  const int writerP = decimals >= 0 ? decimals : std::min(6 - int{width}, -2);
  // Besides the two asked for: eleven significant digits, and the two
  // decimals of the programs.
  for (const int p : {int{decimals}, writerP, -11, 2}) {
    const std::string text = asString(rtl::formatReal(x, static_cast<std::int16_t>(p)));
    check(text == textModel(digits, x.isNegative(), p), "formatReal lays out the rounded digits");
    check(!text.empty() && text.size() <= 52, "a text of 1 to 52 bytes");
    checkText(x, digits, p, text);
  }

  fuzzing::CheckedHost host;
  host.openOutput(file);
  rtl::writeReal(file, x, width, decimals);
  rtl::closeText(file);
  check(rtl::IoResult == 0, "writing a real to a working disk adds no error");
  const std::string text = textModel(digits, x.isNegative(), writerP);
  std::string field(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))),
                    ' ');
  field += text;
  check(host.written() == field, "writeReal writes the text behind max(0, width - length) blanks");
  return 0;
}
