// The program frame: start and halt of a run, the pending I/O error, the
// stack check that opens every routine, and the run-time error report.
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

// Prepares the run: arms the handlers (break, division fault, and the host
// signals that would otherwise end the process without an error number)
// and opens the library's standard input and output files.
void startRuntime();

// Ends the run without a report.
[[noreturn]] void haltProgram(std::uint16_t exitCode);

// Ends the run with the report "Runtime error NNN at SSSS:OOOO." and the
// error number as exit code.
[[noreturn]] void RunError(std::uint16_t errorNumber, Location where = here());

// Ends the run through RunError with IoResult when an I/O error is pending.
inline void checkIo(Location where = here()) {
  if (IoResult != 0) [[unlikely]] RunError(static_cast<std::uint16_t>(IoResult), where);
}

// ---------------------------------------------------------------------------
// The stack.
//
// Routine frames live on a simulated stack of 16384 bytes that grows
// downward; `freeStack()` is the number of bytes between its top and its
// bottom. Each routine of the programs occupies, as on the 16-bit machine:
//
//   parameters      2 bytes per 16-bit value, 4 per reference (far pointer)
//   return address  2 bytes for a call inside one source file (near),
//                   4 bytes for a call into another file (far), 0 for the
//                   main program, which nobody calls
//   links           2 bytes of saved frame link, plus 2 bytes of link to
//                   the enclosing routine's frame for a nested routine
//   locals          the bytes the routine reserves for its variables
//
// The check itself is a far call: while it runs, its own 4-byte return
// address sits on the stack as well. So a level of the nested range sort
// (two 16-bit bounds, near return, frame link, link to the enclosing
// routine, 4 bytes of locals) occupies 4 + 2 + 4 + 4 = 14 bytes.
// ---------------------------------------------------------------------------

inline constexpr std::uint16_t stackSize = 16384;

struct FrameLayout {
  std::uint16_t parameterBytes = 0;
  std::uint16_t returnAddressBytes = 0;
  std::uint16_t linkBytes = 0;
  std::uint16_t localBytes = 0;
};

namespace frame {
inline constexpr std::uint16_t nearReturn = 2;
inline constexpr std::uint16_t farReturn = 4;
inline constexpr std::uint16_t frameLink = 2;
inline constexpr std::uint16_t enclosingLink = 2;
inline constexpr std::uint16_t checkCall = farReturn;

// The main program: its frame link and its locals.
constexpr FrameLayout mainProgram(std::uint16_t localBytes) {
  return {0, 0, frameLink, localBytes};
}
}  // namespace frame

namespace detail {
// The free stack, in bytes. It is read and changed only through freeStack,
// checkStack, enterRoutine and StackFrame below.
extern std::uint16_t stackFree;
inline constexpr std::uint16_t stackReserve = 512;
[[noreturn]] void stackOverflow(Location where);

// The rule of the check, for checkStack and enterRoutine alike: with
// `placed` bytes of a routine's frame put on a free stack of `freeBytes`,
// its locals fit exactly when localBytes + 512 fits in 16 bits and is
// smaller than the free stack left, less the check call's own return
// address. A frame that does not even fit leaves no free stack, and fails.
constexpr bool localsFit(std::uint16_t freeBytes, std::uint32_t placed,
                         std::uint16_t localBytes) {
  const std::uint32_t need = std::uint32_t{localBytes} + stackReserve;
  return need <= 0xFFFF && freeBytes > placed + frame::checkCall + need;
}
}  // namespace detail

inline std::uint16_t freeStack() { return detail::stackFree; }

// The rule of the check: passes exactly when localBytes + 512 fits in 16
// bits and is smaller than the free stack at the moment of the check
// (the check call's return address already counted). Fails with 202.
void checkStack(std::uint16_t localBytes, Location where = here());

// A routine's occupation of the stack, from its entry to its return.
class [[nodiscard]] StackFrame {
 public:
  explicit StackFrame(std::uint16_t totalBytes) : bytes_(totalBytes) {}
  StackFrame(const StackFrame&) = delete;
  StackFrame& operator=(const StackFrame&) = delete;
  ~StackFrame() { detail::stackFree = static_cast<std::uint16_t>(detail::stackFree + bytes_); }

 private:
  std::uint16_t bytes_;
};

// Enters a routine: places its parameters, return address and links on the
// stack, makes the check of the rule (checkStack) for its locals, then
// reserves them. Every routine of the programs opens with this call; the
// frame is released when the returned object goes out of scope.
//
// Inline, since every routine runs it: for a layout known where the routine
// is compiled, the whole check folds to one comparison and one subtraction.
inline StackFrame enterRoutine(const FrameLayout& layout, Location where = here()) {
  std::uint16_t& stackFree = detail::stackFree;
  const std::uint32_t placed =
      std::uint32_t{layout.parameterBytes} + layout.returnAddressBytes + layout.linkBytes;
  if (!detail::localsFit(stackFree, placed, layout.localBytes)) [[unlikely]] {
    detail::stackOverflow(where);
  }
  stackFree = static_cast<std::uint16_t>(stackFree - placed - layout.localBytes);
  return StackFrame(static_cast<std::uint16_t>(placed + layout.localBytes));
}

}  // namespace rtl
