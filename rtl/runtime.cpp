// The start of a run and the library's standard files, which the start
// opens and every halt closes.
#include "rtl/runtime.h"

#include "rtl/platform/host.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace rtl {
namespace {

TextFile standardInputFile;
TextFile standardOutputFile;

// The halt step: only the library's own standard files are closed; the
// program's file keeps just the blocks already written out. Safe in a
// signal handler: closing the standard files writes nothing and releases
// no handle.
void closeStandardFiles() {
  closeText(standardInputFile);
  closeText(standardOutputFile);
}

void onDivisionFault(std::uint16_t segment, std::uint16_t offset) {
  RunError(error::divisionByZero, Location{segment, offset});
}

}  // namespace

void startRuntime() {
  detail::setHaltStep(closeStandardFiles);
  host::armHandlers({detail::haltOnBreak, onDivisionFault});
  host::openStandardHandles();
  constexpr ShortText<1> emptyName{};
  bindText(standardInputFile, emptyName);
  openRead(standardInputFile);
  bindText(standardOutputFile, emptyName);
  openWrite(standardOutputFile);
}

}  // namespace rtl
