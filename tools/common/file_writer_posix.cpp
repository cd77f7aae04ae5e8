// The file writer over POSIX: links to a regular file (or to no file yet)
// followed by hand to the name they end at, the new file made by mkostemp
// beside it, fsync before rename, and a handler for the breaks that removes
// the new file before the process ends. A FIFO or a device is opened
// through the name as given.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>

#include "file_writer.h"

namespace toolfiles {
namespace {

// Where the data goes (the name given, with every link followed) and the
// name of the new file. Static, so that the break handler can reach the
// new file's name; one writer at a time uses them.
char target[PATH_MAX];
char temporary[PATH_MAX];

// Set while `temporary` names a file that a break must remove.
volatile sig_atomic_t temporaryExists = 0;

constexpr int breaks[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousBreak[std::size(breaks)];
bool breakHandled[std::size(breaks)];
struct sigaction previousFileSizeLimit;

// Async-signal-safe: removes the new file, then ends the process by the
// same signal with its default action, so that the caller sees the break.
extern "C" void onBreak(int signal) {
  if (temporaryExists != 0) ::unlink(temporary);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);  // delivered when the handler returns
}

// Holds the breaks back for the life of the object: the new file is made
// and its name noted, or it is renamed and forgotten, as one step that a
// break cannot split.
class BreaksHeld {
 public:
  BreaksHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : breaks) sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~BreaksHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  BreaksHeld(const BreaksHeld&) = delete;
  BreaksHeld& operator=(const BreaksHeld&) = delete;

 private:
  sigset_t before_;
};

// A break removes the new file; a break the process ignores (as under
// nohup) stays ignored. Beyond the file-size limit a write fails with
// EFBIG instead of ending the process.
void installHandlers() {
  struct sigaction handler {};
  handler.sa_handler = onBreak;
  sigemptyset(&handler.sa_mask);
  for (const int signal : breaks) sigaddset(&handler.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(breaks); ++i) {
    ::sigaction(breaks[i], nullptr, &previousBreak[i]);
    breakHandled[i] = previousBreak[i].sa_handler != SIG_IGN;
    if (breakHandled[i]) ::sigaction(breaks[i], &handler, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &previousFileSizeLimit);
}

void restoreHandlers() {
  for (std::size_t i = 0; i < std::size(breaks); ++i) {
    if (breakHandled[i]) ::sigaction(breaks[i], &previousBreak[i], nullptr);
  }
  ::sigaction(SIGXFSZ, &previousFileSizeLimit, nullptr);
}

bool fail(Failure& failure, int error, const char* step = "write") {
  failure.step = step;
  const char* const text = std::strerror(error);
  const std::size_t length = std::min(std::strlen(text), sizeof failure.reason - 1);
  std::memcpy(failure.reason, text, length);
  failure.reason[length] = '\0';
  return false;
}

// The length of the folder part of a path, its last '/' included; 0 when
// the path names a file in the current folder.
std::size_t folderLength(const char* path) {
  const char* const slash = std::strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
}

// Follows symbolic links from `name` to the name of the file they end at
// (which need not exist), into `target`. A relative link is taken from the
// folder of the link. 0, or the host's error.
int followLinks(const char* name) {
  std::size_t length = std::strlen(name);
  if (length == 0) return ENOENT;
  if (length >= sizeof target) return ENAMETOOLONG;
  std::memcpy(target, name, length + 1);
  for (int hops = 0;; ++hops) {
    struct stat status {};
    if (::lstat(target, &status) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(status.st_mode)) return 0;
    if (hops == 40) return ELOOP;
    char link[PATH_MAX];
    const ssize_t read = ::readlink(target, link, sizeof link);
    if (read < 0) return errno;
    const auto linkLength = static_cast<std::size_t>(read);
    if (linkLength >= sizeof link) return ENAMETOOLONG;
    const std::size_t keep = link[0] == '/' ? 0 : folderLength(target);
    if (keep + linkLength >= sizeof target) return ENAMETOOLONG;
    std::memcpy(target + keep, link, linkLength);
    length = keep + linkLength;
    target[length] = '\0';
  }
}

// A descriptor above the standard three, so that a closed standard output
// never becomes the data file.
int aboveStandard(int descriptor) {
  if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
  const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  // Where the limit of descriptors is 3, the host calls the lowest one
  // asked for out of range: no descriptor is free above the three.
  const int error = errno == EINVAL ? EMFILE : errno;
  ::close(descriptor);
  errno = error;
  return moved;
}

}  // namespace

bool FileWriter::open(const char* name, Failure& failure) {
  abandon();
  if (*name == '\0') return fail(failure, ENOENT);
  // What the name reaches, as the host follows its links. A FIFO or a
  // device is written through the name itself: a link such as /dev/stdout
  // may end at a pipe, which has no name that links could be followed to.
  struct stat status {};
  existed_ = ::stat(name, &status) == 0;
  if (!existed_ && errno != ENOENT) return fail(failure, errno);
  if (!existed_ || S_ISREG(status.st_mode)) {
    if (const int error = followLinks(name); error != 0) return fail(failure, error);
    // The name the links end at must be that same file: the new file is
    // put in its place under that name.
    struct stat reached {};
    if (existed_ && (::stat(target, &reached) != 0 || reached.st_dev != status.st_dev ||
                     reached.st_ino != status.st_ino)) {
      return fail(failure, ENOENT);
    }
  } else {
    const std::size_t length = std::strlen(name);
    if (length >= sizeof target) return fail(failure, ENAMETOOLONG);
    std::memcpy(target, name, length + 1);
  }
  if (existed_) {
    if (S_ISDIR(status.st_mode)) return fail(failure, EISDIR);
    // No write permission for anyone: refused even where the process may
    // override permissions. Otherwise the host's own check, for this user.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail(failure, EACCES);
    if (::faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0) return fail(failure, errno);
    mode_ = status.st_mode & 07777;
    owner_ = status.st_uid;
    group_ = status.st_gid;
  }
  installHandlers();
  if (existed_ && !S_ISREG(status.st_mode)) {
    // A FIFO or a device: written in place, as a shell's redirection would.
    direct_ = true;
    handle_ = aboveStandard(::open(target, O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (handle_ < 0) {
      const int error = errno;
      restoreHandlers();
      return fail(failure, error);
    }
    open_ = true;
    return true;
  }
  // The new file: the prefix and six characters of mkostemp's, in the
  // folder of the target.
  const std::size_t folder = folderLength(target);
  const std::size_t prefix = std::strlen(prefix_);
  constexpr char pattern[] = "XXXXXX";
  if (folder + prefix + sizeof pattern > sizeof temporary) {
    restoreHandlers();
    return fail(failure, ENAMETOOLONG);
  }
  std::memcpy(temporary, target, folder);
  std::memcpy(temporary + folder, prefix_, prefix);
  std::memcpy(temporary + folder + prefix, pattern, sizeof pattern);
  int error = 0;
  {
    const BreaksHeld held;
    const int created = ::mkostemp(temporary, O_CLOEXEC);
    handle_ = aboveStandard(created);
    error = errno;
    if (handle_ >= 0) {
      temporaryExists = 1;
    } else if (created >= 0) {
      ::unlink(temporary);  // made, but not to be kept open clear of the standard three
    }
  }
  if (handle_ < 0) {
    restoreHandlers();
    return fail(failure, error);
  }
  direct_ = false;
  open_ = true;
  return true;
}

bool FileWriter::write(const void* bytes, std::size_t count, Failure& failure) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t written = ::write(handle_, at, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      abandon();
      return fail(failure, error);
    }
    at += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool FileWriter::commit(Failure& failure) {
  if (direct_) {
    const int descriptor = handle_;
    handle_ = -1;
    open_ = false;
    restoreHandlers();
    return ::close(descriptor) == 0 || fail(failure, errno);
  }
  if (existed_) {
    // Owner and group first: a change of owner clears the set-user-id bits
    // that the mode then sets again. Where the owner cannot be kept, the
    // group may still be. Where the group cannot be kept either, its
    // permissions are not handed to the group the new file has instead.
    if (::fchown(handle_, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0 &&
        ::fchown(handle_, static_cast<uid_t>(-1), static_cast<gid_t>(group_)) != 0) {
      mode_ &= ~static_cast<unsigned long>(S_ISGID | S_IRWXG);
    }
  } else {
    // The mode of a file the host creates, not mkostemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }
  if (::fchmod(handle_, static_cast<mode_t>(mode_)) != 0 || ::fsync(handle_) != 0) {
    const int error = errno;
    abandon();
    return fail(failure, error);
  }
  const int descriptor = handle_;
  handle_ = -1;
  if (::close(descriptor) != 0) {
    const int error = errno;
    abandon();
    return fail(failure, error);
  }
  int error = 0;
  {
    const BreaksHeld held;
    if (::rename(temporary, target) == 0) {
      temporaryExists = 0;
    } else {
      error = errno;
    }
  }
  if (error != 0) {
    abandon();
    return fail(failure, error, "replace");
  }
  open_ = false;
  restoreHandlers();
  // The new name on the disk too, as far as the host's folders allow.
  char folder[PATH_MAX];
  const std::size_t length = folderLength(target);
  std::memcpy(folder, target, length);
  std::strcpy(folder + length, ".");
  const int handle = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle >= 0) {
    (void)::fsync(handle);
    ::close(handle);
  }
  return true;
}

void FileWriter::abandon() {
  if (!open_) return;
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
  if (!direct_) {
    const BreaksHeld held;
    ::unlink(temporary);
    temporaryExists = 0;
  }
  open_ = false;
  restoreHandlers();
}

}  // namespace toolfiles
