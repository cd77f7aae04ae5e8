/*
 * Runs a program of the build in a sandbox's directory and returns its exit code and output. The
 * standard streams are files in a second sandbox, which keeps them out of the program's directory.
 * Since files do not fill up as pipes do, the parent can wait for the end first and read
 * afterwards.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

ToolRun runToolIn(const Sandbox& files, const std::string& program,
                  const std::vector<std::string>& arguments, const ToolStreams& streams) {
  const Sandbox ends;
  ends.write("stdin", streams.input);
  // Made before the fork: the child makes system calls only. Under an
  // emulator the command starts with the emulator's words.
  const std::vector<std::string> command = programCommand(programPath(program), arguments);
  const std::vector<char*> argv = pointersTo(command);
  const std::string directory = files.directory().string();
  const std::string in =
      streams.inputPath.empty() ? ends.path("stdin").string() : streams.inputPath;
  const std::string out =
      streams.outputPath.empty() ? ends.path("stdout").string() : streams.outputPath;
  const std::string err = ends.path("stderr").string();
  const pid_t child = fork();
  if (child == 0) {
    const int input = open(in.c_str(), O_RDONLY);
    const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The streams are opened before chdir, so a relative stream path counts from the test's own
    // directory.
    if (input < 0 || output < 0 || error < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit leaves the exit handlers copied from the parent unrun.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // With an output path from the caller, standardOutput stays empty.
  if (streams.outputPath.empty()) run.standardOutput = ends.read("stdout").value_or("");
  run.standardError = ends.read("stderr").value_or("");
  return run;
}

}  // namespace testing_support
