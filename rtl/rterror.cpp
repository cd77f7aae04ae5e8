// The program frame: the halt path shared by haltProgram, RunError and the
// break handler; the report; the simulated stack and its check.
#include "rtl/rterror.h"

#include <csignal>

#include "rtl/platform.h"
#include "rtl/textfile.h"

namespace rtl {

std::int16_t IoResult = 0;

namespace {

// ---------------------------------------------------------------------------
// The halt path.
// ---------------------------------------------------------------------------

TextFile standardInputFile;
TextFile standardOutputFile;
volatile std::sig_atomic_t halting = 0;  // set once, also from a signal handler

void writeText(const char* text) {
  for (; *text != '\0'; ++text) host::writeConsoleByte(static_cast<std::uint8_t>(*text));
}

void writeHex4(std::uint16_t value) {
  constexpr char hexDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    host::writeConsoleByte(static_cast<std::uint8_t>(hexDigits[(value >> shift) & 0xF]));
  }
}

// "Runtime error NNN at SSSS:OOOO." and a line end, one byte at a time.
void writeReport(std::uint16_t errorNumber, Location where) {
  const auto number = static_cast<std::uint8_t>(errorNumber & 0xFF);
  writeText("Runtime error ");
  host::writeConsoleByte(static_cast<std::uint8_t>('0' + number / 100));
  host::writeConsoleByte(static_cast<std::uint8_t>('0' + number / 10 % 10));
  host::writeConsoleByte(static_cast<std::uint8_t>('0' + number % 10));
  writeText(" at ");
  writeHex4(where.segment);
  writeText(":");
  writeHex4(where.offset);
  writeText(".\r\n");
}

// Every step is async-signal-safe, since the break handler and the
// division-fault handler run it: the standard files are untouched (closing
// them writes nothing and releases no handle), and the rest are single
// host calls.
[[noreturn]] void halt(std::uint16_t exitCode, Location where) {
  halting = 1;
  host::holdBreak();
  // Only the library's own standard files are closed; the program's file
  // keeps just the blocks already written out.
  closeText(standardInputFile);
  closeText(standardOutputFile);
  host::restoreHandlers();
  if (where != Location{}) writeReport(exitCode, where);
  host::exitProcess(exitCode);
}

void onBreak() {
  if (!halting) halt(255, Location{});
}

void onDivisionFault(std::uint16_t segment, std::uint16_t offset) {
  RunError(error::divisionByZero, Location{segment, offset});
}

}  // namespace

// The stack: the count of free bytes between its top and its bottom.
std::uint16_t detail::stackFree = stackSize;

void detail::stackOverflow(Location where) { RunError(error::stackOverflow, where); }

void startRuntime() {
  host::armHandlers({onBreak, onDivisionFault});
  host::openStandardHandles();
  constexpr ShortText<1> emptyName{};
  bindText(standardInputFile, emptyName);
  openRead(standardInputFile);
  bindText(standardOutputFile, emptyName);
  openWrite(standardOutputFile);
}

void haltProgram(std::uint16_t exitCode) { halt(exitCode, Location{}); }

void RunError(std::uint16_t errorNumber, Location where) { halt(errorNumber, where); }

void checkStack(std::uint16_t localBytes, Location where) {
  if (!detail::localsFit(detail::stackFree, 0, localBytes)) RunError(error::stackOverflow, where);
}

}  // namespace rtl
