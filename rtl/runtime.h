// The program frame: the start of a run, which arms the run's handlers and
// opens the library's standard input and output files, together with the
// floors every program's main file stands on: the simulated stack and the
// error state with its halt.
#pragma once

#include "rtl/rterror.h"
#include "rtl/stack.h"

namespace rtl {

// Prepares the run: arms the handlers (break, division fault, and the host
// signals that would otherwise end the process without an error number)
// and opens the library's standard input and output files, which every
// halt from then on closes.
void startRuntime();

}  // namespace rtl
