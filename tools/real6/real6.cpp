// real6: what the six-byte real arithmetic makes of given operands.
//
//   real6 EXPRESSION...   evaluates one expression and prints its result line;
//                         a malformed expression gives a message on standard
//                         error and exit status 2
//   real6                 reads one expression a line from standard input and
//                         prints one result line for each; a malformed one
//                         gives "error: " and the message as its line
//   real6 help            lists the expressions (on standard input, their
//                         names in one line); so do --help and -h
//   real6 --version       prints the version
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batchsix_version.h"
#include "expressions.h"

namespace {

constexpr int malformedStatus = 2;

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

int evaluateArguments(int argc, char** argv) {
  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "--help" || option == "-h") {
      return writeAll(STDOUT_FILENO, real6tool::helpText()) ? 0 : 1;
    }
    if (option == "--version") {
      return writeAll(STDOUT_FILENO, "real6 " BATCHSIX_VERSION "\n") ? 0 : 1;
    }
  }
  std::vector<std::string_view> words;
  for (int i = 1; i < argc; ++i) real6tool::splitWords(argv[i], words);
  if (words.size() == 1 && words[0] == "help") {
    return writeAll(STDOUT_FILENO, real6tool::helpText()) ? 0 : 1;
  }
  const real6tool::Outcome outcome = real6tool::evaluate(words);
  if (outcome.malformed) {
    writeAll(STDERR_FILENO, "real6: " + outcome.line + "\n");
    return malformedStatus;
  }
  return writeAll(STDOUT_FILENO, outcome.line + "\n") ? 0 : 1;
}

// One result line for each line of input, a carriage return before the
// line feed ignored. The results of every block read go out before the
// next read, so that the tool answers line by line at a terminal and in
// large blocks from a file.
int evaluateLines() {
  std::string pending;  // the start of a line not yet ended
  std::string results;
  std::vector<std::string_view> words;
  char block[1 << 16];
  const auto evaluateLine = [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    words.clear();
    real6tool::splitWords(line, words);
    if (words.size() == 1 && words[0] == "help") {
      results += real6tool::expressionNames() + "\n";
      return;
    }
    const real6tool::Outcome outcome = real6tool::evaluate(words);
    if (outcome.malformed) results += "error: ";
    results += outcome.line;
    results += '\n';
  };
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    std::string_view input(block, static_cast<std::size_t>(count));
    for (std::size_t end = input.find('\n'); end != std::string_view::npos;
         end = input.find('\n')) {
      if (pending.empty()) {
        evaluateLine(input.substr(0, end));
      } else {
        pending.append(input.substr(0, end));
        evaluateLine(pending);
        pending.clear();
      }
      input.remove_prefix(end + 1);
    }
    pending.append(input);
    if (!writeAll(STDOUT_FILENO, results)) return 1;
    results.clear();
  }
  if (!pending.empty()) evaluateLine(pending);
  return writeAll(STDOUT_FILENO, results) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return argc > 1 ? evaluateArguments(argc, argv) : evaluateLines();
}
