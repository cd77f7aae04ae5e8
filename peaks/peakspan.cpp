// peakspan: the peak of peakcount, then every period during which the peak
// holds, in time order: its first and its last moment as times of at least
// four digits.
#include <cstdint>

#include "peaks.h"
#include "rtl/numtext.h"
#include "rtl/runtime.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace {

constexpr auto zero = rtl::literalText("0");

// The two 256-byte string temporaries of the listing line. The upper bound
// of the reading loop (2 bytes) lives only for its own statement and shares
// their space.
constexpr std::uint16_t mainLocals = 2 * sizeof(rtl::Text255);

// fourDigitTime: the value and the address of the caller's temporary that
// receives the result, a near return (it is called only from this file),
// its frame link, and the temporary of its widening statement.
constexpr rtl::FrameLayout fourDigitTimeFrame{6, rtl::frame::nearReturn, rtl::frame::frameLink,
                                              sizeof(rtl::Text255)};

rtl::TextFile file;

// The decimal text of the value with "0" put in front until it holds at
// least four characters: 930 gives 0930, -5 gives 00-5, 12345 stays. The
// text is made in the caller's temporary and widened there in one step:
// the characters move right and zeros fill the gap, the text that putting
// one "0" in front at a time gives. The frame still counts the widening
// statement's temporary, so the stack is used as the routine declares.
void fourDigitTime(std::int16_t value, rtl::Text255& text) {
  const auto frame = rtl::enterRoutine(fourDigitTimeFrame);
  rtl::integerToText(value, 0, text);
  const std::uint8_t length = text.length();
  if (length < 4) {
    const std::uint8_t zeros = static_cast<std::uint8_t>(4 - length);
    for (std::uint8_t k = length; k > 0; --k) text[k + zeros] = text[k];
    for (std::uint8_t k = 1; k <= zeros; ++k) text[k] = zero[1];
    text.setLength(4);
  }
}

}  // namespace

int main() {
  rtl::startRuntime();
  const auto frame = rtl::enterRoutine(rtl::frame::mainProgram(mainLocals));
  rtl::Text255 startText;
  rtl::Text255 endText;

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

  // The listing sweep: the same steps again, writing a line wherever the
  // open count stands at the peak. starts[i - 1] is the last start taken,
  // ends[j] the earliest end still pending; before any start is taken,
  // entry 0 shows the start marker.
  peaks::run.open = 0;
  peaks::run.i = 1;
  peaks::run.j = 1;
  while (peaks::run.i < peaks::run.n && peaks::run.j < peaks::run.n) {
    peaks::takeStarts();
    if (peaks::run.open == peaks::run.peak) {
      fourDigitTime(peaks::run.starts[static_cast<std::int16_t>(peaks::run.i - 1)], startText);
      rtl::writeString(file, startText, 0);
      rtl::writeChar(file, ' ', 0);
      fourDigitTime(peaks::run.ends[peaks::run.j], endText);
      rtl::writeString(file, endText, 0);
      rtl::writeLineEnd(file);
      rtl::checkIo();
    }
    peaks::dropEnds();
  }

  rtl::closeText(file);
  rtl::checkIo();
  rtl::haltProgram(0);
}
