// real6: what the six-byte real arithmetic makes of given operands.
//
//   real6 EXPRESSION...   evaluates one expression and prints its result;
//                         a malformed expression gives a message on standard
//                         error and exit status 2. Several arguments are a
//                         word each; a single one is split at blanks and tabs
//   real6                 reads one expression a line from standard input and
//                         prints the result of each; a malformed one gives
//                         "error: " and the message as its line
//   real6 help            lists the expressions (on standard input, their
//                         names in one line); so do --help and -h
//   real6 --version       prints the version
#include <unistd.h>

#include <string_view>

#include "batchsix_version.h"
#include "expressions.h"
#include "lines.h"
#include "output.h"

namespace {

using real6tool::Output;
using real6tool::Reply;
using real6tool::Words;

constexpr int malformedStatus = 2;
constexpr int outputFailedStatus = 1;

int evaluateArguments(int argc, char** argv) {
  Output results(STDOUT_FILENO);
  Output messages(STDERR_FILENO);
  Words words;
  if (argc == 2) {
    words.split(argv[1]);
  } else {
    for (int i = 1; i < argc; ++i) words.add(argv[i]);
  }
  int status = 0;
  if (words.count() == 1 && (words[0] == "help" || words[0] == "--help" || words[0] == "-h")) {
    real6tool::helpText(results);
  } else if (words.count() == 1 && words[0] == "--version") {
    results.append("real6 " BATCHSIX_VERSION "\n");
  } else {
    Reply reply{results, messages, "real6: "};
    if (!real6tool::evaluate(words, reply)) status = malformedStatus;
  }
  const bool written = results.flush();
  messages.flush();
  return written ? status : outputFailedStatus;
}

// The result lines of each line of input. The results of every block read
// go out before the next read, so that the tool answers line by line at a
// terminal and in large blocks from a file.
int evaluateLines() {
  Output results(STDOUT_FILENO);
  Reply reply{results, results, "error: "};
  real6tool::LineReader lines(STDIN_FILENO, &results);
  Words words;
  for (std::string_view line; lines.next(line);) {
    words.clear();
    words.split(line);
    if (words.count() == 1 && words[0] == "help") {
      real6tool::expressionNames(results);
    } else {
      real6tool::evaluate(words, reply);
    }
  }
  return results.flush() ? 0 : outputFailedStatus;
}

}  // namespace

int main(int argc, char** argv) {
  return argc > 1 ? evaluateArguments(argc, argv) : evaluateLines();
}
