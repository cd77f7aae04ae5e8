// The error state: the halt path shared by haltProgram, RunError and the
// break handler, and the report.
#include "rtl/rterror.h"

#include <csignal>

#include "rtl/platform/host.h"

namespace rtl {

std::int16_t IoResult = 0;

namespace {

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
// division-fault handler run it: the registered step is, and the rest are
// single host calls.
[[noreturn]] void halt(std::uint16_t exitCode, Location where) {
  halting = 1;
  host::holdBreak();
  detail::haltStep();
  host::restoreHandlers();
  if (where != Location{}) writeReport(exitCode, where);
  host::exitProcess(exitCode);
}

}  // namespace

// Before the start of the run there is nothing to close.
detail::HaltStep detail::haltStep = [] {};

void detail::haltOnBreak() {
  if (!halting) halt(255, Location{});
}

void haltProgram(std::uint16_t exitCode) { halt(exitCode, Location{}); }

void RunError(std::uint16_t errorNumber, Location where) { halt(errorNumber, where); }

}  // namespace rtl
