// sortdepth: writes an "input.txt" for peakcount and peakspan whose start
// times (or end times) make the range sort nest exactly DEPTH levels deep.
//
//   sortdepth DEPTH [starts|ends] [FILE]
//
// DEPTH is 0 to 9999; the file holds DEPTH + 1 intervals. FILE defaults to
// "input.txt" in the current directory. --help (or -h) prints the usage,
// --version the version.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "adversary.h"
#include "batchsix_version.h"

namespace {

constexpr const char* usageLine = "usage: sortdepth DEPTH [starts|ends] [FILE]   (DEPTH 0 to %d)\n";

int usage() {
  std::fprintf(stderr, usageLine, sortdepth::maxDepth);
  return 2;
}

int help() {
  std::printf(usageLine, sortdepth::maxDepth);
  std::printf(
      "Writes FILE (default input.txt) for peakcount and peakspan: DEPTH + 1 intervals whose\n"
      "start times (starts, the default) or end times (ends) make the range sort nest exactly\n"
      "DEPTH levels deep.\n"
      "  --help, -h   this text\n"
      "  --version    the version\n");
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "--help" || option == "-h") return help();
    if (option == "--version") {
      std::printf("sortdepth %s\n", BATCHSIX_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  if (argc < 2 || argc > 4) return usage();
  char* rest = nullptr;
  const long depth = std::strtol(argv[1], &rest, 10);
  if (*argv[1] == '\0' || *rest != '\0' || depth < 0 || depth > sortdepth::maxDepth) {
    return usage();
  }
  sortdepth::Driven driven = sortdepth::Driven::starts;
  if (argc >= 3) {
    const std::string_view which = argv[2];
    if (which == "ends") {
      driven = sortdepth::Driven::ends;
    } else if (which != "starts") {
      return usage();
    }
  }
  const std::string name = argc == 4 ? argv[3] : "input.txt";
  try {
    const std::string text = sortdepth::killerInput(static_cast<int>(depth), driven);
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "sortdepth: cannot write %s\n", name.c_str());
      return 1;
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "sortdepth: %s\n", failure.what());
    return 1;
  }
  std::printf("%s: %ld intervals; the %s sort %ld levels deep\n", name.c_str(), depth + 1,
              driven == sortdepth::Driven::starts ? "start times" : "end times", depth);
  return 0;
}
