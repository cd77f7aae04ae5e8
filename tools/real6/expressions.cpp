// The expressions of the real6 tool. Every handler calls the flagged form of
// the library's operation, so that a failure becomes a word of the result
// line and never ends the run. Nothing here allocates: operands live in a
// small array, results go straight into the output block.
#include "expressions.h"

#include <algorithm>
#include <array>
#include <limits>

#include "exact_decimal.h"
#include "operands.h"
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
  // The failure kind itself is dropped and the caller's word stands for all of them: "overflow"
  // for mul10, "failed" for scale, where a bad count and an overflow read the same.
  if (result.failure == RealFailure::none) {
    out.hex(result.value);
  } else {
    out.append(failure);
  }
}

// Shared by add, sub, mul and div. Just a zero divisor has a word of its own; any other failure,
// including a kind added to RealFailure later, comes out as "overflow".
void arithmetic(const RealResult& result, Output& out) {
  switch (result.failure) {
    case RealFailure::none: out.hex(result.value); return;
    case RealFailure::zeroDivisor: out.append("zero-divisor"); return;
    default: out.append("overflow"); return;
  }
}

// Shared by trunc and round. The value is printed just when there is no failure, so a number in
// the result line is a real answer and not a leftover.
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
  // Starts at the highest of the count digits and goes down four bits at a time. With count 2 and
  // value 7D the shifts are 4 and 0, giving '7' then 'D'. Bits above the count digits are dropped
  // without notice, so count has to cover the value.
  for (int shift = 4 * (count - 1); shift >= 0; shift -= 4) out.put(digits[(value >> shift) & 15]);
}

// "x7DCDCCCCCC4C sign + exponent 7D (2^-4) fraction 4CCCCCCCCD value 0.1000...":
// the exponent byte, the power of two it stands for, and the 39 fraction
// bits (ten digits), as stored (a zero shows whatever its bytes hold).
void show(const Real6& x, Output& out) {
  out.hex(x);
  out.append(" sign ");
  out.put(x.isNegative() ? '-' : '+');
  out.append(" exponent ");
  hexDigits(x.exponent(), 2, out);
  // A zero has no power of two to show, so the bias is not applied to it. The exponent byte and
  // the fraction are still printed.
  if (x.isZero()) {
    out.append(" (zero)");
  } else {
    out.append(" (2^");
    // The byte is stored with the bias added: 7D is 125, shown as 2^-4, so the bias taken off is
    // 129.
    out.decimal(x.exponent() - Real6::exponentBias);
    out.put(')');
  }
  out.append(" fraction ");
  // Ten digits hold 40 bits, one more than the 39 of the fraction, so the first digit is at most
  // 7.
  hexDigits(x.fraction(), 10, out);
  out.append(" value ");
  exactDecimal(x, out);
}

// ---------------------------------------------------------------------------
// The table.
// ---------------------------------------------------------------------------

using Kind = OperandKind;
// The rows of the table keep spans into these arrays, not copies, so the arrays have to live as
// long as the table does. The longest one also bounds maxOperands from below, as evaluate sets
// aside that many operands and readOperands fills one for each kind.
constexpr std::array<Kind, 1> oneReal = {Kind::real};
constexpr std::array<Kind, 2> twoReals = {Kind::real, Kind::real};
constexpr std::array<Kind, 2> realAndInteger = {Kind::real, Kind::integer};
constexpr std::array<Kind, 1> oneInteger = {Kind::integer};
constexpr std::array<Kind, 1> oneText = {Kind::text};
constexpr std::array<Kind, 2> twoTexts = {Kind::text, Kind::text};
constexpr std::array<Kind, 2> realAndInteger16 = {Kind::real, Kind::integer16};
constexpr std::array<Kind, 3> realAndTwoInteger16 = {Kind::real, Kind::integer16, Kind::integer16};

using Operands = std::span<const Operand>;

// Loses nothing for operands of kind integer16, since readOperands has refused anything outside
// -32768..32767. An operand of kind integer has no such check and goes through scalingCount.
std::int16_t low16(std::int32_t value) { return static_cast<std::int16_t>(value); }

std::int16_t scalingCount(std::int32_t n) {
  // Any count beyond 16 bits is outside -38..38 as well, and fails the same.
  constexpr std::int32_t limit = std::numeric_limits<std::int16_t>::max();
  // A plain cast would wrap: 65546 would become 10 and scale by 10^10 as if that had been asked.
  // Held to the limit it becomes 32767, which fails as it should.
  return static_cast<std::int16_t>(n > limit ? limit : n < -limit ? -limit : n);
}

// Each row gives name, kinds, usage, meaning, result and run in that order, with nullptr for the
// one of the last two that is not used. A handler indexes its operands without a check, so the
// highest index it uses has to lie within the kinds of its row.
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
    {"add", twoReals, "X Y", "X + Y: a real, or overflow",
     [](Operands o, Output& out) { arithmetic(rtl::addReal(o[0].real, o[1].real), out); }, nullptr},
    {"sub", twoReals, "X Y", "X - Y: a real, or overflow",
     [](Operands o, Output& out) { arithmetic(rtl::subtractReal(o[0].real, o[1].real), out); },
     nullptr},
    {"mul", twoReals, "X Y", "X * Y: a real, or overflow",
     [](Operands o, Output& out) { arithmetic(rtl::multiplyReal(o[0].real, o[1].real), out); },
     nullptr},
    {"div", twoReals, "X Y", "X / Y: a real, overflow or zero-divisor",
     [](Operands o, Output& out) { arithmetic(rtl::divideReal(o[0].real, o[1].real), out); },
     nullptr},
    {"mul10", oneReal, "X", "ten times |X|: a real, or overflow",
     [](Operands o, Output& out) { hexOrFailure(rtl::multiplyByTen(o[0].real), "overflow", out); },
     nullptr},
    {"scale", realAndInteger, "X N", "X * 10^N: a real, or failed (N outside -38..38, or overflow)",
     [](Operands o, Output& out) {
       hexOrFailure(rtl::scaleByPowerOfTen(o[0].real, scalingCount(o[1].integer)), "failed", out);
     },
     nullptr},
    {"int", oneInteger, "I", "the real equal to I",
     [](Operands o, Output& out) { out.hex(rtl::integerToReal(o[0].integer)); }, nullptr},
    {"trunc", oneReal, "X", "X cut towards zero: an integer or out-of-range",
     [](Operands o, Output& out) { integerOrOutOfRange(rtl::truncateReal(o[0].real), out); },
     nullptr},
    {"round", oneReal, "X", "X rounded half away from zero: an integer or out-of-range",
     [](Operands o, Output& out) { integerOrOutOfRange(rtl::roundReal(o[0].real), out); }, nullptr},
    {"show", oneReal, "X", "the bytes, sign, exponent byte, fraction and exact value of X",
     [](Operands o, Output& out) { show(o[0].real, out); }, nullptr},
    {"read", oneText, "TOKEN", "what reading a file holding just TOKEN gives: a real, or error 106",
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
     "a line a 6-byte record of FILE (- standard input): the real, its value in width 17", nullptr,
     decodeRecords},
    {"encode", twoTexts, "TEXT BINARY",
     "one real a line of TEXT (- standard input) as 6-byte records in BINARY: the count", nullptr,
     encodeRecords},
};

// A name of up to 8 bytes packed into one number, byte 0 lowest.
constexpr std::uint64_t packedName(std::string_view name) {
  std::uint64_t key = 0;
  // Goes from the last character to the first, so that the first ends in the lowest byte: "cmp"
  // gives 706D63. The cast to an unsigned byte keeps a negative char from setting all the bits
  // above it.
  for (std::size_t i = name.size(); i-- > 0;) key = key << 8 | static_cast<std::uint8_t>(name[i]);
  return key;
}

// Entry i belongs to row i of the table, which find relies on. Being built from the table at
// compile time, the keys follow when rows are added or moved.
constexpr auto packedNames = [] {
  std::array<std::uint64_t, std::size(table)> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = packedName(table[i].name);
  return keys;
}();
// A longer name would lose bytes in packing, and find turns away names over 8 bytes before
// looking, so such a row could not be reached.
static_assert(std::all_of(std::begin(table), std::end(table),
                          [](const Expression& e) { return e.name.size() <= 8; }),
              "every name fits into its packed form");

// One comparison of numbers for each row: the packed name and its length.
const Expression* find(std::string_view name) {
  // Beyond eight bytes the shifts in packedName push characters out of the key, and a long word
  // could then match a row by its remaining bytes.
  if (name.size() > 8) return nullptr;
  const std::uint64_t key = packedName(name);
  for (std::size_t i = 0; i < packedNames.size(); ++i) {
    // The length is needed because zero bytes at the end of a name do not change the key: "add"
    // and "add" followed by a zero byte pack alike.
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
    // Word 0 is the expression's name, so operand i is word i + 1. The caller has to have matched
    // the number of words to the kinds before this.
    const std::string_view word = words[i + 1];
    operand.text = word;
    const char* wrong = nullptr;  // the rest of the message
    switch (expression.kinds[i]) {
      case OperandKind::real:
        // Just the pointer is kept here, without a length, so the text of notAReal has to end in a
        // zero byte.
        if (!realOperand(word, operand.real)) wrong = notAReal.data();
        break;
      case OperandKind::integer:
        if (!integerOperand(word, operand.integer)) wrong = " is not a decimal 32-bit integer";
        break;
      case OperandKind::integer16:
        // The range is looked at after the conversion has succeeded. 32768 is refused here; low16
        // would otherwise turn it into -32768.
        if (!integerOperand(word, operand.integer) || operand.integer < -32768 ||
            operand.integer > 32767) {
          wrong = " is not a decimal 16-bit integer";
        }
        break;
      case OperandKind::text: break;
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

const Expression* findExpression(std::string_view name) { return find(name); }

void unknownExpression(std::string_view name, Reply& reply) {
  Output& out = reply.message();
  out.append("unknown expression ");
  out.quoted(name);
  out.append(" (real6 help lists them)\n");
}

bool evaluate(const Words& words, Reply& reply) {
  if (words.count() == 0) {
    reply.message().append("no expression\n");
    return false;
  }
  const Expression* expression = find(words[0]);
  if (expression == nullptr) {
    unknownExpression(words[0], reply);
    return false;
  }
  const std::size_t expected = expression->kinds.size();
  // The subtraction cannot wrap below zero, as an empty line has already returned. "add" with one
  // operand gives "2 operands expected: add X Y".
  if (words.count() - 1 != expected) {
    Output& out = reply.message();
    out.decimal(static_cast<std::int64_t>(expected));
    out.append(expected == 1 ? " operand expected: " : " operands expected: ");
    usageOf(*expression, out);
    out.put('\n');
    return false;
  }
  // The integers in these start without a value. readOperands fills the first expected elements,
  // and the span made after it shows the handler no more than those.
  std::array<Operand, maxOperands> operands;
  if (!readOperands(*expression, words, operands.data(), reply)) return false;
  const std::span<const Operand> given(operands.data(), expected);
  // A result handler has no way to report failure: an overflow is a word in the result line, and
  // evaluate still returns true for it.
  if (expression->result != nullptr) {
    expression->result(given, reply.results);
    reply.results.put('\n');
    return true;
  }
  if (expression->run(given, reply)) return true;
  // The failed handler has begun its message and left the line open. The line end goes straight to
  // messages, since reply.message() would write the prefix a second time.
  reply.messages.put('\n');
  return false;
}

}  // namespace real6tool
