// Integer division of a program: the quotient and the remainder of the
// system's integers, 16 and 32 bits, that end the run with 200 at the call
// where the division cannot be made, on every processor alike.
//
// A processor whose division instruction faults hands the fault to the
// frame's handler, which reports the faulting instruction; others give some
// value and go on, and C++ leaves the result undefined. A program divides
// by a value that may be zero through these instead of `/` and `%`, so that
// every host ends the run the same way, at the line of the call.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "rtl/rterror.h"

namespace rtl {

// The system's integers: 16 bits, and the long ones of 32.
template <class T>
concept SystemInteger = std::same_as<T, std::int16_t> || std::same_as<T, std::int32_t>;

namespace detail {
// A division the processor cannot make: by zero, or the one whose quotient
// lies beyond the type, its smallest value by -1.
template <SystemInteger Integer>
constexpr bool divisionFaults(Integer dividend, Integer divisor) {
  return divisor == 0 || (divisor == -1 && dividend == std::numeric_limits<Integer>::min());
}
}  // namespace detail

// The quotient, cut towards zero: 7 div -2 is -3. The dividend's type is
// the type of the division; the divisor is taken in it.
template <SystemInteger Integer>
Integer divide(Integer dividend, std::type_identity_t<Integer> divisor, Location where = here()) {
  if (detail::divisionFaults(dividend, divisor)) [[unlikely]] {
    RunError(error::divisionByZero, where);
  }
  return static_cast<Integer>(dividend / divisor);
}

// The remainder of that quotient, with the dividend's sign: 7 mod -2 is 1,
// -7 mod 2 is -1.
template <SystemInteger Integer>
Integer remainder(Integer dividend, std::type_identity_t<Integer> divisor,
                  Location where = here()) {
  if (detail::divisionFaults(dividend, divisor)) [[unlikely]] {
    RunError(error::divisionByZero, where);
  }
  return static_cast<Integer>(dividend % divisor);
}

}  // namespace rtl
