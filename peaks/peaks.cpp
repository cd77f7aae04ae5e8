// The reading of the intervals, the range sort and the peak sweep shared by
// peakcount and peakspan.
#include "peaks.h"

#include "rtl/numtext.h"
#include "rtl/shorttext.h"
#include "rtl/stack.h"

namespace peaks {

// Every value 0 at the start of the run but entry 0 of both arrays: the start marker.
// clang-format off
RunData run{
    .n = 0, .starts = {{startMarker}}, .ends = {{startMarker}},
    .peak = 0, .open = 0, .i = 0, .j = 0,
};
// clang-format on

namespace {

constexpr auto inputName = rtl::literalText("input.txt");
constexpr auto outputName = rtl::literalText("output.txt");

// Frames. Every routine of this file is called from the programs' main
// files, so each returns far. The file variable goes by reference (4
// bytes), counts and positions by value (2 bytes each).
constexpr rtl::FrameLayout fileRoutineFrame{4, rtl::frame::farReturn, rtl::frame::frameLink, 0};
constexpr rtl::FrameLayout readIntervalFrame{6, rtl::frame::farReturn, rtl::frame::frameLink, 0};
constexpr rtl::FrameLayout sweepStepFrame{0, rtl::frame::farReturn, rtl::frame::frameLink, 0};
// sortTimes: the array by reference and the count.
constexpr rtl::FrameLayout sortTimesFrame{6, rtl::frame::farReturn, rtl::frame::frameLink, 0};
// A level of the range sort, nested in sortTimes and called only from
// inside this file: its bounds lo and hi, a near return, its frame link and
// the link to sortTimes' frame, and its two positions as locals. That is
// 14 bytes a level, which decides how deep the sort can go.
constexpr rtl::FrameLayout rangeSortFrame{4, rtl::frame::nearReturn,
                                          rtl::frame::frameLink + rtl::frame::enclosingLink, 4};

// The pivot value and the exchange temporary of the range sort, shared by
// all its levels: each level has read its pivot before it recurses.
std::int16_t pivot;
std::int16_t exchange;

}  // namespace

void readCount(rtl::TextFile& file) {
  const auto frame = rtl::enterRoutine(fileRoutineFrame);
  rtl::bindText(file, inputName);
  rtl::openRead(file);
  rtl::checkIo();
  run.n = static_cast<std::int16_t>(rtl::readInteger(file));
  rtl::skipLine(file);
  rtl::checkIo();
  // The arrays have room for maxIntervals intervals and the end marker.
  if (run.n < 0 || run.n > maxIntervals) rtl::RunError(rtl::error::rangeCheck);
}

void readInterval(rtl::TextFile& file, std::int16_t k) {
  const auto frame = rtl::enterRoutine(readIntervalFrame);
  run.starts[k] = static_cast<std::int16_t>(rtl::readInteger(file));
  run.ends[k] = static_cast<std::int16_t>(rtl::readInteger(file));
  rtl::skipLine(file);
  rtl::checkIo();
}

void sortTimes(TimeArray& a, std::int16_t count) {
  const auto frame = rtl::enterRoutine(sortTimesFrame);

  // The range sort, a partition sort around the middle entry that recurses
  // on both sides. It reaches the array through its link to sortTimes.
  //
  // Its positions are 16-bit values, held here in the machine's own width:
  // they lie between 0 and 10001, so every step gives the same position.
  struct RangeSort {
    std::int16_t* entries;

    void sort(int lo, int hi) const {
      const auto frame = rtl::enterRoutine(rangeSortFrame);
      int up = lo;
      int down = hi;
      pivot = entries[(lo + hi) / 2];
      do {
        while (entries[up] < pivot) ++up;
        while (pivot < entries[down]) --down;
        if (up <= down) {
          exchange = entries[up];
          entries[up] = entries[down];
          entries[down] = exchange;
          ++up;
          --down;
        }
      } while (up <= down);
      if (lo < down) sort(lo, down);
      if (up < hi) sort(up, hi);
    }
  };

  if (count >= 2) RangeSort{a.entries}.sort(1, count);
}

void placeMarkers() {
  const auto frame = rtl::enterRoutine(sweepStepFrame);
  ++run.n;
  run.starts[run.n] = endMarker;
  run.ends[run.n] = endMarker;
}

// A start equal to the pending end is taken before that end is dropped:
// touching intervals overlap.
void takeStarts() {
  const auto frame = rtl::enterRoutine(sweepStepFrame);
  while (run.i < run.n && run.starts[run.i] <= run.ends[run.j]) {
    ++run.open;
    ++run.i;
  }
}

// The end marker in `starts` lets every remaining end below it drain once
// all starts are taken.
void dropEnds() {
  const auto frame = rtl::enterRoutine(sweepStepFrame);
  while (run.j < run.n && run.ends[run.j] < run.starts[run.i]) {
    --run.open;
    ++run.j;
  }
}

// Its two steps run once or more per repetition: they are built into it
// here (each still enters its own frame), and stay routines of their own
// for peakspan's listing sweep.
[[gnu::flatten]] void sweepPeak() {
  const auto frame = rtl::enterRoutine(sweepStepFrame);
  run.peak = 0;
  run.open = 0;
  run.i = 1;
  run.j = 1;
  while (run.i < run.n && run.j < run.n) {
    takeStarts();
    if (run.open > run.peak) run.peak = run.open;
    dropEnds();
  }
}

void writePeak(rtl::TextFile& file) {
  const auto frame = rtl::enterRoutine(fileRoutineFrame);
  rtl::bindText(file, outputName);
  rtl::openWrite(file);
  rtl::checkIo();
  rtl::writeInteger(file, run.peak, 0);
  rtl::writeLineEnd(file);
  rtl::checkIo();
}

}  // namespace peaks
