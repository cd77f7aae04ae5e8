// rectrel: reads two axis-parallel rectangles from "input.txt", each line
// two opposite corners, and writes to "output.txt" how they lie to each
// other: one inside the other, without a common point, or overlapping.
#include "rects.h"
#include "rtl/runtime.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace {

constexpr auto outputName = rtl::literalText("output.txt");

// The answers, in code page 850: "ÜKS TEISE SEES" (one inside the other),
// "ÜHISOSATA" (without a common part), "LÕIKUVAD" (they cut each other).
constexpr auto oneInsideOther = rtl::literalText("\x9AKS TEISE SEES");
constexpr auto withoutCommonPoint = rtl::literalText("\x9AHISOSATA");
constexpr auto overlapping = rtl::literalText("L\xE5IKUVAD");

using rtl::compareReal;
constexpr auto less = rtl::Ordering::less;
constexpr auto greater = rtl::Ordering::greater;

rtl::TextFile file;
rects::Rect a;
rects::Rect b;
bool xApart;
bool yApart;
bool xAinB;
bool xBinA;
bool yAinB;
bool yBinA;

}  // namespace

int main() {
  rtl::startRuntime();
  const auto frame = rtl::enterRoutine(rtl::frame::mainProgram(0));

  rects::readRects(file, a, b);

  // Apart tests are strict: a shared edge or corner is a common point.
  xApart = compareReal(a.x1, b.x2) == greater || compareReal(a.x2, b.x1) == less;
  yApart = compareReal(a.y1, b.y2) == greater || compareReal(a.y2, b.y1) == less;
  xAinB = compareReal(a.x1, b.x1) != less && compareReal(a.x2, b.x2) != greater;
  xBinA = compareReal(b.x1, a.x1) != less && compareReal(b.x2, a.x2) != greater;
  yAinB = compareReal(a.y1, b.y1) != less && compareReal(a.y2, b.y2) != greater;
  yBinA = compareReal(b.y1, a.y1) != less && compareReal(b.y2, a.y2) != greater;

  rtl::bindText(file, outputName);
  rtl::openWrite(file);
  rtl::checkIo();
  // Containment comes first, so equal rectangles and rectangles without
  // area inside the other are one inside the other.
  if ((xAinB && yAinB) || (xBinA && yBinA)) {
    rtl::writeString(file, oneInsideOther, 0);
  } else if (xApart || yApart) {
    rtl::writeString(file, withoutCommonPoint, 0);
  } else {
    rtl::writeString(file, overlapping, 0);
  }
  rtl::writeLineEnd(file);
  rtl::checkIo();
  rtl::closeText(file);
  rtl::checkIo();
  rtl::haltProgram(0);
}
