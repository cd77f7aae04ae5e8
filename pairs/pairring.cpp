// pairring: the count of disjoint pairs of neighbouring unlike characters
// in the first line of "input.txt" read as a ring whose last character
// neighbours its first. The ring is cut between two like letters ("PP"
// first, else "TT") and counted as a line; a ring with unlike ends and
// neither pair is counted as half its length.
#include <cstdint>

#include "countpairs.h"
#include "rtl/runtime.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace {

constexpr auto inputName = rtl::literalText("input.txt");
constexpr auto outputName = rtl::literalText("output.txt");
constexpr auto twoP = rtl::literalText("PP");
constexpr auto twoT = rtl::literalText("TT");

// The rotation is built in two string temporaries of 256 bytes each.
constexpr std::uint16_t mainLocals = 2 * sizeof(rtl::Text255);

rtl::TextFile file;
rtl::Text255 line;
std::int16_t count;
std::int16_t cut;

}  // namespace

int main() {
  rtl::startRuntime();
  const auto frame = rtl::enterRoutine(rtl::frame::mainProgram(mainLocals));

  rtl::bindText(file, inputName);
  rtl::openRead(file);
  rtl::checkIo();
  rtl::readString(file, line);
  rtl::skipLine(file);
  rtl::checkIo();
  rtl::closeText(file);
  rtl::checkIo();

  count = 0;
  const std::int16_t length = line.length();
  if (length > 0 && line[static_cast<std::size_t>(length)] != line[1]) {
    cut = rtl::findText(twoP, line);
    if (cut == 0) cut = rtl::findText(twoT, line);
    if (cut != 0) {
      // Begin right after the first character of the like pair.
      const auto start = static_cast<std::int16_t>(cut + 1);
      const auto size = static_cast<std::int16_t>(length - cut);
      rtl::Text255 rotated = rtl::copyText(line, start, size);
      rtl::concatText(rotated, rtl::copyText(line, 1, cut));
      rtl::storeText(line, rotated);
    } else {
      count = static_cast<std::int16_t>(length / 2);
    }
  }
  if (count == 0) count = pairs::countPairs(line);

  rtl::bindText(file, outputName);
  rtl::openWrite(file);
  rtl::checkIo();
  rtl::writeInteger(file, count, 0);
  rtl::writeLineEnd(file);
  rtl::checkIo();
  rtl::closeText(file);
  rtl::checkIo();
  rtl::haltProgram(0);
}
