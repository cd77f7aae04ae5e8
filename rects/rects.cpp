// The reading of the two rectangles, shared by rectrel and rectarea.
#include "rects.h"

#include "rtl/realtext.h"
#include "rtl/shorttext.h"
#include "rtl/stack.h"

namespace rects {
namespace {

constexpr auto inputName = rtl::literalText("input.txt");

// Frames: every routine here is open to the programs' main files, so its calls are far; the
// operands go by reference, and the exchange holds one coordinate in a six-byte local.
constexpr rtl::FrameLayout readRectFrame{4 + 4, rtl::frame::farReturn, rtl::frame::frameLink, 0};
constexpr rtl::FrameLayout readRectsFrame{3 * 4, rtl::frame::farReturn, rtl::frame::frameLink, 0};
constexpr rtl::FrameLayout normaliseRectFrame{4, rtl::frame::farReturn, rtl::frame::frameLink,
                                              sizeof(rtl::Real6)};

}  // namespace

void readRect(rtl::TextFile& file, Rect& rect) {
  const auto frame = rtl::enterRoutine(readRectFrame);
  rect.x1 = rtl::readReal(file);
  rect.y1 = rtl::readReal(file);
  rect.x2 = rtl::readReal(file);
  rect.y2 = rtl::readReal(file);
  rtl::skipLine(file);
  rtl::checkIo();
}

void normaliseRect(Rect& rect) {
  const auto frame = rtl::enterRoutine(normaliseRectFrame);
  rtl::Real6 swap;
  if (rtl::compareReal(rect.x1, rect.x2) == rtl::Ordering::greater) {
    swap = rect.x1;
    rect.x1 = rect.x2;
    rect.x2 = swap;
  }
  if (rtl::compareReal(rect.y1, rect.y2) == rtl::Ordering::greater) {
    swap = rect.y1;
    rect.y1 = rect.y2;
    rect.y2 = swap;
  }
}

void readRects(rtl::TextFile& file, Rect& a, Rect& b) {
  const auto frame = rtl::enterRoutine(readRectsFrame);
  rtl::bindText(file, inputName);
  rtl::openRead(file);
  rtl::checkIo();
  readRect(file, a);
  readRect(file, b);
  rtl::closeText(file);
  rtl::checkIo();
  normaliseRect(a);
  normaliseRect(b);
}

}  // namespace rects
