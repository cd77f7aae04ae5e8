// The expressions of the real6 tool. Every handler calls the flagged form of
// the library's operation, so that a failure becomes a word of the result
// line and never ends the run.
#include "expressions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <vector>

#include "text_expressions.h"

namespace real6tool {
namespace {

using rtl::Real6;
using rtl::RealFailure;
using rtl::RealResult;

// ---------------------------------------------------------------------------
// Result words.
// ---------------------------------------------------------------------------

std::string hexOrFailure(const RealResult& result, std::string_view failure) {
  return result.failure == RealFailure::none ? hexOf(result.value) : std::string(failure);
}

std::string arithmetic(const RealResult& result) {
  switch (result.failure) {
    case RealFailure::none: return hexOf(result.value);
    case RealFailure::zeroDivisor: return "zero-divisor";
    default: return "overflow";
  }
}

std::string integerOrOutOfRange(const rtl::IntegerResult& result) {
  return result.failure == RealFailure::none ? std::to_string(result.value) : "out-of-range";
}

// ---------------------------------------------------------------------------
// show: the bytes taken apart, and the exact value.
// ---------------------------------------------------------------------------

std::string hexDigits(std::uint64_t value, int count) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(count), '0');
  for (int i = count - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 15];
  return text;
}

std::uint64_t fractionOf(const Real6& x) {
  std::uint64_t fraction = 0;
  for (std::size_t i = 5; i >= 1; --i) fraction = fraction << 8 | x.bytes[i];
  return fraction & ((std::uint64_t{1} << 39) - 1);
}

// "7DCDCCCCCC4C sign + exponent 7D (2^-4) fraction 4CCCCCCCCD value 0.1000...".
std::string show(const Real6& x) {
  const int exponent = x.bytes[0];
  std::string line = hexOf(x);
  line += " sign ";
  line += (x.bytes[5] & 0x80) != 0 ? '-' : '+';
  line += " exponent " + hexDigits(static_cast<std::uint64_t>(exponent), 2);
  if (exponent == 0) {
    line += " (zero)";
  } else {
    line += " (2^";
    line += std::to_string(exponent - 129);
    line += ')';
  }
  line += " fraction " + hexDigits(fractionOf(x), 10);
  line += " value " + exactDecimal(x);
  return line;
}

// ---------------------------------------------------------------------------
// The table.
// ---------------------------------------------------------------------------

using Kind = OperandKind;
constexpr std::array<Kind, 1> oneReal = {Kind::real};
constexpr std::array<Kind, 2> twoReals = {Kind::real, Kind::real};
constexpr std::array<Kind, 2> realAndInteger = {Kind::real, Kind::integer};
constexpr std::array<Kind, 1> oneInteger = {Kind::integer};
constexpr std::array<Kind, 1> oneText = {Kind::text};
constexpr std::array<Kind, 2> realAndInteger16 = {Kind::real, Kind::integer16};
constexpr std::array<Kind, 3> realAndTwoInteger16 = {Kind::real, Kind::integer16, Kind::integer16};

std::int16_t low16(std::int32_t value) { return static_cast<std::int16_t>(value); }

std::int16_t scalingCount(std::int32_t n) {
  // Any count beyond 16 bits is outside -38..38 as well, and fails the same.
  constexpr std::int32_t limit = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(n > limit ? limit : n < -limit ? -limit : n);
}

const Expression table[] = {
    {"cmp", twoReals, "X Y", "less, equal or greater",
     [](std::span<const Operand> o) -> std::string {
       switch (rtl::compareReal(o[0].real, o[1].real)) {
         case rtl::Ordering::less: return "less";
         case rtl::Ordering::equal: return "equal";
         default: return "greater";
       }
     }},
    {"add", twoReals, "X Y", "X + Y: 12 hex digits or overflow",
     [](std::span<const Operand> o) { return arithmetic(rtl::addReal(o[0].real, o[1].real)); }},
    {"sub", twoReals, "X Y", "X - Y: 12 hex digits or overflow",
     [](std::span<const Operand> o) {
       return arithmetic(rtl::subtractReal(o[0].real, o[1].real));
     }},
    {"mul", twoReals, "X Y", "X * Y: 12 hex digits or overflow",
     [](std::span<const Operand> o) {
       return arithmetic(rtl::multiplyReal(o[0].real, o[1].real));
     }},
    {"div", twoReals, "X Y", "X / Y: 12 hex digits, overflow or zero-divisor",
     [](std::span<const Operand> o) { return arithmetic(rtl::divideReal(o[0].real, o[1].real)); }},
    {"mul10", oneReal, "X", "ten times |X|: 12 hex digits or overflow",
     [](std::span<const Operand> o) { return hexOrFailure(rtl::multiplyByTen(o[0].real), "overflow"); }},
    {"scale", realAndInteger, "X N", "X * 10^N: 12 hex digits or failed",
     [](std::span<const Operand> o) {
       return hexOrFailure(rtl::scaleByPowerOfTen(o[0].real, scalingCount(o[1].integer)), "failed");
     }},
    {"int", oneInteger, "I", "the real equal to I: 12 hex digits",
     [](std::span<const Operand> o) { return hexOf(rtl::integerToReal(o[0].integer)); }},
    {"trunc", oneReal, "X", "X cut towards zero: an integer or out-of-range",
     [](std::span<const Operand> o) { return integerOrOutOfRange(rtl::truncateReal(o[0].real)); }},
    {"round", oneReal, "X", "X rounded half away from zero: an integer or out-of-range",
     [](std::span<const Operand> o) { return integerOrOutOfRange(rtl::roundReal(o[0].real)); }},
    {"show", oneReal, "X", "the bytes, sign, exponent byte, fraction and exact value of X",
     [](std::span<const Operand> o) { return show(o[0].real); }},
    {"read", oneText, "TOKEN", "what reading a file holding just TOKEN gives: 12 hex digits or error 106",
     [](std::span<const Operand> o) { return readToken(o[0].text); }},
    {"digits", oneReal, "X", "the twelve decimal digits of X, a blank and the decimal exponent",
     [](std::span<const Operand> o) { return digitsOf(o[0].real); }},
    {"format", realAndInteger16, "X P",
     "the text of X, P decimals (P < 0: -P digits with exponent), in double quotes",
     [](std::span<const Operand> o) { return formatted(o[0].real, low16(o[1].integer)); }},
    {"write", realAndTwoInteger16, "X W D",
     "the bytes written for X, width W and D decimals, in double quotes",
     [](std::span<const Operand> o) {
       return written(o[0].real, low16(o[1].integer), low16(o[2].integer));
     }},
};

// ---------------------------------------------------------------------------
// Operands.
// ---------------------------------------------------------------------------

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool parseReal(std::string_view word, Real6& x) {
  if (word.size() != 12) return false;
  for (std::size_t i = 0; i < 6; ++i) {
    const int high = hexValue(word[2 * i]);
    const int low = hexValue(word[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    x.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

bool parseInteger(std::string_view word, std::int32_t& value) {
  const bool plus = !word.empty() && word.front() == '+';
  if (plus) word.remove_prefix(1);
  if (word.empty() || (plus && word.front() == '-')) return false;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size();
}

std::string quoted(std::string_view word) {
  std::string text(1, '\'');
  text.append(word);
  text += '\'';
  return text;
}

Outcome malformed(std::string message) { return {true, std::move(message)}; }

}  // namespace

std::span<const Expression> expressions() { return table; }

std::string hexOf(const Real6& x) {
  std::string text;
  for (const std::uint8_t byte : x.bytes) text += hexDigits(byte, 2);
  return text;
}

std::string exactDecimal(const Real6& x) {
  if (x.bytes[0] == 0) return "0";
  // The value is M * 2^p with M the 40-bit significand and p = e - 168.
  // Decimal digits, least significant first: M * 2^p for p >= 0, and
  // M * 5^-p with the point -p places from the right for p < 0.
  std::vector<std::uint8_t> digits;
  for (std::uint64_t m = (std::uint64_t{1} << 39) | fractionOf(x); m != 0; m /= 10) {
    digits.push_back(static_cast<std::uint8_t>(m % 10));
  }
  const int power = x.bytes[0] - 168;
  const auto multiply = [&digits](unsigned factor) {
    unsigned carry = 0;
    for (std::uint8_t& digit : digits) {
      const unsigned product = digit * factor + carry;
      digit = static_cast<std::uint8_t>(product % 10);
      carry = product / 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(static_cast<std::uint8_t>(carry % 10));
  };
  for (int i = 0; i < (power < 0 ? -power : power); ++i) multiply(power < 0 ? 5 : 2);
  const std::size_t fractionPlaces = power < 0 ? static_cast<std::size_t>(-power) : 0;
  while (digits.size() <= fractionPlaces) digits.push_back(0);

  std::string text = (x.bytes[5] & 0x80) != 0 ? "-" : "";
  for (std::size_t i = digits.size(); i-- > fractionPlaces;) text += static_cast<char>('0' + digits[i]);
  std::size_t last = 0;  // the lowest non-zero fraction digit
  while (last < fractionPlaces && digits[last] == 0) ++last;
  if (last < fractionPlaces) {
    text += '.';
    for (std::size_t i = fractionPlaces; i-- > last;) text += static_cast<char>('0' + digits[i]);
  }
  return text;
}

void splitWords(std::string_view line, std::vector<std::string_view>& words) {
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
}

Outcome evaluate(std::span<const std::string_view> words) {
  if (words.empty()) return malformed("no expression");
  const Expression* expression = nullptr;
  for (const Expression& candidate : table) {
    if (candidate.name == words[0]) expression = &candidate;
  }
  if (expression == nullptr) {
    return malformed("unknown expression " + quoted(words[0]) + " (real6 help lists them)");
  }
  const std::string usage = std::string(expression->name) + " " + std::string(expression->usage);
  const std::span<const std::string_view> written = words.subspan(1);
  if (written.size() != expression->kinds.size()) {
    return malformed(std::to_string(expression->kinds.size()) + " operand" +
                     (expression->kinds.size() == 1 ? "" : "s") + " expected: " + usage);
  }
  std::vector<Operand> operands(written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    Operand& operand = operands[i];
    operand.text = written[i];
    switch (expression->kinds[i]) {
      case OperandKind::real:
        if (!parseReal(written[i], operand.real)) {
          return malformed(quoted(written[i]) + " is not a real: 12 hexadecimal digits, byte 0 first");
        }
        break;
      case OperandKind::integer:
        if (!parseInteger(written[i], operand.integer)) {
          return malformed(quoted(written[i]) + " is not a decimal 32-bit integer");
        }
        break;
      case OperandKind::integer16:
        if (!parseInteger(written[i], operand.integer) || operand.integer < -32768 ||
            operand.integer > 32767) {
          return malformed(quoted(written[i]) + " is not a decimal 16-bit integer");
        }
        break;
      case OperandKind::text:
        break;
    }
  }
  return {false, expression->evaluate(operands)};
}

std::string helpText() {
  std::string text =
      "real6 EXPRESSION, or expressions one a line on standard input; real6 --version prints\n"
      "the version.\n"
      "X and Y are six-byte reals as 12 hexadecimal digits, byte 0 first (7DCDCCCCCC4C is 0.1).\n";
  const auto usageOf = [](const Expression& expression) {
    return "  " + std::string(expression.name) + " " + std::string(expression.usage);
  };
  // One column for the meanings, two blanks right of the longest usage.
  std::size_t column = 0;
  for (const Expression& expression : table) column = std::max(column, usageOf(expression).size());
  for (const Expression& expression : table) {
    std::string usage = usageOf(expression);
    usage.resize(column + 2, ' ');
    text += usage + std::string(expression.meaning) + "\n";
  }
  return text;
}

std::string expressionNames() {
  std::string names = "expressions:";
  for (const Expression& expression : table) {
    names += ' ';
    names += expression.name;
  }
  return names;
}

}  // namespace real6tool
