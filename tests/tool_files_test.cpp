// The files the tools write, as a user meets them: real6 encode's BINARY
// and sortdepth's FILE named as a new file, a plain file, a private or a
// read-only one, a link, a folder, a FIFO, a terminal and the host's
// devices; written under a file-size limit, on a full disk, by a user
// without privileges, and broken off by a signal in the middle of a write. Every case compares the
// whole folder before and after the run: the kinds, modes, owners and bytes of every entry, and
// that no file of the tool's own is left behind.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adversary.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::caseName;
using testing_support::programPath;
using testing_support::runsAsRoot;
using testing_support::Sandbox;
using testing_support::unprivilegedUser;

// ---------------------------------------------------------------------------
// Running a tool.
// ---------------------------------------------------------------------------

struct RunSetup {
  bool unprivileged = false;            // as the unprivileged user, when the suite is root
  std::optional<rlim_t> fileSizeLimit;  // ulimit -f, in bytes
  mode_t umask = 022;
  int standardInput = -1;      // a descriptor, or /dev/null
  std::string standardOutput;  // a path, or a file of the run's own
  bool ignoreHangup = false;   // SIGHUP ignored, as under nohup
  std::string fifo;            // a FIFO whose bytes the run collects
  int terminal = -1;           // or the master side of a terminal, to read likewise
  int outputDescriptor = -1;   // standard output: a descriptor (a pipe's end) in place of a file
  bool closeStandardInput = false;
  bool closeStandardOutput = false;
  std::optional<rlim_t> descriptorLimit;  // ulimit -n
  std::optional<rlim_t> memoryLimit;      // ulimit -v, in bytes
};

struct Finished {
  int exitCode = -1;  // -1 when a signal ended the run
  int signal = 0;
  bool noUnprivilegedUser = false;
  std::string standardOutput;
  std::string standardError;
  std::string fifoBytes;  // what came through the FIFO or the terminal
};

constexpr int noUnprivilegedUserStatus = 125;

// A run started in the folder of `files`; finish() waits for it.
class Started {
 public:
  Started(const Sandbox& files, const std::string& program,
          const std::vector<std::string>& arguments, const RunSetup& setup)
      : setup_(setup) {
    std::string binary = programPath(program).string();
    const bool dropPrivileges = setup.unprivileged && runsAsRoot();
    if (dropPrivileges) {
      // A copy that the other user can surely execute.
      const fs::path copy = streams_.path(program);
      fs::copy_file(binary, copy);
      fs::permissions(copy, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                fs::perms::group_read | fs::perms::others_read);
      binary = copy.string();
    }
    // Under an emulator the command starts with the emulator's words.
    const std::vector<std::string> command = testing_support::programCommand(binary, arguments);
    const std::vector<char*> argv = testing_support::pointersTo(command);
    const std::string directory = files.directory().string();
    const std::string out =
        setup.standardOutput.empty() ? streams_.path("stdout").string() : setup.standardOutput;
    const std::string err = streams_.path("stderr").string();
    if (!setup.fifo.empty()) {
      // Open before the tool, so that its open for writing never waits.
      reader_ = ::open(setup.fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (reader_ < 0) throw std::runtime_error("cannot open the FIFO");
      ownsReader_ = true;
    } else if (setup.terminal >= 0) {
      reader_ = setup.terminal;
    }
    child_ = fork();
    if (child_ == 0) {
      const int input =
          setup.standardInput >= 0 ? setup.standardInput : ::open("/dev/null", O_RDONLY);
      const int output = setup.outputDescriptor >= 0
                             ? setup.outputDescriptor
                             : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (input < 0 || output < 0 || error < 0 || chdir(directory.c_str()) != 0) _exit(127);
      dup2(input, STDIN_FILENO);
      dup2(output, STDOUT_FILENO);
      dup2(error, STDERR_FILENO);
      ::umask(setup.umask);
      if (setup.fileSizeLimit) {
        const rlimit bounds{*setup.fileSizeLimit, *setup.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &bounds) != 0) _exit(127);
      }
      if (setup.ignoreHangup) ::signal(SIGHUP, SIG_IGN);
      if (dropPrivileges && (setgroups(0, nullptr) != 0 || setgid(unprivilegedUser) != 0 ||
                             setuid(unprivilegedUser) != 0)) {
        _exit(noUnprivilegedUserStatus);
      }
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      if (setup.closeStandardInput) ::close(STDIN_FILENO);
      if (setup.closeStandardOutput) ::close(STDOUT_FILENO);
      if (setup.descriptorLimit) {
        const rlimit bounds{*setup.descriptorLimit, *setup.descriptorLimit};
        if (setrlimit(RLIMIT_NOFILE, &bounds) != 0) _exit(127);
      }
      if (setup.memoryLimit) {
        const rlimit bounds{*setup.memoryLimit, *setup.memoryLimit};
        if (setrlimit(RLIMIT_AS, &bounds) != 0) _exit(127);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Started() {
    if (ownsReader_) ::close(reader_);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  pid_t pid() const { return child_; }

  Finished finish() {
    Finished run;
    int status = 0;
    for (;;) {
      drainFifo(run.fifoBytes);
      const pid_t done = waitpid(child_, &status, reader_ >= 0 ? WNOHANG : 0);
      if (done == child_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    drainFifo(run.fifoBytes);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.standardOutput = streams_.read("stdout").value_or("");
    run.standardError = streams_.read("stderr").value_or("");
    run.noUnprivilegedUser =
        setup_.unprivileged && runsAsRoot() && run.exitCode == noUnprivilegedUserStatus;
    return run;
  }

 private:
  void drainFifo(std::string& bytes) const {
    if (reader_ < 0) return;
    char block[4096];
    for (ssize_t got; (got = ::read(reader_, block, sizeof block)) > 0;) {
      bytes.append(block, static_cast<std::size_t>(got));
    }
  }

  RunSetup setup_;
  Sandbox streams_;
  pid_t child_ = -1;
  int reader_ = -1;
  bool ownsReader_ = false;
};

Finished runIn(const Sandbox& files, const std::string& program,
               const std::vector<std::string>& arguments, const RunSetup& setup = {}) {
  Started started(files, program, arguments, setup);
  return started.finish();
}

// ---------------------------------------------------------------------------
// The folder of a run, entry by entry.
// ---------------------------------------------------------------------------

struct Entry {
  char kind;  // 'f' file, 'd' folder, 'l' link, 'p' FIFO, '?' other
  mode_t mode;
  uid_t owner;
  gid_t group;
  std::string content;  // a file's bytes, a link's text
  friend bool operator==(const Entry&, const Entry&) = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << entry.kind << " mode " << std::oct << entry.mode << std::dec << " owner "
             << entry.owner << ":" << entry.group << " " << entry.content.size() << " bytes";
}

using Folder = std::map<std::string, Entry>;

Folder snapshot(const Sandbox& files) {
  Folder folder;
  for (const auto& item : fs::recursive_directory_iterator(files.directory())) {
    const std::string name = item.path().lexically_relative(files.directory()).string();
    struct stat status {};
    if (lstat(item.path().c_str(), &status) != 0) continue;
    Entry entry{'?', static_cast<mode_t>(status.st_mode & 07777), status.st_uid, status.st_gid, ""};
    if (S_ISREG(status.st_mode)) {
      entry.kind = 'f';
      entry.content = files.read(name).value_or("");
    } else if (S_ISDIR(status.st_mode)) {
      entry.kind = 'd';
    } else if (S_ISLNK(status.st_mode)) {
      entry.kind = 'l';
      entry.content = fs::read_symlink(item.path()).string();
    } else if (S_ISFIFO(status.st_mode)) {
      entry.kind = 'p';
    }
    folder[name] = entry;
  }
  return folder;
}

void expectFolder(const Folder& expected, const Folder& actual) {
  for (const auto& [name, entry] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << name << " is gone";
    } else {
      EXPECT_EQ(found->second, entry) << name;
    }
  }
  for (const auto& [name, entry] : actual) {
    EXPECT_TRUE(expected.contains(name)) << "a file left behind: " << name;
  }
}

// Every entry of a sandbox to the unprivileged user, links included, so
// that a run as that user meets files of its own.
void giveToUnprivilegedUser(const Sandbox& files) {
  for (const auto& item : fs::recursive_directory_iterator(files.directory())) {
    ASSERT_EQ(lchown(item.path().c_str(), unprivilegedUser, unprivilegedUser), 0) << item.path();
  }
}

// The kind and device of a host's device, to see it was not replaced.
std::pair<mode_t, dev_t> deviceIdentity(const char* path) {
  struct stat status {};
  if (lstat(path, &status) != 0) return {0, 0};
  return {status.st_mode, status.st_rdev};
}

// ---------------------------------------------------------------------------
// Every kind of target, for both tools, as each user.
// ---------------------------------------------------------------------------

// A pseudo-terminal, both sides open, the tool's side raw (so that the
// bytes come through as they were written), the other side read without
// waiting.
struct Terminal {
  Terminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char path[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, path, sizeof path) != 0) {
      return;
    }
    name = path;
    own = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (own < 0 || tcgetattr(own, &raw) != 0) return;
    cfmakeraw(&raw);
    tcsetattr(own, TCSANOW, &raw);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Terminal() {
    if (own >= 0) ::close(own);
    if (master >= 0) ::close(master);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int master = -1;
  int own = -1;
  std::string name;
};

enum class Tool { encode, sortdepth };

enum class Target {
  absent,        // a new file
  plain,         // a file of mode 0644
  private0600,   // a file only its owner may read
  foreignOwner,  // mode 0640, owner and group another user's (made by root)
  readOnly,      // mode 0444
  noBits,        // mode 0000
  othersFile,    // mode 0644, root's, in a folder every user may write
  lockedFolder,  // a file of mode 0666 in a folder of mode 0555
  link,          // a link to a file in another folder
  linkToLink,    // a link to a link to that file
  danglingLink,  // a link to a file that is not there yet
  linkToFolder,  // a link to a folder
  folder,
  fifo,
  terminal,  // a pseudo-terminal's own side, made raw
  devNull,
  devFull,
  longName,     // an existing file whose name has 255 bytes
  longNewName,  // a new file whose name has 255 bytes
};

struct TargetCase {
  std::string name;
  Tool tool;
  Target target;
  bool unprivileged;
  std::optional<rlim_t> fileSizeLimit;
  mode_t umask;
  // The run's status, and the reason a refusal gives (empty for success).
  int exitCode;
  const char* reason;
};

const std::string oldBytes = "the old bytes\r\n";
// Eight times three reals: 144 bytes of records, more than a file-size
// limit of 100 bytes lets through, while the message of a run fits in it.
std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}
constexpr int realsCount = 24;
const std::string realsText = repeated("1\n-2.5\r\n  0.1\t\n", realsCount / 3);
const std::string records =
    repeated(std::string("\x81\0\0\0\0\0", 6) + std::string("\x82\0\0\0\0\xA0", 6) +
                 "\x7D\xCD\xCC\xCC\xCC\x4C",
             realsCount / 3);
constexpr rlim_t sizeLimit = 100;
constexpr int sortDepth = 40;
const std::string longName = std::string(251, 'n') + ".bin";

// What the tool writes, and the name it is given.
std::string newBytes(Tool tool) {
  return tool == Tool::encode ? records
                              : sortdepth::killerInput(sortDepth, sortdepth::Driven::starts);
}

std::string targetName(Target target) {
  switch (target) {
    case Target::devNull: return "/dev/null";
    case Target::devFull: return "/dev/full";
    case Target::lockedFolder: return "locked/out.bin";
    case Target::longName:
    case Target::longNewName: return longName;
    default: return "out.bin";
  }
}

// Makes the target; gives the name of the file that is to receive the
// data ("" when none in the sandbox does).
std::string makeTarget(const Sandbox& files, Target target) {
  const auto fileOfMode = [&files](const std::string& name, fs::perms mode) {
    files.write(name, oldBytes);
    fs::permissions(files.path(name), mode);
    return name;
  };
  using fs::perms;
  const perms mode0644 =
      perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  switch (target) {
    case Target::absent:
    case Target::longNewName: return targetName(target);
    case Target::plain:
    case Target::othersFile: return fileOfMode("out.bin", mode0644);
    case Target::longName: return fileOfMode(longName, mode0644);
    case Target::private0600: return fileOfMode("out.bin", perms::owner_read | perms::owner_write);
    case Target::foreignOwner:
      fileOfMode("out.bin", perms::owner_read | perms::owner_write | perms::group_read);
      if (chown(files.path("out.bin").c_str(), unprivilegedUser, unprivilegedUser) != 0) return "";
      return "out.bin";
    case Target::readOnly:
      return fileOfMode("out.bin", perms::owner_read | perms::group_read | perms::others_read);
    case Target::noBits: return fileOfMode("out.bin", perms::none);
    case Target::lockedFolder:
      fs::create_directory(files.path("locked"));
      fileOfMode("locked/out.bin",
                 perms::all & ~(perms::owner_exec | perms::group_exec | perms::others_exec));
      fs::permissions(files.path("locked"), perms::all & ~(perms::owner_write | perms::group_write |
                                                           perms::others_write));
      return "locked/out.bin";
    case Target::link:
    case Target::linkToLink:
    case Target::danglingLink:
      fs::create_directory(files.path("data"));
      fs::permissions(files.path("data"), perms::all);
      if (target == Target::danglingLink) {
        fs::create_symlink("data/new.bin", files.path("out.bin"));
        return "data/new.bin";
      }
      fileOfMode("data/target.bin", perms::owner_read | perms::owner_write | perms::group_read);
      if (target == Target::link) {
        fs::create_symlink("data/target.bin", files.path("out.bin"));
      } else {
        fs::create_symlink("target.bin", files.path("data/middle.lnk"));
        fs::create_symlink("data/middle.lnk", files.path("out.bin"));
      }
      return "data/target.bin";
    case Target::linkToFolder:
      fs::create_directory(files.path("data"));
      fs::create_symlink("data", files.path("out.bin"));
      return "";
    case Target::folder: fs::create_directory(files.path("out.bin")); return "";
    case Target::fifo:
      if (mkfifo(files.path("out.bin").c_str(), 0666) != 0) return "";
      return "out.bin";
    case Target::devNull:
    case Target::devFull:
    case Target::terminal: return "";
  }
  return "";
}

std::vector<std::string> toolArguments(Tool tool, const std::string& target) {
  if (tool == Tool::encode) return {"encode", "reals.txt", target};
  return {std::to_string(sortDepth), target};
}

// The line of a run that succeeded.
std::string successLine(Tool tool, const std::string& target) {
  if (tool == Tool::encode) return std::to_string(realsCount) + " records\n";
  return target + ": " + std::to_string(sortDepth + 1) + " intervals; the start times sort " +
         std::to_string(sortDepth) + " levels deep\n";
}

constexpr const char* denied = "Permission denied";
constexpr const char* isFolder = "Is a directory";
constexpr const char* full = "No space left on device";
constexpr const char* tooLarge = "File too large";

std::vector<TargetCase> targetCases() {
  struct Kind {
    const char* name;
    Target target;
    int rootStatus;
    const char* rootReason;
    int userStatus;
    const char* userReason;
  };
  // Each kind as the invoking user (root here and in CI) and as a user
  // without privileges: the same answer, but where the host itself bars
  // that user (another's file, a folder it may not write).
  const Kind kinds[] = {
      {"NewFile", Target::absent, 0, "", 0, ""},
      {"PlainFile", Target::plain, 0, "", 0, ""},
      {"PrivateFileStaysPrivate", Target::private0600, 0, "", 0, ""},
      {"ReadOnlyFile", Target::readOnly, 2, denied, 2, denied},
      {"FileWithoutPermissions", Target::noBits, 2, denied, 2, denied},
      {"LinkKeptAndTargetWritten", Target::link, 0, "", 0, ""},
      {"LinkToLink", Target::linkToLink, 0, "", 0, ""},
      {"DanglingLinkMakesItsTarget", Target::danglingLink, 0, "", 0, ""},
      {"LinkToFolder", Target::linkToFolder, 2, isFolder, 2, isFolder},
      {"Folder", Target::folder, 2, isFolder, 2, isFolder},
      {"Fifo", Target::fifo, 0, "", 0, ""},
      {"Terminal", Target::terminal, 0, "", 0, ""},
      {"NullDevice", Target::devNull, 0, "", 0, ""},
      {"FullDevice", Target::devFull, 2, full, 2, full},
      {"NameOf255Bytes", Target::longName, 0, "", 0, ""},
      {"NewNameOf255Bytes", Target::longNewName, 0, "", 0, ""},
  };
  std::vector<TargetCase> cases;
  for (const Tool tool : {Tool::encode, Tool::sortdepth}) {
    const std::string prefix = tool == Tool::encode ? "Encode" : "Sortdepth";
    for (const Kind& kind : kinds) {
      for (const bool unprivileged : {false, true}) {
        cases.push_back({prefix + kind.name + (unprivileged ? "Unprivileged" : ""), tool,
                         kind.target, unprivileged, std::nullopt, 022,
                         unprivileged ? kind.userStatus : kind.rootStatus,
                         unprivileged ? kind.userReason : kind.rootReason});
      }
    }
  }
  // What only one user meets, and the limits.
  const std::vector<TargetCase> more = {
      {"EncodeKeepsAnotherOwner", Tool::encode, Target::foreignOwner, false, std::nullopt, 022, 0,
       ""},
      {"SortdepthKeepsAnotherOwner", Tool::sortdepth, Target::foreignOwner, false, std::nullopt,
       022, 0, ""},
      {"EncodeOthersFileUnprivileged", Tool::encode, Target::othersFile, true, std::nullopt, 022, 2,
       denied},
      {"SortdepthOthersFileUnprivileged", Tool::sortdepth, Target::othersFile, true, std::nullopt,
       022, 2, denied},
      {"EncodeLockedFolderUnprivileged", Tool::encode, Target::lockedFolder, true, std::nullopt,
       022, 2, denied},
      {"SortdepthLockedFolderUnprivileged", Tool::sortdepth, Target::lockedFolder, true,
       std::nullopt, 022, 2, denied},
      {"EncodeNewFileFollowsTheUmask", Tool::encode, Target::absent, false, std::nullopt, 027, 0,
       ""},
      {"SortdepthNewFileFollowsTheUmask", Tool::sortdepth, Target::absent, true, std::nullopt, 077,
       0, ""},
      {"EncodeFileSizeLimit", Tool::encode, Target::plain, false, sizeLimit, 022, 2, tooLarge},
      {"EncodeFileSizeLimitUnprivileged", Tool::encode, Target::private0600, true, sizeLimit, 022,
       2, tooLarge},
      {"SortdepthFileSizeLimit", Tool::sortdepth, Target::plain, false, sizeLimit, 022, 2,
       tooLarge},
      {"SortdepthFileSizeLimitNewFile", Tool::sortdepth, Target::absent, true, sizeLimit, 022, 2,
       tooLarge},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

class ToolTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(ToolTarget, KeepsEveryFileAsTheUserExpects) {
  const TargetCase& c = GetParam();
  const bool asOtherUser = c.unprivileged && runsAsRoot();
  if ((c.target == Target::foreignOwner || c.target == Target::othersFile) && !runsAsRoot()) {
    GTEST_SKIP() << "needs a file of another user, which only root can make";
  }
  const Sandbox files;
  if (c.tool == Tool::encode) files.write("reals.txt", realsText);
  std::optional<Terminal> terminal;
  if (c.target == Target::terminal) terminal.emplace();
  const std::string name = terminal ? terminal->name : targetName(c.target);
  const std::string data = makeTarget(files, c.target);
  if (asOtherUser && c.target != Target::othersFile) giveToUnprivilegedUser(files);
  if (terminal) {
    ASSERT_GE(terminal->own, 0) << "no pseudo-terminal";
    if (asOtherUser) {
      ASSERT_EQ(chown(name.c_str(), unprivilegedUser, unprivilegedUser), 0);
    }
  }
  const auto terminalBefore = deviceIdentity(name.c_str());
  const Folder before = snapshot(files);
  const auto nullBefore = deviceIdentity("/dev/null");
  const auto fullBefore = deviceIdentity("/dev/full");

  RunSetup setup;
  setup.unprivileged = c.unprivileged;
  setup.fileSizeLimit = c.fileSizeLimit;
  setup.umask = c.umask;
  if (c.target == Target::fifo) setup.fifo = files.path(name).string();
  if (terminal) setup.terminal = terminal->master;
  const Finished run = runIn(files, c.tool == Tool::encode ? "real6" : "sortdepth",
                             toolArguments(c.tool, name), setup);
  if (run.noUnprivilegedUser) GTEST_SKIP() << "no process may switch to the unprivileged user";

  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError;
  const bool written = c.exitCode == 0;
  if (written) {
    EXPECT_EQ(run.standardOutput, successLine(c.tool, name));
    EXPECT_EQ(run.standardError, "");
  } else {
    const std::string program = c.tool == Tool::encode ? "real6" : "sortdepth";
    EXPECT_EQ(run.standardError, program + ": cannot write '" + name + "': " + c.reason + "\n");
    EXPECT_EQ(run.standardOutput, "");
  }

  // Everything as it was, but the bytes of the file written.
  Folder expected = before;
  const std::string bytes = newBytes(c.tool);
  if (written && (c.target == Target::fifo || c.target == Target::terminal)) {
    EXPECT_TRUE(run.fifoBytes == bytes) << run.fifoBytes.size() << " bytes through the FIFO";
  } else if (written && !data.empty()) {
    const auto existing = before.find(data);
    if (existing != before.end()) {
      expected[data].content = bytes;
    } else {
      const uid_t owner = asOtherUser ? unprivilegedUser : geteuid();
      const gid_t group = asOtherUser ? unprivilegedUser : getegid();
      expected[data] = {'f', static_cast<mode_t>(0666 & ~c.umask), owner, group, bytes};
    }
  }
  expectFolder(expected, snapshot(files));
  if (terminal) {
    EXPECT_EQ(deviceIdentity(name.c_str()), terminalBefore);
  }
  EXPECT_EQ(deviceIdentity("/dev/null"), nullBefore);
  EXPECT_EQ(deviceIdentity("/dev/full"), fullBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolTarget, testing::ValuesIn(targetCases()), caseName<TargetCase>);

// A file of the user's own whose group the user is not in (root gave it
// that group): the new file cannot keep the group, and the group's
// permission bits do not pass to the group it has instead, which the
// old file never let read.
TEST(ToolTargetGroup, AGroupThatCannotBeKeptGetsNoPermissions) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs a file of a group its owner is not in";
  constexpr gid_t strangerGroup = 4242;
  for (const Tool tool : {Tool::encode, Tool::sortdepth}) {
    const Sandbox files;
    if (tool == Tool::encode) files.write("reals.txt", realsText);
    files.write("out.bin", oldBytes);
    giveToUnprivilegedUser(files);
    ASSERT_EQ(chown(files.path("out.bin").c_str(), unprivilegedUser, strangerGroup), 0);
    ASSERT_EQ(chmod(files.path("out.bin").c_str(), 0640), 0);
    Folder expected = snapshot(files);
    RunSetup setup;
    setup.unprivileged = true;
    const Finished run = runIn(files, tool == Tool::encode ? "real6" : "sortdepth",
                               toolArguments(tool, "out.bin"), setup);
    if (run.noUnprivilegedUser) GTEST_SKIP() << "no process may switch to the unprivileged user";
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    expected["out.bin"] = {'f', 0600, unprivilegedUser, unprivilegedUser, newBytes(tool)};
    expectFolder(expected, snapshot(files));
  }
}

// ---------------------------------------------------------------------------
// A full disk: a small file system of its own, mounted where only this test
// sees it, filled up before the run.
// ---------------------------------------------------------------------------

// A file system of `size` bytes on `folder`, in a mount namespace of this
// process alone; unmounted at the end. Empty when the host allows none.
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, std::size_t size) : folder_(folder) {
    if (!runsAsRoot() || unshare(CLONE_NEWNS) != 0) return;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    fs::create_directory(folder);
    const std::string options = "size=" + std::to_string(size) + ",mode=0777";
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

  // Fills what is left with a file of this name.
  void fill(const fs::path& name) const {
    const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    const std::string block(4096, 'f');
    while (::write(file, block.data(), block.size()) > 0) {
    }
    const std::string byte = "f";
    while (::write(file, byte.data(), 1) > 0) {
    }
    ::close(file);
  }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

struct FullDiskCase {
  const char* name;
  Tool tool;
  bool existing;
};

const FullDiskCase fullDiskCases[] = {
    {"EncodeOverAFile", Tool::encode, true},
    {"EncodeNewFile", Tool::encode, false},
    {"SortdepthOverAFile", Tool::sortdepth, true},
    {"SortdepthNewFile", Tool::sortdepth, false},
};

class ToolFullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(ToolFullDisk, KeepsTheOldFileAndSaysWhy) {
  const FullDiskCase& c = GetParam();
  const Sandbox files;
  if (c.tool == Tool::encode) files.write("reals.txt", realsText);
  const SmallDisk disk(files.path("disk"), 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  if (c.existing) {
    files.write("disk/out.bin", oldBytes);
    fs::permissions(files.path("disk/out.bin"), fs::perms::owner_read | fs::perms::owner_write);
  }
  disk.fill(files.path("disk/filler"));
  const Folder before = snapshot(files);
  const std::string name = "disk/out.bin";
  const Finished run =
      runIn(files, c.tool == Tool::encode ? "real6" : "sortdepth", toolArguments(c.tool, name));
  EXPECT_EQ(run.exitCode, 2);
  const std::string program = c.tool == Tool::encode ? "real6" : "sortdepth";
  EXPECT_EQ(run.standardError, program + ": cannot write '" + name + "': " + full + "\n");
  EXPECT_EQ(run.standardOutput, "");
  expectFolder(before, snapshot(files));
}

INSTANTIATE_TEST_SUITE_P(Table, ToolFullDisk, testing::ValuesIn(fullDiskCases),
                         caseName<FullDiskCase>);

// ---------------------------------------------------------------------------
// A break in the middle of a large encode.
// ---------------------------------------------------------------------------

// Lines enough for more than one block of records: the tool has written a
// part of the new file when it waits for more.
constexpr int linesBeforeTheBreak = 30000;

// Waits until the tool's own file holds at least `size` bytes, and gives
// its name.
std::string waitForNewFile(const Sandbox& files, std::uintmax_t size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& item : fs::directory_iterator(files.directory())) {
      const std::string name = item.path().filename().string();
      std::error_code ignored;
      if (name.starts_with(".real6-") && fs::file_size(item.path(), ignored) >= size) return name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return "";
}

struct BreakCase {
  const char* name;
  int signal;
  bool ignoreHangup;
};

const BreakCase breakCases[] = {
    {"Interrupt", SIGINT, false},
    {"Terminate", SIGTERM, false},
    {"Hangup", SIGHUP, false},
    // Under nohup a hangup stays ignored, and the encode goes on to the end.
    {"IgnoredHangup", SIGHUP, true},
};

class ToolBreak : public testing::TestWithParam<BreakCase> {};

TEST_P(ToolBreak, InTheMiddleOfAWriteLeavesTheOldFile) {
  const BreakCase& c = GetParam();
  const Sandbox files;
  files.write("reals.bin", oldBytes);
  fs::permissions(files.path("reals.bin"), fs::perms::owner_read | fs::perms::owner_write);
  const Folder before = snapshot(files);

  int text[2];
  ASSERT_EQ(pipe2(text, O_CLOEXEC), 0);
  RunSetup setup;
  setup.standardInput = text[0];
  setup.ignoreHangup = c.ignoreHangup;
  Started started(files, "real6", {"encode", "-", "reals.bin"}, setup);
  ::close(text[0]);
  std::string lines;
  for (int i = 0; i < linesBeforeTheBreak; ++i) lines += "0.1\n";
  for (std::size_t at = 0; at < lines.size();) {
    const ssize_t put = ::write(text[1], lines.data() + at, lines.size() - at);
    ASSERT_GT(put, 0);
    at += static_cast<std::size_t>(put);
  }
  // The text is open still: the tool waits for more, with a part written.
  const std::string partial = waitForNewFile(files, 6 * 4096);
  EXPECT_NE(partial, "") << "no new file beside reals.bin";
  EXPECT_EQ(partial.size(), std::string(".real6-XXXXXX").size()) << partial;
  kill(started.pid(), c.signal);
  if (c.ignoreHangup) {
    // Given time to act on the signal, were it not ignored; then the end of the text.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(text[1]);
  }
  const Finished run = started.finish();
  if (!c.ignoreHangup) ::close(text[1]);

  Folder expected = before;
  if (c.ignoreHangup) {
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, std::to_string(linesBeforeTheBreak) + " records\n");
    std::string bytes;
    for (int i = 0; i < linesBeforeTheBreak; ++i) bytes += "\x7D\xCD\xCC\xCC\xCC\x4C";
    expected["reals.bin"].content = bytes;
  } else {
    EXPECT_EQ(run.signal, c.signal) << "status " << run.exitCode << ": " << run.standardError;
    EXPECT_EQ(run.standardOutput, "");
  }
  expectFolder(expected, snapshot(files));
}

INSTANTIATE_TEST_SUITE_P(Signals, ToolBreak, testing::ValuesIn(breakCases), caseName<BreakCase>);

// ---------------------------------------------------------------------------
// Standard input for the files that are read, standard output.
// ---------------------------------------------------------------------------

TEST(ToolStandardStreams, DashReadsStandardInput) {
  const Sandbox files;
  files.write("reals.txt", realsText);
  files.write("reals.bin", records);
  const int text = ::open(files.path("reals.txt").c_str(), O_RDONLY | O_CLOEXEC);
  const int binary = ::open(files.path("reals.bin").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(text, 0);
  ASSERT_GE(binary, 0);

  RunSetup fromText;
  fromText.standardInput = text;
  const Finished encoded = runIn(files, "real6", {"encode", "-", "again.bin"}, fromText);
  EXPECT_EQ(encoded.exitCode, 0) << encoded.standardError;
  EXPECT_EQ(encoded.standardOutput, std::to_string(realsCount) + " records\n");
  EXPECT_TRUE(files.read("again.bin") == records);

  // The same lines as decode gives of the file by its name.
  RunSetup fromBinary;
  fromBinary.standardInput = binary;
  const Finished decoded = runIn(files, "real6", {"decode", "-"}, fromBinary);
  const Finished byName = runIn(files, "real6", {"decode", "reals.bin"});
  EXPECT_EQ(decoded.exitCode, 0) << decoded.standardError;
  EXPECT_EQ(byName.exitCode, 0) << byName.standardError;
  EXPECT_NE(decoded.standardOutput.find("-2.5000000000E+00\n"), std::string::npos);
  EXPECT_EQ(decoded.standardOutput, byName.standardOutput);
  ::close(text);
  ::close(binary);
}

TEST(ToolStandardStreams, DashIsRefusedWhereStandardInputHoldsTheExpressions) {
  const Sandbox files;
  const Sandbox streams;
  streams.write("expressions", "decode -\nencode - new.bin\ntrunc 2.5\n");
  const int expressions = ::open(streams.path("expressions").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(expressions, 0);
  RunSetup setup;
  setup.standardInput = expressions;
  const Finished run = runIn(files, "real6", {}, setup);
  ::close(expressions);
  const std::string refusal = "error: '-' (standard input) holds the expressions; name a file\n";
  EXPECT_EQ(run.standardOutput, refusal + refusal + "2\n");
  EXPECT_FALSE(files.exists("new.bin"));
}

// A name that the host's links take to an open descriptor: /dev/stdout
// and /dev/fd/1 end at a pipe, which has no name of its own to be followed
// to, and are written like the pipe itself.
TEST(ToolStandardStreams, StandardOutputAsTheTargetIsWrittenThroughItsPipe) {
  for (const Tool tool : {Tool::encode, Tool::sortdepth}) {
    for (const std::string name : {"/dev/stdout", "/dev/fd/1"}) {
      const Sandbox files;
      if (tool == Tool::encode) files.write("reals.txt", realsText);
      const Folder before = snapshot(files);
      int output[2];
      ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
      RunSetup setup;
      setup.outputDescriptor = output[1];
      Started started(files, tool == Tool::encode ? "real6" : "sortdepth",
                      toolArguments(tool, name), setup);
      ::close(output[1]);
      std::string bytes;
      char block[4096];
      for (ssize_t got; (got = ::read(output[0], block, sizeof block)) > 0;) {
        bytes.append(block, static_cast<std::size_t>(got));
      }
      ::close(output[0]);
      const Finished run = started.finish();
      EXPECT_EQ(run.exitCode, 0) << name << ": " << run.standardError;
      EXPECT_EQ(run.standardError, "") << name;
      EXPECT_TRUE(bytes == newBytes(tool) + successLine(tool, name))
          << name << ": " << bytes.size() << " bytes through the pipe";
      expectFolder(before, snapshot(files));
    }
  }
}

// No descriptor above the standard three (ulimit -n 3, standard output
// closed, and standard input too for encode, whose text takes descriptor
// 0): the new file is made but cannot be kept clear of standard output.
// It is removed again, and the message tells the reason.
TEST(ToolStandardStreams, NoDescriptorForTheNewFileLeavesNothingBehind) {
#if defined(BATCHSIX_SANITIZED)
  GTEST_SKIP() << "the sanitizers' run-time needs descriptors of its own";
#else
  if (testing_support::runsUnderEmulator()) {
    GTEST_SKIP() << "the emulator needs descriptors of its own";
  }
  for (const Tool tool : {Tool::encode, Tool::sortdepth}) {
    const Sandbox files;
    if (tool == Tool::encode) files.write("reals.txt", realsText);
    files.write("out.bin", oldBytes);
    const Folder before = snapshot(files);
    RunSetup setup;
    setup.closeStandardInput = tool == Tool::encode;
    setup.closeStandardOutput = true;
    setup.descriptorLimit = 3;
    const Finished run = runIn(files, tool == Tool::encode ? "real6" : "sortdepth",
                               toolArguments(tool, "out.bin"), setup);
    const std::string program = tool == Tool::encode ? "real6" : "sortdepth";
    EXPECT_EQ(run.exitCode, 2) << run.standardError;
    EXPECT_EQ(run.standardError, program + ": cannot write 'out.bin': Too many open files\n");
    expectFolder(before, snapshot(files));
  }
#endif
}

// A text without line ends that never ends (/dev/zero): encode refuses its
// first line once it is longer than any line the tool holds, well within
// a limit of memory, and leaves the old file and no new one.
TEST(ToolStandardStreams, TextWithoutLineEndsIsRefusedInBoundedMemory) {
#if defined(BATCHSIX_SANITIZED)
  GTEST_SKIP() << "the sanitizers reserve more memory than the limit";
#else
  if (testing_support::runsUnderEmulator()) {
    GTEST_SKIP() << "the emulator reserves more memory than the limit";
  }
  const Sandbox files;
  files.write("out.bin", oldBytes);
  const Folder before = snapshot(files);
  RunSetup setup;
  setup.memoryLimit = rlim_t{256} << 20;
  const Finished run = runIn(files, "real6", {"encode", "/dev/zero", "out.bin"}, setup);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 2) << run.standardError;
  EXPECT_EQ(run.standardError, "real6: '/dev/zero' line 1: longer than 16777216 bytes\n");
  expectFolder(before, snapshot(files));
#endif
}

// ---------------------------------------------------------------------------
// sortdepth's command line.
// ---------------------------------------------------------------------------

struct CommandCase {
  const char* name;
  std::vector<std::string> arguments;
  int exitCode;
  const char* message;  // standard output when it succeeds, the start of standard error when not
  const char* file;     // the file written, or nullptr
  sortdepth::Driven driven;
  int depth;
};

const CommandCase commandCases[] = {
    {"DepthAlone",
     {"7"},
     0,
     "input.txt: 8 intervals; the start times sort 7 levels deep\n",
     "input.txt",
     sortdepth::Driven::starts,
     7},
    {"DepthAndFile",
     {"7", "my.txt"},
     0,
     "my.txt: 8 intervals; the start times sort 7 levels deep\n",
     "my.txt",
     sortdepth::Driven::starts,
     7},
    {"Ends",
     {"3", "ends"},
     0,
     "input.txt: 4 intervals; the end times sort 3 levels deep\n",
     "input.txt",
     sortdepth::Driven::ends,
     3},
    {"StartsAndFile",
     {"0", "starts", "my.txt"},
     0,
     "my.txt: 1 intervals; the start times sort 0 levels deep\n",
     "my.txt",
     sortdepth::Driven::starts,
     0},
    {"FileNamedEnds",
     {"2", "./ends"},
     0,
     "./ends: 3 intervals; the start times sort 2 levels deep\n",
     "ends",
     sortdepth::Driven::starts,
     2},
    {"OptionsEnd",
     {"--", "12", "ends", "-h"},
     0,
     "-h: 13 intervals; the end times sort 12 levels deep\n",
     "-h",
     sortdepth::Driven::ends,
     12},
    {"NoOperands", {}, 2, "sortdepth: DEPTH missing\nusage: sortdepth", nullptr, {}, 0},
    {"OnlyTheEndOfOptions", {"--"}, 2, "sortdepth: DEPTH missing\n", nullptr, {}, 0},
    {"DepthNotANumber",
     {"7x", "my.txt"},
     2,
     "sortdepth: DEPTH is a whole number from 0 to 9999, not '7x'\n",
     nullptr,
     {},
     0},
    {"DepthTooLarge",
     {"10000"},
     2,
     "sortdepth: DEPTH is a whole number from 0 to 9999, not '10000'\n",
     nullptr,
     {},
     0},
    {"DepthBeyondLong",
     {"99999999999999999999999"},
     2,
     "sortdepth: DEPTH is a whole number",
     nullptr,
     {},
     0},
    {"NegativeDepthIsNoOption", {"-1"}, 2, "sortdepth: unknown option '-1'\n", nullptr, {}, 0},
    {"UnknownOption", {"--depth=3"}, 2, "sortdepth: unknown option '--depth=3'\n", nullptr, {}, 0},
    {"OptionAfterTheEndOfOptions",
     {"--", "--help"},
     2,
     "sortdepth: DEPTH is a whole number from 0 to 9999, not '--help'\n",
     nullptr,
     {},
     0},
    {"NeitherStartsNorEnds",
     {"3", "sideways", "my.txt"},
     2,
     "sortdepth: the second of three operands is starts or ends, not 'sideways'\n",
     nullptr,
     {},
     0},
    {"TooManyOperands",
     {"3", "ends", "a.txt", "b.txt"},
     2,
     "sortdepth: too many operands from 'b.txt'\n",
     nullptr,
     {},
     0},
    {"FileNameEscapedInTheMessage",
     {"3", "no\x1b[2Jfolder/my.txt"},
     2,
     "sortdepth: cannot write 'no\\x1B[2Jfolder/my.txt': No such file or directory\n",
     nullptr,
     {},
     0},
    {"WordEscapedInTheMessage",
     {"3\x1b[2J"},
     2,
     "sortdepth: DEPTH is a whole number from 0 to 9999, not "
     "'3\\x1B[2J'\n",
     nullptr,
     {},
     0},
};

class SortdepthCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(SortdepthCommand, WritesTheFileOrSaysWhatIsWrong) {
  const CommandCase& c = GetParam();
  const Sandbox files;
  const Finished run = runIn(files, "sortdepth", c.arguments);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError;
  if (c.exitCode == 0) {
    EXPECT_EQ(run.standardOutput, c.message);
    EXPECT_EQ(run.standardError, "");
    EXPECT_TRUE(files.read(c.file) == sortdepth::killerInput(c.depth, c.driven)) << c.file;
  } else {
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError.rfind(c.message, 0), 0u) << run.standardError;
    // A usage error shows the usage; a file that cannot be written does not.
    const bool usageError =
        std::string_view(c.message).find(": cannot write ") == std::string::npos;
    EXPECT_EQ(run.standardError.find("usage: sortdepth [--] DEPTH [starts|ends] [FILE]") !=
                  std::string::npos,
              usageError);
    EXPECT_TRUE(fs::is_empty(files.directory()));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SortdepthCommand, testing::ValuesIn(commandCases),
                         caseName<CommandCase>);

// A standard output that takes nothing: a message and status 2, whatever
// was asked (the file itself is written whole before the line).
TEST(SortdepthCommand, FailedStandardOutputIsAFailure) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {"5", "my.txt"}}) {
    const Sandbox files;
    RunSetup setup;
    setup.standardOutput = "/dev/full";
    const Finished run = runIn(files, "sortdepth", arguments, setup);
    EXPECT_EQ(run.exitCode, 2) << arguments[0];
    EXPECT_EQ(run.standardError,
              "sortdepth: cannot write standard output: No space left on device\n")
        << arguments[0];
  }
}

}  // namespace
