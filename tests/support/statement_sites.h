// The statements of each program that make host calls, each by the check
// that follows it: a run that a host call ends reports at that check. A
// family whose first line is a statement of its own (the count of the
// peaks) names it apart from the statements of the other lines.
#pragma once

#include <string_view>

#include "source_sites.h"

namespace testing_support {

struct StatementSites {
  const char* name;
  SourceSite openInput;
  SourceSite readFirstLine;
  SourceSite readOtherLines;
  SourceSite closeInput;
  SourceSite openOutput;
  SourceSite writeFirstLine;
  SourceSite writeOtherLines;
  SourceSite closeOutput;
};

inline StatementSites pairStatements(const char* name, const char* file) {
  const SourceSite read = checkSite(file, 1, mainFileSegment);
  const SourceSite write = checkSite(file, 4, mainFileSegment);
  return {name,
          checkSite(file, 0, mainFileSegment),
          read,
          read,
          checkSite(file, 2, mainFileSegment),
          checkSite(file, 3, mainFileSegment),
          write,
          write,
          checkSite(file, 5, mainFileSegment)};
}

inline StatementSites peakStatements(const char* name, const char* file, bool listsPeriods) {
  const char* shared = "peaks/peaks.cpp";
  const SourceSite peakLine = checkSite(shared, 4, peaksFileSegment);
  return {name,
          checkSite(shared, 0, peaksFileSegment),
          checkSite(shared, 1, peaksFileSegment),
          checkSite(shared, 2, peaksFileSegment),
          checkSite(file, 0, mainFileSegment),
          checkSite(shared, 3, peaksFileSegment),
          peakLine,
          listsPeriods ? checkSite(file, 1, mainFileSegment) : peakLine,
          checkSite(file, listsPeriods ? 2 : 1, mainFileSegment)};
}

inline StatementSites rectStatements(const char* name, const char* file) {
  const char* shared = "rects/rects.cpp";
  const SourceSite read = checkSite(shared, 0, rectsFileSegment);
  const SourceSite write = checkSite(file, 1, mainFileSegment);
  return {name,
          checkSite(shared, 1, rectsFileSegment),
          read,
          read,
          checkSite(shared, 2, rectsFileSegment),
          checkSite(file, 0, mainFileSegment),
          write,
          write,
          checkSite(file, 2, mainFileSegment)};
}

// Every program's statements.
inline const StatementSites everyProgramsStatements[] = {
    pairStatements("pairline", "pairs/pairline.cpp"),
    pairStatements("pairring", "pairs/pairring.cpp"),
    peakStatements("peakcount", "peaks/peakcount.cpp", false),
    peakStatements("peakspan", "peaks/peakspan.cpp", true),
    rectStatements("rectrel", "rects/rectrel.cpp"),
    rectStatements("rectarea", "rects/rectarea.cpp"),
};

// The statements of the program of this name, or nullptr for a name of none.
inline const StatementSites* statementsOf(std::string_view program) {
  for (const StatementSites& sites : everyProgramsStatements) {
    if (program == sites.name) return &sites;
  }
  return nullptr;
}

}  // namespace testing_support
