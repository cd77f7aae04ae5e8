// pairline: the count of disjoint pairs of neighbouring unlike characters
// that a greedy pass from left to right takes out of the first line of
// "input.txt", written to "output.txt".
#include <cstdint>

#include "countpairs.h"
#include "rtl/runtime.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace {

constexpr auto inputName = rtl::literalText("input.txt");
constexpr auto outputName = rtl::literalText("output.txt");

rtl::TextFile file;
rtl::Text255 line;
std::int16_t count;

}  // namespace

int main() {
  rtl::startRuntime();
  const auto frame = rtl::enterRoutine(rtl::frame::mainProgram(0));

  rtl::bindText(file, inputName);
  rtl::openRead(file);
  rtl::checkIo();
  rtl::readString(file, line);
  rtl::skipLine(file);
  rtl::checkIo();
  rtl::closeText(file);
  rtl::checkIo();

  count = pairs::countPairs(line);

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
