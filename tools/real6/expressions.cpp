// The expressions of the real6 tool. Every handler calls the flagged form of
// the library's operation, so that a failure becomes a word of the result
// line and never ends the run. Nothing here allocates: operands live in a
// small array, results go straight into the output block.
#include "expressions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include "rtl/numtext.h"
#include "rtl/realtext.h"
#include "records.h"
#include "text_expressions.h"

namespace real6tool {
namespace {

using rtl::Real6;
using rtl::RealFailure;
using rtl::RealResult;

// ---------------------------------------------------------------------------
// Result words.
// ---------------------------------------------------------------------------

void hexOrFailure(const RealResult& result, std::string_view failure, Output& out) {
  if (result.failure == RealFailure::none) {
    out.hex(result.value);
  } else {
    out.append(failure);
  }
}

void arithmetic(const RealResult& result, Output& out) {
  switch (result.failure) {
    case RealFailure::none: out.hex(result.value); return;
    case RealFailure::zeroDivisor: out.append("zero-divisor"); return;
    default: out.append("overflow"); return;
  }
}

void integerOrOutOfRange(const rtl::IntegerResult& result, Output& out) {
  if (result.failure == RealFailure::none) {
    out.decimal(result.value);
  } else {
    out.append("out-of-range");
  }
}

// ---------------------------------------------------------------------------
// show: the bytes taken apart, and the exact value.
// ---------------------------------------------------------------------------

void hexDigits(std::uint64_t value, int count, Output& out) {
  constexpr char digits[] = "0123456789ABCDEF";
  for (int shift = 4 * (count - 1); shift >= 0; shift -= 4) out.put(digits[(value >> shift) & 15]);
}

std::uint64_t fractionOf(const Real6& x) {
  std::uint64_t fraction = 0;
  for (std::size_t i = 5; i >= 1; --i) fraction = fraction << 8 | x.bytes[i];
  return fraction & ((std::uint64_t{1} << 39) - 1);
}

// "7DCDCCCCCC4C sign + exponent 7D (2^-4) fraction 4CCCCCCCCD value 0.1000...".
void show(const Real6& x, Output& out) {
  const int exponent = x.bytes[0];
  out.hex(x);
  out.append(" sign ");
  out.put(x.isNegative() ? '-' : '+');
  out.append(" exponent ");
  hexDigits(static_cast<std::uint64_t>(exponent), 2, out);
  if (exponent == 0) {
    out.append(" (zero)");
  } else {
    out.append(" (2^");
    out.decimal(exponent - 129);
    out.put(')');
  }
  out.append(" fraction ");
  hexDigits(fractionOf(x), 10, out);
  out.append(" value ");
  exactDecimal(x, out);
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
constexpr std::array<Kind, 2> twoTexts = {Kind::text, Kind::text};
constexpr std::array<Kind, 2> realAndInteger16 = {Kind::real, Kind::integer16};
constexpr std::array<Kind, 3> realAndTwoInteger16 = {Kind::real, Kind::integer16, Kind::integer16};

using Operands = std::span<const Operand>;

std::int16_t low16(std::int32_t value) { return static_cast<std::int16_t>(value); }

std::int16_t scalingCount(std::int32_t n) {
  // Any count beyond 16 bits is outside -38..38 as well, and fails the same.
  constexpr std::int32_t limit = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(n > limit ? limit : n < -limit ? -limit : n);
}

constexpr Expression table[] = {
    {"cmp", twoReals, "X Y", "less, equal or greater",
     [](Operands o, Output& out) {
       switch (rtl::compareReal(o[0].real, o[1].real)) {
         case rtl::Ordering::less: out.append("less"); return;
         case rtl::Ordering::equal: out.append("equal"); return;
         default: out.append("greater"); return;
       }
     },
     nullptr},
    {"add", twoReals, "X Y", "X + Y: 12 hex digits or overflow",
     [](Operands o, Output& out) { arithmetic(rtl::addReal(o[0].real, o[1].real), out); }, nullptr},
    {"sub", twoReals, "X Y", "X - Y: 12 hex digits or overflow",
     [](Operands o, Output& out) { arithmetic(rtl::subtractReal(o[0].real, o[1].real), out); },
     nullptr},
    {"mul", twoReals, "X Y", "X * Y: 12 hex digits or overflow",
     [](Operands o, Output& out) { arithmetic(rtl::multiplyReal(o[0].real, o[1].real), out); },
     nullptr},
    {"div", twoReals, "X Y", "X / Y: 12 hex digits, overflow or zero-divisor",
     [](Operands o, Output& out) { arithmetic(rtl::divideReal(o[0].real, o[1].real), out); },
     nullptr},
    {"mul10", oneReal, "X", "ten times |X|: 12 hex digits or overflow",
     [](Operands o, Output& out) { hexOrFailure(rtl::multiplyByTen(o[0].real), "overflow", out); },
     nullptr},
    {"scale", realAndInteger, "X N", "X * 10^N: 12 hex digits or failed",
     [](Operands o, Output& out) {
       hexOrFailure(rtl::scaleByPowerOfTen(o[0].real, scalingCount(o[1].integer)), "failed", out);
     },
     nullptr},
    {"int", oneInteger, "I", "the real equal to I: 12 hex digits",
     [](Operands o, Output& out) { out.hex(rtl::integerToReal(o[0].integer)); }, nullptr},
    {"trunc", oneReal, "X", "X cut towards zero: an integer or out-of-range",
     [](Operands o, Output& out) { integerOrOutOfRange(rtl::truncateReal(o[0].real), out); },
     nullptr},
    {"round", oneReal, "X", "X rounded half away from zero: an integer or out-of-range",
     [](Operands o, Output& out) { integerOrOutOfRange(rtl::roundReal(o[0].real), out); },
     nullptr},
    {"show", oneReal, "X", "the bytes, sign, exponent byte, fraction and exact value of X",
     [](Operands o, Output& out) { show(o[0].real, out); }, nullptr},
    {"read", oneText, "TOKEN",
     "what reading a file holding just TOKEN gives: 12 hex digits or error 106",
     [](Operands o, Output& out) { readToken(o[0].text, out); }, nullptr},
    {"digits", oneReal, "X", "the twelve decimal digits of X, a blank and the decimal exponent",
     [](Operands o, Output& out) { digitsOf(o[0].real, out); }, nullptr},
    {"format", realAndInteger16, "X P",
     "the text of X, P decimals (P < 0: -P digits with exponent), in double quotes",
     [](Operands o, Output& out) { formatted(o[0].real, low16(o[1].integer), out); }, nullptr},
    {"write", realAndTwoInteger16, "X W D",
     "the bytes written for X, width W and D decimals, in double quotes",
     [](Operands o, Output& out) {
       written(o[0].real, low16(o[1].integer), low16(o[2].integer), out);
     },
     nullptr},
    {"decode", oneText, "FILE",
     "a line a 6-byte record of FILE: 12 hex digits, the value in width 17",
     nullptr, decodeRecords},
    {"encode", twoTexts, "TEXT BINARY",
     "one real a line of TEXT as 6-byte records in BINARY: the count",
     nullptr, encodeRecords},
};

// ---------------------------------------------------------------------------
// Operands.
// ---------------------------------------------------------------------------

// The value of each byte as a hexadecimal digit, 16 for any other byte.
constexpr std::array<std::uint8_t, 256> hexValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(16);
  for (std::uint8_t c = 0; c < 10; ++c) values['0' + c] = c;
  for (std::uint8_t c = 0; c < 6; ++c) {
    values['A' + c] = static_cast<std::uint8_t>(10 + c);
    values['a' + c] = static_cast<std::uint8_t>(10 + c);
  }
  return values;
}();

constexpr std::uint64_t ones = 0x0101010101010101;

// Eight hexadecimal digits, the first in the lowest byte, as four bytes,
// the first two digits in the lowest; false when a byte is no digit.
// Every step works on the eight bytes at once, and no step carries from
// one byte into the next.
bool eightHexDigits(std::uint64_t x, std::uint32_t& bytes) {
  // A digit's value is its low four bits, a letter's (bit 6 set) those plus 9.
  const std::uint64_t values = ((x & (0x0F * ones)) + (x >> 6 & ones) * 9) & (0x0F * ones);
  // Each byte is a digit exactly when it is the digit its value is written
  // as, a letter in lower case: the byte with bit 5 set where bit 6 is.
  const std::uint64_t letters = (values + 6 * ones) >> 4 & ones;
  const std::uint64_t written = values + '0' * ones + letters * ('a' - '9' - 1);
  if (written != (x | (x >> 1 & (0x20 * ones)))) return false;
  // Two digits to a byte in the even bytes, then the even bytes together.
  std::uint64_t packed = ((values << 4) | (values >> 8)) & 0x00FF00FF00FF00FF;
  packed = (packed | packed >> 8) & 0x0000FFFF0000FFFF;
  bytes = static_cast<std::uint32_t>(packed | packed >> 16);
  return true;
}

bool hexOperand(std::string_view word, Real6& x) {
  if (word.size() != 2 * x.bytes.size()) return false;
  if constexpr (std::endian::native == std::endian::little) {
    // Digits 0 to 7 give bytes 0 to 3, digits 4 to 11 bytes 2 to 5.
    std::uint64_t first;
    std::uint64_t last;
    std::memcpy(&first, word.data(), sizeof first);
    std::memcpy(&last, word.data() + 4, sizeof last);
    std::uint32_t low;
    std::uint32_t high;
    if (!eightHexDigits(first, low) || !eightHexDigits(last, high)) return false;
    std::memcpy(x.bytes.data(), &low, sizeof low);
    std::memcpy(x.bytes.data() + 2, &high, sizeof high);
    return true;
  }
  unsigned invalid = 0;
  for (std::size_t i = 0; i < x.bytes.size(); ++i) {
    const unsigned high = hexValues[static_cast<std::uint8_t>(word[2 * i])];
    const unsigned low = hexValues[static_cast<std::uint8_t>(word[2 * i + 1])];
    invalid |= (high | low) & 16;
    x.bytes[i] = static_cast<std::uint8_t>(high << 4 | (low & 15));
  }
  return invalid == 0;
}

// Out of line: most operands are hexadecimal digits.
[[gnu::noinline]] bool decimalOperand(std::string_view word, Real6& x) {
  if (word.empty()) return false;
  for (const char c : word) {
    if (static_cast<std::uint8_t>(c) <= ' ') return false;
  }
  const std::size_t length = std::min<std::size_t>(word.size(), rtl::realTokenLimit);
  const rtl::ParsedReal parsed =
      rtl::parseReal(reinterpret_cast<const std::uint8_t*>(word.data()), length);
  if (parsed.failed || parsed.charactersLeft != 0) return false;
  x = parsed.value;
  return true;
}

bool parseInteger(std::string_view word, std::int32_t& value) {
  const bool plus = !word.empty() && word.front() == '+';
  if (plus) word.remove_prefix(1);
  if (word.empty() || (plus && word.front() == '-')) return false;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size();
}

// The first byte from 0 to 32 in [at, end), or end, where begin <= at is
// where the bytes that may be read start. Eight bytes at a time:
// (x - 0x21...) & ~x & 0x80... marks every byte below 0x21 that follows no
// marked byte, so the lowest mark is the first such byte.
const char* firstControlByte(const char* begin, const char* at, const char* end) {
  const auto marks = [](std::uint64_t x) { return (x - 0x21 * ones) & ~x & (0x80 * ones); };
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - at >= 8; at += 8) {
      std::uint64_t x;
      std::memcpy(&x, at, sizeof x);
      if (marks(x) != 0) return at + std::countr_zero(marks(x)) / 8;
    }
    // Fewer than eight left: the eight bytes that end the text, shifted so
    // that the first left is lowest; the zeros shifted in mark the end.
    if (at != end && end - begin >= 8) {
      std::uint64_t x;
      std::memcpy(&x, end - 8, sizeof x);
      x >>= 8 * (8 - (end - at));
      return at + std::countr_zero(marks(x)) / 8;
    }
  }
  while (at != end && static_cast<std::uint8_t>(*at) > ' ') ++at;
  return at;
}

// A name of up to 8 bytes packed into one number, byte 0 lowest.
constexpr std::uint64_t packedName(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = name.size(); i-- > 0;) key = key << 8 | static_cast<std::uint8_t>(name[i]);
  return key;
}

constexpr auto packedNames = [] {
  std::array<std::uint64_t, std::size(table)> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = packedName(table[i].name);
  return keys;
}();
static_assert(std::all_of(std::begin(table), std::end(table),
                          [](const Expression& e) { return e.name.size() <= 8; }),
              "every name fits into its packed form");

// One comparison of numbers for each row: the packed name and its length.
const Expression* find(std::string_view name) {
  if (name.size() > 8) return nullptr;
  const std::uint64_t key = packedName(name);
  for (std::size_t i = 0; i < packedNames.size(); ++i) {
    if (packedNames[i] == key && table[i].name.size() == name.size()) return &table[i];
  }
  return nullptr;
}

// Reads the operands of the words after the name; false, with the message
// written, for the first one that is not of its kind.
bool readOperands(const Expression& expression, const Words& words, Operand* operands,
                  Reply& reply) {
  for (std::size_t i = 0; i < expression.kinds.size(); ++i) {
    Operand& operand = operands[i];
    const std::string_view word = words[i + 1];
    operand.text = word;
    const char* wrong = nullptr;
    switch (expression.kinds[i]) {
      case OperandKind::real:
        if (!hexOperand(word, operand.real) && !decimalOperand(word, operand.real)) {
          wrong = " is not a real: 12 hexadecimal digits, byte 0 first, or a decimal number";
        }
        break;
      case OperandKind::integer:
        if (!parseInteger(word, operand.integer)) wrong = " is not a decimal 32-bit integer";
        break;
      case OperandKind::integer16:
        if (!parseInteger(word, operand.integer) || operand.integer < -32768 ||
            operand.integer > 32767) {
          wrong = " is not a decimal 16-bit integer";
        }
        break;
      case OperandKind::text:
        break;
    }
    if (wrong != nullptr) {
      Output& out = reply.message();
      out.quoted(word);
      out.append(wrong);
      out.put('\n');
      return false;
    }
  }
  return true;
}

void usageOf(const Expression& expression, Output& out) {
  out.append(expression.name);
  out.put(' ');
  out.append(expression.usage);
}

}  // namespace

std::span<const Expression> expressions() { return table; }

bool realOperand(std::string_view word, Real6& x) {
  return hexOperand(word, x) || decimalOperand(word, x);
}

void exactDecimal(const Real6& x, Output& out) {
  if (x.isZero()) {
    out.put('0');
    return;
  }
  // The value is M * 2^p with M the 40-bit significand and p = e - 168,
  // from -167 to 87. Decimal digits, least significant first: M * 2^p for
  // p >= 0, and M * 5^-p with the point -p places from the right for p < 0;
  // M * 5^167 has fewer than 130 digits, and 168 places hold every fraction.
  std::array<std::uint8_t, 176> digits{};
  std::size_t count = 0;
  for (std::uint64_t m = (std::uint64_t{1} << 39) | fractionOf(x); m != 0; m /= 10) {
    digits[count++] = static_cast<std::uint8_t>(m % 10);
  }
  const int power = x.bytes[0] - 168;
  const unsigned factor = power < 0 ? 5 : 2;
  for (int i = 0; i < (power < 0 ? -power : power); ++i) {
    unsigned carry = 0;
    for (std::size_t d = 0; d < count; ++d) {
      const unsigned product = digits[d] * factor + carry;
      digits[d] = static_cast<std::uint8_t>(product % 10);
      carry = product / 10;
    }
    if (carry != 0) digits[count++] = static_cast<std::uint8_t>(carry);
  }
  const std::size_t fractionPlaces = power < 0 ? static_cast<std::size_t>(-power) : 0;
  count = std::max(count, fractionPlaces + 1);  // the places above are zeros already

  if (x.isNegative()) out.put('-');
  for (std::size_t i = count; i-- > fractionPlaces;) out.put(static_cast<char>('0' + digits[i]));
  std::size_t last = 0;  // the lowest non-zero fraction digit
  while (last < fractionPlaces && digits[last] == 0) ++last;
  if (last < fractionPlaces) {
    out.put('.');
    for (std::size_t i = fractionPlaces; i-- > last;) out.put(static_cast<char>('0' + digits[i]));
  }
}

void Words::split(std::string_view line) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* at = begin;
  while (at != end) {
    if (*at == ' ' || *at == '\t') {
      ++at;
      continue;
    }
    const char* const start = at;
    // A word ends at a blank or a tab, found among the bytes below 33.
    do {
      at = firstControlByte(begin, at + 1, end);
    } while (at != end && *at != ' ' && *at != '\t');
    add(std::string_view(start, static_cast<std::size_t>(at - start)));
    if (at != end) ++at;  // the blank or tab that ended the word
  }
}

bool evaluate(const Words& words, Reply& reply) {
  if (words.count() == 0) {
    reply.message().append("no expression\n");
    return false;
  }
  const Expression* expression = find(words[0]);
  if (expression == nullptr) {
    Output& out = reply.message();
    out.append("unknown expression ");
    out.quoted(words[0]);
    out.append(" (real6 help lists them)\n");
    return false;
  }
  const std::size_t expected = expression->kinds.size();
  if (words.count() - 1 != expected) {
    Output& out = reply.message();
    out.decimal(static_cast<std::int64_t>(expected));
    out.append(expected == 1 ? " operand expected: " : " operands expected: ");
    usageOf(*expression, out);
    out.put('\n');
    return false;
  }
  std::array<Operand, maxOperands> operands;
  if (!readOperands(*expression, words, operands.data(), reply)) return false;
  const std::span<const Operand> given(operands.data(), expected);
  if (expression->result != nullptr) {
    expression->result(given, reply.results);
    reply.results.put('\n');
    return true;
  }
  if (expression->run(given, reply)) return true;
  reply.messages.put('\n');
  return false;
}

void helpText(Output& out) {
  out.append(
      "real6 EXPRESSION, or expressions one a line on standard input; real6 --version prints\n"
      "the version.\n"
      "X and Y are six-byte reals: a word of exactly 12 hexadecimal digits is the six bytes,\n"
      "byte 0 first (7DCDCCCCCC4C is 0.1); any other word is a decimal number, read as a\n"
      "program reads it (0.1, -2.5e3; a point or a sign makes 123456789012. a decimal).\n");
  // One column for the meanings, two blanks right of the longest usage.
  std::size_t column = 0;
  for (const Expression& expression : table) {
    column = std::max(column, expression.name.size() + 1 + expression.usage.size());
  }
  for (const Expression& expression : table) {
    out.append("  ");
    usageOf(expression, out);
    const std::size_t used = expression.name.size() + 1 + expression.usage.size();
    for (std::size_t i = used; i < column + 2; ++i) out.put(' ');
    out.append(expression.meaning);
    out.put('\n');
  }
}

void expressionNames(Output& out) {
  out.append("expressions:");
  for (const Expression& expression : table) {
    out.put(' ');
    out.append(expression.name);
  }
  out.put('\n');
}

}  // namespace real6tool
