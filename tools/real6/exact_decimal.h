// The exact value of a six-byte real in decimal.
#pragma once

#include "output.h"
#include "rtl/real6.h"

namespace real6tool {

// Every digit of the value, without exponent and without trailing zeros
// after the point, e.g. "-0.5" or "0.1000000000000227373675443232059478759765625".
void exactDecimal(const rtl::Real6& x, Output& out);

}  // namespace real6tool
