// The simulated stack: the count of its free bytes and the check's failure.
#include "rtl/stack.h"

namespace rtl {

std::uint16_t detail::stackFree = stackSize;

void detail::stackOverflow(Location where) { RunError(error::stackOverflow, where); }

void checkStack(std::uint16_t localBytes, Location where) {
  if (!detail::localsFit(detail::stackFree, 0, localBytes)) detail::stackOverflow(where);
}

}  // namespace rtl
