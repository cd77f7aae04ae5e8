/*
 * Forks a child that runs the body with its standard output on a pipe, gathers what it writes
 * until the pipe closes, then reaps it and takes its exit code.
 */
#include "halt_capture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace rtl_testing {

Halted runToHalt(const std::function<void()>& body) {
  int output[2];
  if (pipe(output) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    body();
    _exit(254);  // the body was meant to end the run
  }
  // While the parent held its own write end open, read would never see the end of the output.
  close(output[1]);
  Halted halted;
  char chunk[256];
  for (;;) {
    const ssize_t got = read(output[0], chunk, sizeof chunk);
    if (got > 0) {
      halted.standardOutput.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(output[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) halted.exitCode = WEXITSTATUS(status);
  return halted;
}

}  // namespace rtl_testing
