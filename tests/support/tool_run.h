// Runs a tool as its users do: the built binary with arguments, a work
// folder for the files an expression names, and standard input and both
// outputs through files of a folder of their own.
#pragma once

#include <string>
#include <vector>

#include "program_run.h"

namespace testing_support {

struct ToolRun {
  int exitCode = -1;  // -1 when the tool did not end by itself
  std::string standardOutput;
  std::string standardError;
};

struct ToolStreams {
  std::string input;       // the bytes of standard input
  std::string inputPath;   // or standard input from this path, when set
  std::string outputPath;  // standard output to this path instead of a file (then not read)
};

ToolRun runToolIn(const Sandbox& files, const std::string& program,
                  const std::vector<std::string>& arguments, const ToolStreams& streams = {});

}  // namespace testing_support
