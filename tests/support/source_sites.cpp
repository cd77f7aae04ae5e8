/*
 * Builds the report text expected for a site by searching the program's source anew on each call,
 * so the expected line follows the statement when code above it moves.
 */
#include "source_sites.h"

#include <cstdio>
#include <fstream>

namespace testing_support {

int lineOf(const SourceSite& site) {
  std::ifstream source(std::string(BATCHSIX_SOURCE_DIR) + "/" + site.file);
  const std::string_view call(site.call);
  std::string text;
  int seen = 0;
  for (int line = 1; std::getline(source, text); ++line) {
    // The call stands on the line, outside a comment.
    const std::size_t at = text.find(call);
    // Only the first match on a line is tested, and a line counts once.
    if (at != std::string::npos && text.substr(0, at).find("//") == std::string::npos) {
      if (seen++ == site.ordinal) return line;
    }
  }
  return -1;
}

std::string locationOf(const SourceSite& site) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", site.segment,
                static_cast<unsigned>(lineOf(site)) & 0xFFFFu);
  return text;
}

std::string reportAt(int errorNumber, const SourceSite& site) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", errorNumber,
                locationOf(site).c_str());
  return text;
}

}  // namespace testing_support
