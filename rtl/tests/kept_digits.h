// The rounding of a real's text, modelled apart from the writer: the
// twelve digits of the real, taken as one integer, rounded half away from
// zero to the number of digits the text keeps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rtl_testing {

inline std::uint64_t powerOfTen(int n) {
  std::uint64_t power = 1;
  for (int i = 0; i < n; ++i) power *= 10;
  return power;
}

// The digits kept and the decimal exponent of the first of them.
struct KeptDigits {
  std::string digits;  // n of them (at most 11), or a lone 1 after a carry; none for n < 0
  int exponent;
};

// The twelve digits d1 to d12, the first at the decimal exponent, kept to
// n digits: a carry out of the kept places leaves a lone 1, one place up.
inline KeptDigits keptDigits(std::uint64_t twelve, int exponent, int n) {
  KeptDigits kept{"", exponent};
  if (n < 0) return kept;
  const int count = std::min(n, 11);
  const std::uint64_t unit = powerOfTen(12 - count);
  const std::uint64_t rounded = (twelve + unit / 2) / unit;
  if (rounded == powerOfTen(count)) {
    kept.digits = "1";
    ++kept.exponent;
  } else if (count > 0) {
    kept.digits = std::to_string(rounded);
    kept.digits.insert(0, static_cast<std::size_t>(count) - kept.digits.size(), '0');
  }
  return kept;
}

}  // namespace rtl_testing
