// The file writer of the tools on Windows, in this process: a new file, a
// file replaced with its attributes kept, the read-only attribute and a
// folder refused, the null device written directly, and a write dropped or
// broken off by Ctrl+C, which leave the old file and nothing beside it;
// then real6.exe encode and sortdepth.exe on the same, as a user runs them.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "adversary.h"
#include "file_writer.h"
#include "file_writer_win32.h"
#include "program_run.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::caseName;
using testing_support::Sandbox;

const std::string oldBytes = "the old bytes\r\n";
const std::string newBytes = "3\r\n0 5\r\n3 8\r\n6 11\r\n";

enum class Target { absent, plain, hidden, readOnly, folder, nullDevice };
// What the writer is asked after its write.
enum class Ending { commit, abandon, consoleBreak };

struct WriterCase {
  const char* name;
  Target target;
  Ending ending;
  bool opens;          // open succeeds
  const char* reason;  // the reason of a refused open, in part
};

const WriterCase writerCases[] = {
    {"NewFile", Target::absent, Ending::commit, true, ""},
    {"FileReplaced", Target::plain, Ending::commit, true, ""},
    {"HiddenFileStaysHidden", Target::hidden, Ending::commit, true, ""},
    {"ReadOnlyRefused", Target::readOnly, Ending::commit, false, "denied"},
    {"FolderRefused", Target::folder, Ending::commit, false, "denied"},
    {"NullDeviceWrittenDirectly", Target::nullDevice, Ending::commit, true, ""},
    {"DroppedWriteKeepsTheFile", Target::plain, Ending::abandon, true, ""},
    {"DroppedWriteMakesNoFile", Target::absent, Ending::abandon, true, ""},
    {"BreakKeepsTheFile", Target::plain, Ending::consoleBreak, true, ""},
    {"BreakMakesNoFile", Target::absent, Ending::consoleBreak, true, ""},
};

std::set<std::string> namesIn(const Sandbox& files) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(files.directory())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

DWORD attributesOf(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

class ToolFileWriter : public testing::TestWithParam<WriterCase> {};

TEST_P(ToolFileWriter, KeepsTheOldFileUntilTheNewOneIsWhole) {
  const WriterCase& c = GetParam();
  const Sandbox files;
  const fs::path path = files.path("out.txt");
  switch (c.target) {
    case Target::absent:
    case Target::nullDevice: break;
    case Target::plain:
    case Target::hidden:
    case Target::readOnly:
      files.write("out.txt", oldBytes);
      if (c.target == Target::hidden) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
      if (c.target == Target::readOnly) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
      break;
    case Target::folder: fs::create_directory(path); break;
  }
  const std::set<std::string> namesBefore = namesIn(files);
  const DWORD attributesBefore = attributesOf(path);
  const std::string name = c.target == Target::nullDevice ? "NUL" : path.string();

  toolfiles::Failure failure;
  {
    toolfiles::FileWriter writer(".sortdepth-");
    ASSERT_EQ(writer.open(name.c_str(), failure), c.opens) << failure.reason;
    if (!c.opens) {
      EXPECT_NE(std::string(failure.reason).find(c.reason), std::string::npos) << failure.reason;
    } else {
      ASSERT_TRUE(writer.write(newBytes.data(), newBytes.size(), failure)) << failure.reason;
      switch (c.ending) {
        case Ending::commit: EXPECT_TRUE(writer.commit(failure)) << failure.reason; break;
        case Ending::abandon: writer.abandon(); break;
        case Ending::consoleBreak: {
          // The writer's new file is there until the host calls the
          // handler, on a thread of its own, the writer still open. Then
          // the writer has nothing left to remove: the handler removed it,
          // and it goes when the handle closes (here at the end of the
          // scope, in a run when the process ends).
          bool partial = false;
          for (const auto& entry : fs::directory_iterator(files.directory())) {
            partial = partial || entry.path().filename().string().starts_with(".sortdepth-");
          }
          EXPECT_TRUE(partial);
          int taken = -1;
          std::thread host([&taken] { taken = toolfiles::win32::consoleBreak(CTRL_C_EVENT); });
          host.join();
          EXPECT_EQ(taken, 0);
          break;
        }
      }
    }
  }  // the process would end here after a break; the writer's handle closes

  const bool written = c.opens && c.ending == Ending::commit && c.target != Target::nullDevice;
  std::set<std::string> namesAfter = namesBefore;
  if (written) namesAfter.insert("out.txt");
  EXPECT_EQ(namesIn(files), namesAfter);
  if (c.target == Target::folder) {
    EXPECT_TRUE(fs::is_directory(path));
  } else if (written) {
    EXPECT_EQ(files.read("out.txt"), std::optional<std::string>(newBytes));
    if (c.target != Target::absent) {
      EXPECT_EQ(attributesOf(path), attributesBefore);
    }
  } else if (c.target != Target::absent && c.target != Target::nullDevice) {
    EXPECT_EQ(attributesOf(path), attributesBefore);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(files.read("out.txt"), std::optional<std::string>(oldBytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ToolFileWriter, testing::ValuesIn(writerCases),
                         caseName<WriterCase>);

// real6.exe encode and sortdepth.exe writing each kind of target: the
// status, the message, the bytes and attributes of the target, and nothing
// else in the folder.
struct ProgramCase {
  std::string name;
  bool encode;  // real6 encode, or sortdepth
  Target target;
  int exitCode;
};

std::vector<ProgramCase> programCases() {
  struct Kind {
    const char* name;
    Target target;
    int exitCode;
  };
  const Kind kinds[] = {
      {"NewFile", Target::absent, 0},
      {"FileReplaced", Target::plain, 0},
      {"HiddenFileStaysHidden", Target::hidden, 0},
      {"ReadOnlyRefused", Target::readOnly, 2},
      {"FolderRefused", Target::folder, 2},
      {"NullDeviceWrittenDirectly", Target::nullDevice, 0},
  };
  std::vector<ProgramCase> cases;
  for (const bool encode : {true, false}) {
    for (const Kind& kind : kinds) {
      cases.push_back({std::string(encode ? "Encode" : "Sortdepth") + kind.name, encode,
                       kind.target, kind.exitCode});
    }
  }
  return cases;
}

// Two reals a line each, and the records of them.
const std::string realsText = "1\r\n0.1\r\n";
const std::string records = std::string("\x81\0\0\0\0\0\x7D\xCD\xCC\xCC\xCC\x4C", 12);

class ToolFiles : public testing::TestWithParam<ProgramCase> {};

TEST_P(ToolFiles, KeepOrReplaceTheTargetWhole) {
  const ProgramCase& c = GetParam();
  const Sandbox files;
  if (c.encode) files.write("reals.txt", realsText);
  const fs::path path = files.path("out.txt");
  if (c.target == Target::folder) {
    fs::create_directory(path);
  } else if (c.target != Target::absent && c.target != Target::nullDevice) {
    files.write("out.txt", oldBytes);
    if (c.target == Target::hidden) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    if (c.target == Target::readOnly) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  const std::set<std::string> namesBefore = namesIn(files);
  const DWORD attributesBefore = attributesOf(path);
  const std::string name = c.target == Target::nullDevice ? "NUL" : "out.txt";

  const std::string program = c.encode ? "real6" : "sortdepth";
  const testing_support::ToolRun run =
      testing_support::runToolIn(files, program,
                                 c.encode ? std::vector<std::string>{"encode", "reals.txt", name}
                                          : std::vector<std::string>{"6", name});
  EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError;
  const bool written = c.exitCode == 0 && c.target != Target::nullDevice;
  std::set<std::string> namesAfter = namesBefore;
  if (written) namesAfter.insert("out.txt");
  EXPECT_EQ(namesIn(files), namesAfter);
  if (c.exitCode == 0) {
    // real6.exe writes bytes; sortdepth.exe's standard output is in text
    // mode, where lines end in CR LF.
    EXPECT_EQ(run.standardOutput,
              c.encode ? "2 records\n"
                       : name + ": 7 intervals; the start times sort 6 levels deep\r\n");
    EXPECT_EQ(run.standardError, "");
  } else {
    EXPECT_EQ(run.standardError.rfind(program + ": cannot write 'out.txt': ", 0), 0u)
        << run.standardError;
  }
  if (written) {
    EXPECT_EQ(files.read("out.txt"),
              std::optional<std::string>(
                  c.encode ? records : sortdepth::killerInput(6, sortdepth::Driven::starts)));
  }
  if (c.target == Target::plain || c.target == Target::hidden || c.target == Target::readOnly) {
    EXPECT_EQ(attributesOf(path), attributesBefore);
  }
  if (c.target == Target::readOnly) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(files.read("out.txt"), std::optional<std::string>(oldBytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ToolFiles, testing::ValuesIn(programCases()),
                         caseName<ProgramCase>);

}  // namespace
