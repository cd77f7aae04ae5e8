// The locations that the programs' reports give, read from their sources:
// a report names the segment of the source file and the line of the call
// that ended the run, so a test finds that line by the text of the call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The segments of the families' shared files: pairsFileSegment and the others.
#include "program_families.h"

namespace testing_support {

// The segment of a program's own main file.
inline constexpr std::uint16_t mainFileSegment = 0x0000;

// A call in a program's source: the ordinal-th line (from 0) of the file,
// below the source folder, that holds the text outside a comment.
struct SourceSite {
  const char* file;
  const char* call;
  int ordinal;
  std::uint16_t segment;
};

// The ordinal-th checkIo call of the file.
constexpr SourceSite checkSite(const char* file, int ordinal, std::uint16_t segment) {
  return {file, "checkIo(", ordinal, segment};
}

// The line of the site's statement, or -1 when the file has no such one.
int lineOf(const SourceSite& site);

// "SSSS:OOOO", as the report prints the site.
std::string locationOf(const SourceSite& site);

// The whole report line of a run that ends at the site with the number:
// "Runtime error NNN at SSSS:OOOO." and the line end.
std::string reportAt(int errorNumber, const SourceSite& site);

}  // namespace testing_support
