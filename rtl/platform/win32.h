// What the Win32 host layer shows beyond platform.h, for its own tests.
#pragma once

namespace rtl::host::win32 {

// The console control handler of the run: the host calls it on a thread of
// its own for Ctrl+C, Ctrl+Break and the other console events. A test
// calls it from a thread of its own in the same way, where no console can
// send the key. Returns whether the event was taken.
int consoleControl(unsigned long event);

}  // namespace rtl::host::win32
