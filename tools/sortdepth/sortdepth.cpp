// sortdepth: writes an "input.txt" for peakcount and peakspan whose start
// times (or end times) make the range sort nest exactly DEPTH levels deep.
//
//   sortdepth [--] DEPTH [starts|ends] [FILE]
//
// DEPTH is 0 to 9999; the file holds DEPTH + 1 intervals. Without `starts`
// or `ends` the start times are driven. FILE defaults to "input.txt" in the
// current directory; a FILE named "starts" or "ends" is written as
// "./starts". --help (or -h) prints the usage, --version the version, and
// "--" ends the options. A usage error, a file that cannot be written and
// a failed write of standard output each give a message and exit status 2;
// a file that cannot be written keeps its old content.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "adversary.h"
#include "batchsix_version.h"
#include "file_writer.h"

namespace {

constexpr int failedStatus = 2;

constexpr const char* usageLine =
    "usage: sortdepth [--] DEPTH [starts|ends] [FILE]   (DEPTH 0 to %d)\n";

// A word between single quotes on standard error, as messages show the
// words they name: at most `most` bytes of it ("..." after the quote when
// it is longer), and every byte that does not print, the quote and the
// backslash as \xHH.
void quoted(std::string_view word, std::size_t most) {
  std::fputc('\'', stderr);
  for (std::size_t i = 0; i < word.size() && i < most; ++i) {
    const auto byte = static_cast<unsigned char>(word[i]);
    if (byte < ' ' || byte >= 0x7F || byte == '\\' || byte == '\'') {
      std::fprintf(stderr, "\\x%02X", byte);
    } else {
      std::fputc(byte, stderr);
    }
  }
  std::fputs(word.size() > most ? "'..." : "'", stderr);
}

int usage(const char* problem, std::string_view word) {
  std::fprintf(stderr, "sortdepth: %s", problem);
  if (!word.empty()) {
    std::fputc(' ', stderr);
    quoted(word, 64);
  }
  std::fputc('\n', stderr);
  std::fprintf(stderr, usageLine, sortdepth::maxDepth);
  return failedStatus;
}

// Standard output written out; a failure is a message and status 2.
int finishOutput(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "sortdepth: cannot write standard output: %s\n", std::strerror(errno));
  return failedStatus;
}

int help() {
  std::printf(usageLine, sortdepth::maxDepth);
  std::printf(
      "Writes FILE (default input.txt) for peakcount and peakspan: DEPTH + 1 intervals whose\n"
      "start times (starts, the default) or end times (ends) make the range sort nest exactly\n"
      "DEPTH levels deep. A FILE named starts or ends is written as ./starts or ./ends.\n"
      "FILE is replaced only once it is written whole: on any failure it keeps its old\n"
      "content. A usage error or a failed write gives a message and exit status 2.\n"
      "  --help, -h   this text\n"
      "  --version    the version\n"
      "  --           ends the options\n");
  return finishOutput(0);
}

}  // namespace

int main(int argc, char** argv) {
  // The options, up to "--" or the first operand.
  int first = 1;
  for (; first < argc; ++first) {
    const std::string_view option = argv[first];
    if (option == "--") {
      ++first;
      break;
    }
    if (option.size() < 2 || option[0] != '-') break;
    if (option == "--help" || option == "-h") return help();
    if (option == "--version") {
      std::printf("sortdepth %s\n", BATCHSIX_VERSION);
      return finishOutput(0);
    }
    return usage("unknown option", option);
  }
  const int operands = argc - first;
  if (operands < 1) return usage("DEPTH missing", "");
  if (operands > 3) return usage("too many operands from", argv[first + 3]);
  const char* const depthText = argv[first];
  char* rest = nullptr;
  errno = 0;
  const long depth = std::strtol(depthText, &rest, 10);
  if (*depthText == '\0' || *rest != '\0' || errno != 0 || depth < 0 ||
      depth > sortdepth::maxDepth) {
    return usage("DEPTH is a whole number from 0 to 9999, not", depthText);
  }
  sortdepth::Driven driven = sortdepth::Driven::starts;
  const char* name = "input.txt";
  if (operands >= 2) {
    const std::string_view which = argv[first + 1];
    if (which == "ends") {
      driven = sortdepth::Driven::ends;
    } else if (which != "starts") {
      // Without starts or ends the second operand is FILE.
      if (operands == 3) return usage("the second of three operands is starts or ends, not", which);
      name = argv[first + 1];
    }
    if (operands == 3) name = argv[first + 2];
  }
  try {
    const std::string text = sortdepth::killerInput(static_cast<int>(depth), driven);
    toolfiles::FileWriter file(".sortdepth-");
    toolfiles::Failure failure;
    if (!file.open(name, failure) || !file.write(text.data(), text.size(), failure) ||
        !file.commit(failure)) {
      // The whole name (a file name is at most a few thousand bytes).
      std::fprintf(stderr, "sortdepth: cannot %s ", failure.step);
      quoted(name, std::string_view(name).size());
      std::fprintf(stderr, ": %s\n", failure.reason);
      return failedStatus;
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "sortdepth: %s\n", failure.what());
    return 1;
  }
  std::printf("%s: %ld intervals; the %s sort %ld levels deep\n", name, depth + 1,
              driven == sortdepth::Driven::starts ? "start times" : "end times", depth);
  return finishOutput(0);
}
