// real6: what the six-byte real arithmetic makes of given operands.
//
//   real6 [--] EXPRESSION...  evaluates one expression and prints its result;
//                         an expression that is not valid or fails gives a
//                         message on standard error and exit status 2.
//                         Several arguments are a word each; a single one is
//                         split at blanks and tabs. "--" ends the options
//   real6                 reads one expression a line from standard input and
//                         answers every line: its result, or "error: " and the
//                         message; exit status 1 when any line failed
//   real6 help [EXPRESSION]  the help, or that of one expression (on standard
//                         input, "help" alone gives the names in one line);
//                         --help and -h are the whole help too
//   real6 --version       prints the version
// A failed write of standard output, or read of standard input, gives a
// message on standard error and exit status 2.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "batchsix_version.h"
#include "expressions.h"
#include "help.h"
#include "lines.h"
#include "output.h"
#include "words.h"

namespace {

using real6tool::Output;
using real6tool::Reply;
using real6tool::Words;

constexpr int invalidStatus = 2;      // with arguments: not valid, or failed; a usage error
constexpr int failedLinesStatus = 1;  // on standard input: a line was answered with "error: "
constexpr int hostFailedStatus = 2;   // standard output not written, standard input not read

void hostFailure(Output& messages, std::string_view what, int error) {
  messages.append("real6: cannot ");
  messages.append(what);
  messages.append(": ");
  messages.append(std::strerror(error));
  messages.put('\n');
}

// Writes out the results and the messages; the status of the run.
int finish(Output& results, Output& messages, int status) {
  if (!results.flush()) {
    hostFailure(messages, "write standard output", results.error());
    status = hostFailedStatus;
  }
  messages.flush();
  return status;
}

// help, help EXPRESSION: the whole help, or the names in one line on
// standard input; the help of the expression.
bool help(const Words& words, Reply& reply, bool whole) {
  if (words.count() == 1) {
    whole ? real6tool::helpText(reply.results) : real6tool::expressionNames(reply.results);
    return true;
  }
  if (words.count() > 2) {
    reply.message().append("help takes one expression name at most\n");
    return false;
  }
  const real6tool::Expression* expression = real6tool::findExpression(words[1]);
  if (expression == nullptr) {
    real6tool::unknownExpression(words[1], reply);
    return false;
  }
  real6tool::expressionHelp(*expression, reply.results);
  return true;
}

bool answer(const Words& words, Reply& reply, bool wholeHelp) {
  if (words.count() > 0 && words[0] == "help") return help(words, reply, wholeHelp);
  return real6tool::evaluate(words, reply);
}

// The result lines of each line of input. The results of every block read
// go out before the next read, so that the tool answers line by line at a
// terminal and in large blocks from a file.
int evaluateLines() {
  Output results(STDOUT_FILENO);
  Output messages(STDERR_FILENO);
  Reply reply{results, results, "error: "};
  real6tool::LineReader lines(STDIN_FILENO, &results);
  Words words;
  int status = 0;
  for (std::string_view line; lines.next(line);) {
    if (lines.cut()) {
      Output& out = reply.message();
      out.append("a line longer than ");
      out.decimal(static_cast<std::int64_t>(real6tool::LineReader::longestLine));
      out.append(" bytes\n");
      status = failedLinesStatus;
      continue;
    }
    words.clear();
    words.split(line);
    if (!answer(words, reply, false)) status = failedLinesStatus;
  }
  if (lines.failed()) {
    const int error = errno;
    results.flush();
    hostFailure(messages, "read standard input", error);
    status = hostFailedStatus;
  }
  return finish(results, messages, status);
}

int evaluateArguments(int argc, char** argv) {
  Output results(STDOUT_FILENO);
  Output messages(STDERR_FILENO);
  Reply reply{results, messages, "real6: "};
  int first = 1;
  // The options stand before the expression, which never begins with "-".
  const std::string_view option = argv[first];
  if (option.size() > 1 && option[0] == '-') {
    if (option == "--") {
      if (++first == argc) return evaluateLines();
    } else if (option != "--help" && option != "-h" && option != "--version") {
      Output& out = reply.message();
      out.append("unknown option ");
      out.quoted(option);
      out.append(" (real6 help tells the usage)\n");
      return finish(results, messages, invalidStatus);
    } else if (argc > 2) {
      Output& out = reply.message();
      out.quoted(option);
      out.append(" stands alone (real6 help tells the usage)\n");
      return finish(results, messages, invalidStatus);
    } else {
      if (option == "--version") {
        results.append("real6 " BATCHSIX_VERSION "\n");
      } else {
        real6tool::helpText(results);
      }
      return finish(results, messages, 0);
    }
  }
  Words words;
  if (argc - first == 1) {
    words.split(argv[first]);
  } else {
    for (int i = first; i < argc; ++i) words.add(argv[i]);
  }
  return finish(results, messages, answer(words, reply, true) ? 0 : invalidStatus);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The bytes as they are: no line ends translated, as on every host.
  _setmode(STDIN_FILENO, _O_BINARY);
  _setmode(STDOUT_FILENO, _O_BINARY);
  _setmode(STDERR_FILENO, _O_BINARY);
#endif
  return argc > 1 ? evaluateArguments(argc, argv) : evaluateLines();
}
