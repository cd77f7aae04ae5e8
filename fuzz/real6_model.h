// The reading of a real and the scaling by a power of ten, composed from
// the exact model of the six-byte arithmetic in the unit tests (which
// shares no code with the library), and the value of a real as a wide
// binary float, for judging distances where exact bits do not matter.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "input_model.h"
#include "real6_reference.h"
#include "rtl/real6.h"

namespace fuzzing {

namespace reference = real6_reference;
using rtl::Real6;
using rtl::RealFailure;
using rtl::RealResult;

// x * 10^n: the power from the table of 10^(4k), each the nearest real,
// times ten for each of the |n| mod 4 places left; then one product or
// quotient. n outside -38..38 fails.
inline RealResult scaleModel(const Real6& x, int n) {
  if (n < -38 || n > 38) return {Real6{}, RealFailure::outOfRange};
  const int count = n < 0 ? -n : n;
  Real6 power = reference::nearest(reference::powerOfTen(count / 4 * 4));
  for (int i = 0; i < count % 4; ++i) power = reference::multiplyByTen(power).value;
  return n >= 0 ? reference::multiply(x, power) : reference::divide(x, power);
}

// What reading a token gives, step by step in the model's arithmetic.
struct TokenModel {
  bool wellFormed = false;          // the syntax, and an exponent part of -63 to 63
  std::string_view integerDigits;   // the digits before the point
  std::string_view fractionDigits;  // and those after it
  int decimalExponent = 0;          // the exponent part less the count of fraction digits
  bool minus = false;
  std::optional<Real6> value;  // nothing where the token is refused
};

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline TokenModel readModel(std::string_view token) {
  TokenModel model;
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) model.minus = token[i++] == '-';
  const std::size_t integerStart = i;
  while (i < token.size() && isDigit(token[i])) ++i;
  const std::size_t integerEnd = i;
  std::size_t fractionDigits = 0;
  std::size_t fractionStart = i;
  if (i < token.size() && token[i] == '.') {
    fractionStart = ++i;
    while (i < token.size() && isDigit(token[i])) ++i;
    fractionDigits = i - fractionStart;
  } else if (integerEnd == integerStart) {
    return model;  // neither a digit nor a point
  }
  int exponentPart = 0;
  if (i < token.size() && (token[i] == 'E' || token[i] == 'e')) {
    const std::optional<std::int32_t> value = integerValue(token.substr(i + 1));
    if (!value || *value < -63 || *value > 63) return model;
    exponentPart = *value;
    i = token.size();
  }
  if (i != token.size()) return model;
  model.wellFormed = true;

  model.integerDigits = token.substr(integerStart, integerEnd - integerStart);
  model.fractionDigits = token.substr(fractionStart, fractionDigits);
  model.decimalExponent = exponentPart - static_cast<int>(fractionDigits);

  // Every digit of both parts goes into one integer, the point left out.
  Real6 acc{};
  for (std::string_view part : {model.integerDigits, model.fractionDigits}) {
    for (const char c : part) {
      const RealResult tenfold = reference::multiplyByTen(acc);
      if (tenfold.failure != RealFailure::none) return model;
      const RealResult sum = reference::add(tenfold.value, reference::integerToReal(c - '0'));
      if (sum.failure != RealFailure::none) return model;
      acc = sum.value;
    }
  }
  int e = model.decimalExponent;
  if (e < -36) {
    acc = scaleModel(acc, -36).value;  // never fails: acc has at most 64 digits
    e += 36;
  }
  const RealResult scaled = scaleModel(acc, e);
  if (scaled.failure != RealFailure::none) return model;
  acc = scaled.value;
  if (model.minus && acc.bytes[0] != 0) acc = reference::negated(acc);
  model.value = acc;
  return model;
}

// The exact value of a real, which a 64-bit significand holds.
inline long double wideValue(const Real6& x) {
  const reference::Exact e = reference::exact(x);
  const long double magnitude = std::ldexp(static_cast<long double>(e.significand), e.power);
  return e.negative ? -magnitude : magnitude;
}

// The largest real and the smallest non-zero magnitude.
inline const long double largestValue = std::ldexp(static_cast<long double>((1ull << 40) - 1), 87);
inline const long double smallestValue = std::ldexp(1.0L, -128);

}  // namespace fuzzing
