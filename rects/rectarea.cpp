// rectarea: reads two axis-parallel rectangles from "input.txt", each line
// two opposite corners, and writes to "output.txt" the area they have in
// common, with two decimals.
#include "rects.h"
#include "rtl/real6.h"
#include "rtl/realtext.h"
#include "rtl/runtime.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace {

constexpr auto outputName = rtl::literalText("output.txt");
constexpr auto noArea = rtl::literalText("0.00");

using rtl::compareReal;
constexpr auto greater = rtl::Ordering::greater;

rtl::TextFile file;
rects::Rect a;
rects::Rect b;
rtl::Real6 left;
rtl::Real6 right;
rtl::Real6 bottom;
rtl::Real6 top;
rtl::Real6 width;
rtl::Real6 height;
rtl::Real6 area;

}  // namespace

int main() {
  rtl::startRuntime();
  const auto frame = rtl::enterRoutine(rtl::frame::mainProgram(0));

  rects::readRects(file, a, b);

  // The common range: the greater of the lower bounds, the smaller of the
  // upper ones.
  left = compareReal(a.x1, b.x1) == greater ? a.x1 : b.x1;
  right = compareReal(a.x2, b.x2) == greater ? b.x2 : a.x2;
  bottom = compareReal(a.y1, b.y1) == greater ? a.y1 : b.y1;
  top = compareReal(a.y2, b.y2) == greater ? b.y2 : a.y2;

  rtl::bindText(file, outputName);
  rtl::openWrite(file);
  rtl::checkIo();
  // Strict: rectangles that only touch reach the arithmetic with a zero
  // factor. An overflow there halts with 205 before anything is written,
  // so "output.txt" stays empty.
  if (compareReal(left, right) == greater || compareReal(bottom, top) == greater) {
    rtl::writeString(file, noArea, 0);
  } else {
    height = rtl::checked::subtractReal(top, bottom);
    width = rtl::checked::subtractReal(right, left);
    area = rtl::checked::multiplyReal(width, height);
    rtl::writeReal(file, area, 0, 2);
  }
  rtl::writeLineEnd(file);
  rtl::checkIo();
  rtl::closeText(file);
  rtl::checkIo();
  rtl::haltProgram(0);
}
