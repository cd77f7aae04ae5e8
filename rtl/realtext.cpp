// Reals in text. Reading builds the value with the six-byte arithmetic in a
// fixed order, so the last bit of a value read follows from that order, not
// from the decimal number; writing rounds on twelve generated decimal
// digits, not on the stored value.
#include "rtl/realtext.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "rtl/numtext.h"
#include "rtl/real6_format.h"
#include "rtl/rterror.h"

namespace rtl {
namespace {

// The largest exponent the token's "E" part may have, either way.
constexpr std::int32_t exponentPartLimit = 63;
// Below this decimal exponent the value is first scaled by 10^-36.
constexpr std::int16_t firstScaling = -36;

// At most 11 significant digits are ever printed; the twelfth generated
// digit only decides the rounding.
constexpr int printedDigits = 11;

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The six bytes of an integer below 2^40, exactly: the exponent byte, the
// 39 fraction bits below the leading 1, the sign bit when it is negative
// (never for zero, whose six bytes are all 0). Put together in a register
// and stored whole where the host allows.
Real6 wholeToReal(std::uint64_t n, bool negative = false) {
  if (n == 0) return Real6{};
  const auto width = static_cast<int>(std::bit_width(n));  // 1 to 40
  const auto exponent = static_cast<std::uint8_t>(format::exponentBias + (width - 1));
  return format::realOf(format::pack(negative, exponent, n << (40 - width)));
}

// The accumulator of a token's digits, each taken in by
// acc := addReal(multiplyByTen(acc), integerToReal(digit)).
//
// While acc holds an integer n with 10n + 9 below 2^40, neither step has
// anything to round, since the format holds every integer below 2^40
// exactly: multiplyByTen forms 10n exactly, and addReal takes the digit,
// an integer, at or above the last place of 10n (a place worth 1 or less
// below 2^40), so it drops no bit of it; the digit 0 leaves 10n as it is,
// and for n = 0 the sum is the digit itself. So the accumulator keeps n as
// an integer and forms the real from it once, when the digits end or the
// next one could leave that range; from there on every digit is taken in
// by the two steps.
class DigitAccumulator {
 public:
  // Takes in the digits from `at` on; false when the accumulator leaves the
  // range of the format.
  bool takeDigits(const std::uint8_t* characters, std::size_t count, std::size_t& at) {
    for (; at < count && isDigit(characters[at]); ++at) {
      const auto digit = static_cast<std::uint8_t>(characters[at] - '0');
      if (whole_ <= exactLimit) {
        whole_ = whole_ * 10 + digit;
      } else if (!takeByTheSteps(digit)) {
        return false;
      }
    }
    return true;
  }

  Real6 value() const { return whole_ == bySteps ? acc_ : wholeToReal(whole_); }

 private:
  // n * 10 + 9 < 2^40 for every n up to this.
  static constexpr std::uint64_t exactLimit = ((std::uint64_t{1} << 40) - 10) / 10;
  // The integer, below 2^40, until the steps take over; then this mark,
  // and the value is in acc_.
  static constexpr std::uint64_t bySteps = ~std::uint64_t{0};

  bool takeByTheSteps(std::uint8_t digit) {
    if (whole_ != bySteps) {
      acc_ = wholeToReal(whole_);
      whole_ = bySteps;
    }
    const RealResult tenfold = multiplyByTen(acc_);
    if (tenfold.failure != RealFailure::none) return false;
    const RealResult sum = addReal(tenfold.value, integerToReal(digit));
    if (sum.failure != RealFailure::none) return false;
    acc_ = sum.value;
    return true;
  }

  std::uint64_t whole_ = 0;
  Real6 acc_{};
};

// Any count of fraction digits above this puts the decimal exponent below
// the smallest a token may have, whatever its exponent part adds. The
// count itself is a std::size_t like the token's length and cannot wrap;
// the exponent takes at most one more than this, which fails as every
// larger count does.
constexpr std::size_t fractionDigitsThatCanPass = exponentPartLimit - smallestTokenExponent;

// The result of a parse that did not fail: the value, negated after a
// minus unless it is zero (a minus before a zero leaves all six bytes 0).
// Put together in a register where the host allows, so that the caller's
// wide loads of the result never wait on narrow stores of its bytes.
ParsedReal parsedValue(const Real6& value, bool minus, std::size_t left) {
  static_assert(offsetof(ParsedReal, failed) == 6 && offsetof(ParsedReal, charactersLeft) == 8);
  std::uint64_t bits = format::load(value);
  if (minus && !value.isZero()) bits ^= format::storedSignBit;
  ParsedReal result = format::recordOf<ParsedReal>(bits, 0);  // not failed
  result.charactersLeft = left;
  return result;
}

}  // namespace

ParsedReal parseReal(const std::uint8_t* characters, std::size_t count) {
  constexpr ParsedReal failure{Real6{}, true, 0};
  if (count == 0) return failure;
  std::size_t at = 0;
  const bool minus = takeSign(characters, count, at);

  // Every digit before the exponent letter goes into one integer, the
  // point left out; the digits after the point count against the exponent.
  DigitAccumulator digits;
  const std::size_t integerStart = at;
  if (!digits.takeDigits(characters, count, at)) return failure;
  const bool integerDigits = at > integerStart;
  std::int32_t exponent = 0;
  if (at < count && characters[at] == '.') {
    ++at;
    const std::size_t fractionStart = at;
    if (!digits.takeDigits(characters, count, at)) return failure;
    const std::size_t fractionDigits = at - fractionStart;
    exponent = -static_cast<std::int32_t>(std::min(fractionDigits, fractionDigitsThatCanPass + 1));
  } else if (!integerDigits) {
    return failure;
  }

  std::size_t left = count - at;
  if (at < count && (characters[at] == 'E' || characters[at] == 'e')) {
    ++at;
    const ParsedInteger power = parseInteger(characters + at, count - at);
    if (power.failed || power.value < -exponentPartLimit || power.value > exponentPartLimit) {
      return failure;
    }
    exponent += power.value;
    left = power.charactersLeft;
  }
  // Outside these limits the scalings below fail, whatever the value.
  if (exponent < smallestTokenExponent || exponent > largestTokenExponent) return failure;

  // One scaling reaches 10^-38 at the most; below 10^-36 two are made.
  Real6 acc = digits.value();
  if (exponent < firstScaling) {
    const RealResult scaled = scaleByPowerOfTen(acc, firstScaling);
    if (scaled.failure != RealFailure::none) return failure;
    acc = scaled.value;
    exponent -= firstScaling;
  }
  const RealResult scaled = scaleByPowerOfTen(acc, static_cast<std::int16_t>(exponent));
  if (scaled.failure != RealFailure::none) return failure;
  return parsedValue(scaled.value, minus, left);
}

namespace {

// The most digits of the common token below: every integer of twelve
// digits lies below 2^40.
constexpr int shortTokenDigits = 12;

}  // namespace

Real6 readReal(TextFile& file) {
  if (!beginRead(file)) return Real6{};
  // The common token first: blanks, an optional sign, one to twelve digits
  // with at most one point among them or at either end, and a byte below 33
  // behind them, all in the buffer. It reads as parseReal reads it, without
  // the steps: its digits form an integer n below 2^40, which the
  // accumulator holds exactly (see DigitAccumulator); with f digits after
  // the point the value is n scaled by 10^-f, one division, which can
  // neither overflow nor fall below the format (n / 10^12 is at least
  // 10^-12); without them the scaling by 10^0 multiplies by one, which
  // leaves every value as it is. A minus makes the value negative unless
  // it is zero; the quotient keeps the sign of n. Anything else goes to the
  // general reading below: this path then has taken only the blanks in the
  // buffer, and the general one goes on from there. An empty buffer is
  // refilled first, as the general reading would refill it; when the file
  // has no more bytes, the token is empty.
  if (file.position == file.end && detail::peekAfterRefill(file).atEnd) return Real6{};
  const std::uint8_t* const buffer = file.buffer;
  const std::uint8_t* const end = buffer + file.end;
  const std::uint8_t* at = detail::skipBufferedSeparators(file);
  if (at != end && *at != endOfData) {
    const bool minus = *at == '-';
    if (minus || *at == '+') ++at;
    std::uint64_t whole = 0;
    int digits = 0;
    const std::uint8_t* point = nullptr;
    for (; at != end; ++at) {
      const std::uint32_t digit = *at - std::uint32_t{'0'};
      if (digit <= 9) {
        if (++digits > shortTokenDigits) break;
        whole = whole * 10 + digit;
      } else if (*at != '.' || point != nullptr) {
        break;
      } else {
        point = at;
      }
    }
    if (at != end && *at <= blank && digits != 0) {
      file.position = static_cast<std::uint16_t>(at - buffer);
      const Real6 value = wholeToReal(whole, minus);
      if (point == nullptr || point + 1 == at) return value;
      return scaleByPowerOfTen(value, static_cast<std::int16_t>(point + 1 - at)).value;
    }
  }

  const NumberToken token = scanNumberToken(file, realTokenLimit);
  if (token.length == 0) return Real6{};
  const ParsedReal parsed = parseReal(token.characters, token.length);
  if (parsed.failed || parsed.charactersLeft != 0) {
    IoResult = error::invalidNumber;
    return Real6{};
  }
  return parsed.value;
}

RealDigits realDigits(const Real6& x) {
  RealDigits result{};
  std::fill(std::begin(result.digits), std::end(result.digits), std::uint8_t{'0'});
  result.exponent = 0;
  if (x.isZero()) return result;

  Real6 y = x.magnitude();
  // |x| lies in [2^(b-1), 2^b); 77/256 stands for the logarithm of 2 to
  // base 10. The shift divides rounding towards minus infinity.
  const int b = y.exponent() - 128;
  int k = (77 * b + 5) >> 8;
  if (k == -39) k = -38;

  // The estimate is never too small and at most one too large, and the
  // scaled value stays in range: neither step can fail.
  y = scaleByPowerOfTen(y, static_cast<std::int16_t>(-k)).value;
  if (y.exponent() < format::exponentBias) {
    y = multiplyByTen(y).value;
    --k;
  }

  // 1 <= y < 10 as 4 integer bits and 44 fraction bits: the integer part is
  // the next digit, and ten times the fraction, exact in 48 bits, holds the
  // rest.
  constexpr int fractionBits = 44;
  constexpr std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
  std::uint64_t v = y.significand() << (y.exponent() - (format::integerExponent - fractionBits));
  for (std::uint8_t& digit : result.digits) {
    digit = static_cast<std::uint8_t>('0' + (v >> fractionBits));
    v = (v & fractionMask) * 10;
  }
  result.exponent = static_cast<std::int16_t>(k);
  return result;
}

RealText formatReal(const Real6& x, std::int16_t p) {
  p = std::clamp<std::int16_t>(p, -printedDigits, printedDigits);
  const RealDigits generated = realDigits(x);
  int k = generated.exponent;
  const bool negative = x.isNegative();

  // The digits kept, rounded half away from zero at the position n.
  std::uint8_t kept[printedDigits];
  int keptCount = 0;
  const int n = p >= 0 ? p + k + 1 : -p;
  if (n >= 0) {
    keptCount = std::min(n, printedDigits);
    std::copy_n(generated.digits, keptCount, kept);
    if (generated.digits[keptCount] >= '5') {
      int at = keptCount - 1;
      for (; at >= 0 && kept[at] == '9'; --at) kept[at] = '0';
      if (at >= 0) {
        ++kept[at];
      } else {
        // The carry ran out of the first digit.
        kept[0] = '1';
        keptCount = 1;
        ++k;
      }
    }
  }

  RealText text{};
  std::uint8_t length = 0;
  const auto put = [&](std::uint8_t c) { text[++length] = c; };
  int taken = 0;
  const auto nextDigit = [&]() -> std::uint8_t {
    return taken < keptCount ? kept[taken++] : std::uint8_t{'0'};
  };

  if (p >= 0) {
    if (negative) put('-');
    if (k < 0) {
      put('0');
    } else {
      for (int i = 0; i <= k; ++i) put(nextDigit());
    }
    if (p > 0) {
      put('.');
      const int leadingZeros = k < -1 ? std::min(-k - 1, int{p}) : 0;
      for (int i = 0; i < leadingZeros; ++i) put('0');
      for (int i = leadingZeros; i < p; ++i) put(nextDigit());
    }
  } else {
    put(negative ? '-' : ' ');
    put(nextDigit());
    if (n > 1) {
      put('.');
      for (int i = 1; i < n; ++i) put(nextDigit());
    }
    const int magnitude = k < 0 ? -k : k;
    put('E');
    put(k < 0 ? '-' : '+');
    put(static_cast<std::uint8_t>('0' + magnitude / 10));
    put(static_cast<std::uint8_t>('0' + magnitude % 10));
  }
  text.setLength(length);
  return text;
}

void writeReal(TextFile& file, const Real6& x, std::int16_t width, std::int16_t decimals) {
  // The width is read as by every writer (see writeField in textfile.cpp):
  // exactly, never wrapped to 16 bits. A negative count of decimals asks
  // for exponent notation filling the width, with two significant digits
  // at the least.
  int p = decimals;
  if (decimals < 0) p = std::min(6 - int{width}, -2);
  const RealText text = formatReal(x, static_cast<std::int16_t>(p));

  detail::writeField(file, text.characters(), text.length(), width);
}

}  // namespace rtl
