// Operations on short strings. Every operand is read before a destination
// is written, so a destination may also be an operand.
#include "rtl/shorttext.h"

#include <algorithm>
#include <cstring>

namespace rtl {

void storeText(TextDestination destination, TextView source) {
  // The shorter of the two lengths wins: ten characters stored in a string of capacity 4 leave the
  // first four and length 4.
  const std::uint8_t count = std::min(source.length(), destination.capacity());
  std::memmove(destination.characters(), source.characters(), count);
  destination.setLength(count);
}

Text255 loadText(TextView value) {
  Text255 temporary;
  std::memcpy(temporary.characters(), value.characters(), value.length());
  temporary.setLength(value.length());
  return temporary;
}

void concatText(Text255& temporary, TextView operand) {
  const std::size_t kept = temporary.length();
  // With 250 characters kept and an operand of 10, 5 are added. The operand's length is read here,
  // before setLength, because the operand may be a view of the temporary itself.
  const std::size_t added = std::min<std::size_t>(operand.length(), Text255::capacity - kept);
  std::memmove(temporary.characters() + kept, operand.characters(), added);
  temporary.setLength(static_cast<std::uint8_t>(kept + added));
}

Text255 copyText(TextView source, std::int16_t index, std::int16_t count) {
  Text255 result;
  const int length = source.length();
  // An index below 1 moves to 1 without shortening the count: index -3 with count 2 still takes
  // characters 1 and 2.
  const int first = std::max<int>(index, 1);
  if (first > length || count <= 0) return result;
  // Length 5, index 4 and count 10 take min(2, 10) = 2 characters.
  const int taken = std::min<int>(length - first + 1, count);
  std::memcpy(result.characters(), source.characters() + (first - 1),
              static_cast<std::size_t>(taken));
  result.setLength(static_cast<std::uint8_t>(taken));
  return result;
}

std::int16_t findText(TextView pattern, TextView text) {
  const int m = pattern.length();
  const int n = text.length();
  // An empty pattern counts as not found, rather than as a match at position 1.
  if (n == 0 || m == 0 || m > n) return 0;
  for (int start = 1; start <= n - m + 1; ++start) {
    if (std::memcmp(pattern.characters(), text.characters() + (start - 1),
                    static_cast<std::size_t>(m)) == 0) {
      return static_cast<std::int16_t>(start);
    }
  }
  return 0;
}

}  // namespace rtl
