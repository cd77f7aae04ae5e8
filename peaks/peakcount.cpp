// peakcount: the greatest number of the intervals of "input.txt" that are
// open at one time, written to "output.txt". An interval is open from its
// start time to its end time inclusive, so touching intervals overlap.
#include <cstdint>

#include "peaks.h"
#include "rtl/runtime.h"
#include "rtl/textfile.h"

namespace {

// The upper bound of the reading loop, taken once before the loop.
constexpr std::uint16_t mainLocals = sizeof(std::int16_t);

rtl::TextFile file;

}  // namespace

int main() {
  rtl::startRuntime();
  const auto frame = rtl::enterRoutine(rtl::frame::mainProgram(mainLocals));

  peaks::readCount(file);
  const std::int16_t last = peaks::run.n;
  for (std::int16_t k = 1; k <= last; ++k) peaks::readInterval(file, k);
  rtl::closeText(file);
  rtl::checkIo();

  peaks::sortTimes(peaks::run.starts, peaks::run.n);
  peaks::sortTimes(peaks::run.ends, peaks::run.n);
  peaks::placeMarkers();
  peaks::sweepPeak();

  peaks::writePeak(file);
  rtl::closeText(file);
  rtl::checkIo();
  rtl::haltProgram(0);
}
