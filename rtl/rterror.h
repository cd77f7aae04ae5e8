// The error state of a run: the locations that errors are reported at, the
// pending I/O error, and the halt with its run-time error report. The floor
// right above the host layer: this header includes nothing of the library,
// its source only the host layer, and what runs at the halt besides the
// report (closing the standard files) is a step that the start of the run
// registers here.
#pragma once

#include <cstdint>

// The segment of the source unit being compiled. Each unit of a program
// that reports locations carries its own number, set by the build (the
// CMake function program_family gives a family's shared unit its number);
// a unit without one, such as a program's main file, is segment 0000.
#ifndef RTL_UNIT_SEGMENT
#define RTL_UNIT_SEGMENT 0x0000
#endif

namespace rtl {

// The place in a program at which an error was detected: a pair of 16-bit
// values printed as "SSSS:OOOO" in the report, the segment of the calling
// unit and the line of the call. 0:0 means "no location".
struct Location {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  friend bool operator==(const Location&, const Location&) = default;
};

namespace {
// The location of the call that this stands in: as a default argument,
// the calling unit's segment and the line of the call. Each unit has a
// segment of its own, so each has its own copy of this function.
constexpr Location here(std::uint16_t segment = RTL_UNIT_SEGMENT,
                        std::uint32_t line = __builtin_LINE()) {
  return {segment, static_cast<std::uint16_t>(line)};
}
}  // namespace

// The pending error number of input and output; 0 while none is pending.
// Failing file operations and number readers store into it; nothing that
// the programs use sets it back to 0.
extern std::int16_t IoResult;

// Error numbers fixed by the library itself (those of the operating
// system are 2 to 99 and 150 to 162).
namespace error {
inline constexpr std::uint16_t diskWrite = 101;
inline constexpr std::uint16_t fileNotAssigned = 102;
inline constexpr std::uint16_t fileNotOpen = 103;
inline constexpr std::uint16_t fileNotOpenForInput = 104;
inline constexpr std::uint16_t fileNotOpenForOutput = 105;
inline constexpr std::uint16_t invalidNumber = 106;
inline constexpr std::uint16_t divisionByZero = 200;
inline constexpr std::uint16_t rangeCheck = 201;
inline constexpr std::uint16_t stackOverflow = 202;
inline constexpr std::uint16_t realOverflow = 205;
inline constexpr std::uint16_t realOutOfRange = 207;
}  // namespace error

// Ends the run without a report.
[[noreturn]] void haltProgram(std::uint16_t exitCode);

// Ends the run with the report "Runtime error NNN at SSSS:OOOO." and the
// error number as exit code.
[[noreturn]] void RunError(std::uint16_t errorNumber, Location where = here());

// Ends the run through RunError with IoResult when an I/O error is pending.
inline void checkIo(Location where = here()) {
  if (IoResult != 0) [[unlikely]]
    RunError(static_cast<std::uint16_t>(IoResult), where);
}

namespace detail {
// The step that every halt runs before the report, once the break is held:
// set by the start of the run (startRuntime); before it, a step that does
// nothing. It runs from the break and division-fault handlers too, so it
// must be async-signal-safe.
using HaltStep = void (*)();
extern HaltStep haltStep;
inline void setHaltStep(HaltStep step) { haltStep = step; }

// The halt of a break (exit code 255, no report), unless a halt is already
// under way; for the break handler.
void haltOnBreak();
}  // namespace detail

}  // namespace rtl
