// A second, independent account of what each of the six programs does with
// the bytes of its "input.txt": the exit code, the statement whose check
// ends the run, and the bytes of "output.txt" (or that the file is left as
// it was). It is written from the rules of the system, not from the
// programs: its own line and token rules, integer reader, sort, sweeps,
// answer texts and real writer. Only the six-byte arithmetic and the
// reader of one real token (parseReal) are the library's, since those have
// exact tests of their own.
//
// The model knows no host faults: every file service succeeds, except that
// a missing "input.txt" is refused with 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support::model {

// The statements and calls at which a run can end.
enum class Site : std::uint8_t {
  none,            // a normal run
  openInput,       // the check after opening "input.txt"
  readLine,        // the letter pairs: the check after reading the line
  readCount,       // the peaks: the check after reading the count
  readInterval,    // the peaks: the check after reading an interval's line
  readRectangle,   // the rectangles: the check after reading a rectangle
  countRange,      // the peaks: the count below 0 or above 10000
  sortLevel,       // the peaks: the stack check of a level of the range sort
  subtractHeight,  // rectarea: top minus bottom
  subtractWidth,   // rectarea: right minus left
  multiplyArea,    // rectarea: width times height
};

const char* siteName(Site site);

struct Outcome {
  int exitCode = 0;        // 0, or the run-time error number
  Site site = Site::none;  // where a run that ends with an error ends
  // The bytes of "output.txt" after the run; nothing when the run leaves
  // the file as it was (an error found before it is created).
  std::optional<std::string> output;
};

// The outcome of the named program ("pairline", ..., "rectarea") on this
// "input.txt"; nothing for the input means that there is no such file.
Outcome runModel(std::string_view program, std::optional<std::string_view> input);

// The parts that the whole-program outcome is built from, open to a unit
// table of their own.

// The integer of a token as the integer reader takes it (the whole token
// used), or nothing when the token is malformed.
std::optional<std::int32_t> integerOfToken(std::string_view token);

// How deep the range sort of the peaks nests over these values (the first
// call is level 1; fewer than two values nest 0 levels).
int rangeSortDepth(const std::int16_t* values, int count);

// The text of a time: at least four characters, "0"s put in front.
std::string fourDigitTime(std::int16_t value);

// The six bytes of a real, byte 0 first, as rectarea writes them: fixed
// notation, two decimals, no field.
std::string areaText(const std::uint8_t (&bytes)[6]);

}  // namespace testing_support::model
