// The Windows runner of the tools: CreateProcess with a command line that
// the C run-time splits back into exactly the arguments given, standard
// input and both outputs on inherited file handles.
#include <windows.h>

#include <stdexcept>

#include "process_start_win32.h"
#include "tool_run.h"

namespace testing_support {
namespace {

// One argument as the run-time's splitting reads it back: in double
// quotes when it holds a blank, a tab or a quote (or is empty), with each
// quote escaped and the backslashes before a quote or the closing quote
// doubled.
std::string quotedArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

HANDLE inheritedFile(const std::string& path, bool writing) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE handle = CreateFileA(path.c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                    writing ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open " + path + ": " + std::to_string(GetLastError()));
  }
  return handle;
}

}  // namespace

ToolRun runToolIn(const Sandbox& files, const std::string& program,
                  const std::vector<std::string>& arguments, const ToolStreams& streams) {
  const Sandbox ends;
  ends.write("stdin", streams.input);
  const std::string binary = programPath(program).string();
  std::string commandLine = quotedArgument(binary);
  for (const std::string& argument : arguments) {
    commandLine += ' ';
    commandLine += quotedArgument(argument);
  }
  const HANDLE input =
      inheritedFile(streams.inputPath.empty() ? ends.path("stdin").string() : streams.inputPath,
                    false);
  const HANDLE output =
      inheritedFile(streams.outputPath.empty() ? ends.path("stdout").string() : streams.outputPath,
                    true);
  const HANDLE error = inheritedFile(ends.path("stderr").string(), true);
  PROCESS_INFORMATION process{};
  const bool started =
      startProcess(binary, commandLine, files.directory().string(), input, output, error, process);
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(error);
  ToolRun run;
  if (!started) {
    ADD_FAILURE() << "CreateProcess failed with " << GetLastError() << " for " << binary;
    return run;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  run.exitCode = static_cast<int>(exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (streams.outputPath.empty()) run.standardOutput = ends.read("stdout").value_or("");
  run.standardError = ends.read("stderr").value_or("");
  return run;
}

}  // namespace testing_support
