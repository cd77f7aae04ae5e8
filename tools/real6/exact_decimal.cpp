#include "exact_decimal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace real6tool {

void exactDecimal(const rtl::Real6& x, Output& out) {
  if (x.isZero()) {
    out.put('0');
    return;
  }
  // The value is M * 2^p with M the 40-bit significand and p from -167 to
  // 87. Decimal digits, least significant first: M * 2^p for p >= 0, and
  // M * 5^-p with the point -p places from the right for p < 0; M * 5^167
  // has fewer than 130 digits, and 168 places hold every fraction.
  std::array<std::uint8_t, 176> digits{};
  std::size_t count = 0;
  for (std::uint64_t m = x.significand(); m != 0; m /= 10) {
    digits[count++] = static_cast<std::uint8_t>(m % 10);
  }
  const int power = x.unitExponent();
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

}  // namespace real6tool
