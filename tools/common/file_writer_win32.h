// What the Win32 file writer shows beyond file_writer.h, for its own tests.
#pragma once

namespace toolfiles::win32 {

// The console control handler of the writer: the host calls it on a thread
// of its own for Ctrl+C, Ctrl+Break and the other console events, and it
// removes the new file of an open writer. A test calls it from a thread of
// its own in the same way, where no console can send the key. Returns
// whether the event was taken (never: the next handler ends the process).
int consoleBreak(unsigned long event);

}  // namespace toolfiles::win32
