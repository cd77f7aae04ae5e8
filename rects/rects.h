// Rectangle pairs: two axis-parallel rectangles, each read as two opposite
// corners and normalised, shared by both rectangle programs.
#pragma once

#include "rtl/real6.h"
#include "rtl/textfile.h"

namespace rects {

// The first corner's coordinates, then the second corner's, in input order.
// After normaliseRect, x1 <= x2 and y1 <= y2.
struct Rect {
  rtl::Real6 x1;
  rtl::Real6 y1;
  rtl::Real6 x2;
  rtl::Real6 y2;
};

// Reads one input line into the rectangle: four reals, x1, y1, x2 and y2,
// then the rest of the line is skipped; one I/O check for the line.
void readRect(rtl::TextFile& file, Rect& rect);

// Exchanges x1 and x2 when x1 is greater, then y1 and y2 when y1 is greater;
// equal values stay where they are.
void normaliseRect(Rect& rect);

// The input of both programs: binds the file variable to "input.txt",
// reads rectangle A from its first line and B from its second, closes it,
// and normalises both. Every open, line and close is checked.
void readRects(rtl::TextFile& file, Rect& a, Rect& b);

}  // namespace rects
