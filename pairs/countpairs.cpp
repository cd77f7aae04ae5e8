// The greedy pass over neighbouring unlike characters, shared by pairline and pairring.
#include "countpairs.h"

#include "rtl/stack.h"

namespace pairs {

// Frame: the line by reference, a far return, the frame link, the count and position as locals.
constexpr rtl::FrameLayout countPairsFrame{4, rtl::frame::farReturn, rtl::frame::frameLink, 4};

std::int16_t countPairs(const rtl::Text255& line) {
  const auto frame = rtl::enterRoutine(countPairsFrame);
  std::int16_t count = 0;
  std::int16_t position = 1;
  while (position < line.length()) {
    if (line[static_cast<std::size_t>(position) + 1] != line[static_cast<std::size_t>(position)]) {
      count = static_cast<std::int16_t>(count + 1);
      position = static_cast<std::int16_t>(position + 2);
    } else {
      position = static_cast<std::int16_t>(position + 1);
    }
  }
  return count;
}

}  // namespace pairs
