// The simulated stack: the frames of the programs' routines and the check
// that opens every routine.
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
//
// The rule of the check, for checkStack and enterRoutine alike: with
// `placed` bytes of a routine's frame put on a free stack of `freeBytes`,
// its locals fit exactly when localBytes + 512 fits in 16 bits and is
// smaller than the free stack left, less the check call's own return
// address. A frame that does not even fit leaves no free stack, and fails.
// A check that fails ends the run with 202 at the check's location.
#pragma once

#include <cstdint>

#include "rtl/rterror.h"

namespace rtl {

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

// The rule of the check (above).
constexpr bool localsFit(std::uint16_t freeBytes, std::uint32_t placed, std::uint16_t localBytes) {
  const std::uint32_t need = std::uint32_t{localBytes} + stackReserve;
  return need <= 0xFFFF && freeBytes > placed + frame::checkCall + need;
}
}  // namespace detail

inline std::uint16_t freeStack() { return detail::stackFree; }

// The check by itself, for locals on the free stack as it stands.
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
// stack, makes the check for its locals, then reserves them. Every routine
// of the programs opens with this call; the frame is released when the
// returned object goes out of scope.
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
