// The parts of the runner that are the same on every host: the command of
// a program, the files of a sandbox written and read back, a normal run,
// and a report line.
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "program_run.h"

namespace testing_support {
namespace {

// The emulator's words (BATCHSIX_EMULATOR, separated by blanks), or none.
std::vector<std::string> emulatorCommand() {
  std::vector<std::string> words;
#if defined(BATCHSIX_EMULATOR)
  std::istringstream command(BATCHSIX_EMULATOR);
  for (std::string word; command >> word;) words.push_back(word);
#endif
  return words;
}

}  // namespace

bool runsUnderEmulator() { return !emulatorCommand().empty(); }

unsigned concurrentRuns(unsigned wanted) { return runsUnderEmulator() ? 1u : wanted; }

std::vector<std::string> programCommand(const std::filesystem::path& binary,
                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> command = emulatorCommand();
  command.push_back(binary.string());
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

void Sandbox::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path(name).string());
}

std::optional<std::string> Sandbox::read(std::string_view name) const {
  std::error_code ignored;
  if (!std::filesystem::exists(path(name), ignored)) return std::nullopt;
  // A device or a directory has no bytes to compare (and /dev/full never ends).
  if (!std::filesystem::is_regular_file(path(name))) {
    throw std::runtime_error(path(name).string() + " is not a plain file");
  }
  std::ifstream in(path(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void expectNormalRun(std::string_view program, std::string_view input,
                     const std::string& expectedOutput) {
  Sandbox sandbox;
  sandbox.write("input.txt", input);
  const auto run = sandbox.run(program);
  EXPECT_EQ(run.exitCode, 0) << program;
  EXPECT_EQ(run.standardOutput, "") << program;
  EXPECT_EQ(sandbox.read("output.txt"), expectedOutput) << program;
}

std::string reportPrefix(int errorNumber) {
  char text[32];
  std::snprintf(text, sizeof text, "Runtime error %03d at ", errorNumber);
  return text;
}

bool isReportLine(const std::string& output, int errorNumber) {
  const std::regex report(reportPrefix(errorNumber) + "[0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  return std::regex_match(output, report);
}

}  // namespace testing_support
