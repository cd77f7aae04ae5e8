// The interval peaks shared by peakcount and peakspan: the reading of the
// intervals, the sort of one array of times, and the two steps of the sweep
// over the sorted start and end times.
#pragma once

#include <cstdint>

#include "rtl/textfile.h"

namespace peaks {

// The most intervals a run can hold; one more entry takes the end marker.
inline constexpr std::int16_t maxIntervals = 10000;

// The end marker behind the last time of each sorted array, the largest
// 16-bit time, and the start marker in entry 0, its mirror: a period that
// is reported before any start was taken shows it as its start.
inline constexpr std::int16_t endMarker = 32767;
inline constexpr std::int16_t startMarker = -32768;

// Times of one kind, indexed from 1; entry 0 holds the start marker and is
// never sorted, entry n + 1 receives the end marker after the sort.
struct TimeArray {
  std::int16_t entries[maxIntervals + 2];

  std::int16_t& operator[](std::int16_t index) {
    return entries[static_cast<std::uint16_t>(index)];
  }
};

// The data of the run, in one global block that lives for the whole run.
// `n` is the count of intervals as read, raised by one for the end marker
// once the arrays are sorted. `open` is the number of intervals open at the
// current point of the sweep, `peak` the greatest seen, `i` and `j` the
// sweep's positions in `starts` and `ends`.
struct RunData {
  std::int16_t n;
  TimeArray starts;
  TimeArray ends;
  std::int16_t peak;
  std::int16_t open;
  std::int16_t i;
  std::int16_t j;
};

// The one instance of it.
extern RunData run;

// Binds the file to "input.txt", opens it and reads line 1 into `run.n`. A
// count below 0 or above maxIntervals ends the run with 201 right after
// that read statement's check, before anything else is read.
void readCount(rtl::TextFile& file);

// Reads the line of interval k: its start time into run.starts[k], its end
// time into run.ends[k], each the low 16 bits of the value read.
void readInterval(rtl::TextFile& file, std::int16_t k);

// Puts entries 1 to count of the array into ascending order.
void sortTimes(TimeArray& a, std::int16_t count);

// Raises `run.n` by one and puts the end marker in entry n of both arrays.
void placeMarkers();

// Takes every start not later than the earliest pending end.
void takeStarts();

// Drops every end earlier than the next start.
void dropEnds();

// The peak sweep over the sorted arrays: sets `run.peak`.
void sweepPeak();

// Binds the file to "output.txt", creates it and writes `run.peak` as its
// first line.
void writePeak(rtl::TextFile& file);

}  // namespace peaks
