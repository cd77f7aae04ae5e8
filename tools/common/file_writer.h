// The one way the tools write a file they are given the name of. Old
// content is never lost: a regular file is written as a new file in the
// same folder, under a short name of the writer's own, and takes the old
// file's place only once every byte is written and flushed; any failure, a
// break (SIGINT, SIGTERM, SIGHUP, Ctrl+C) included, removes the new file and
// leaves the old one exactly as it was.
//
//   - An existing regular file keeps its permission bits, and its owner and
//     group as far as the host lets the process keep them; the permissions
//     of a group that cannot be kept are dropped, not given to another.
//   - A file without any write permission (or with the read-only attribute)
//     is refused, for every user, the one who may override permissions
//     included; so is a folder.
//   - A symbolic link stays a link: the file it ends at receives the data,
//     replaced in its own folder.
//   - A FIFO, a terminal or another device is written directly, without a
//     new file or a rename: a device is never replaced.
//
// The writer allocates nothing and throws nothing. One writer at a time is
// open in a process (the break handler knows only one new file).
#pragma once

#include <cstddef>

namespace toolfiles {

// What went wrong: the step that failed ("write", "replace") and the
// host's own words for the reason ("No space left on device").
struct Failure {
  const char* step = "write";
  char reason[200] = {};
};

class FileWriter {
 public:
  // prefix starts the name of the new file: ".real6-" gives ".real6-" and
  // a few characters of the writer's own, short enough for any folder.
  explicit FileWriter(const char* prefix) : prefix_(prefix) {}
  ~FileWriter() { abandon(); }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Makes ready to write the file of this name (a C string); false, with
  // the reason, when the file is refused or cannot be written.
  bool open(const char* name, Failure& failure);
  // Writes the bytes; false, with the reason, on any failure.
  bool write(const void* bytes, std::size_t count, Failure& failure);
  // Flushes what was written and puts it in place of the file; false, with
  // the reason, when that fails, which leaves the old file as it was.
  bool commit(Failure& failure);
  // Drops what was written: the old file stays as it was. Nothing happens
  // after commit or when nothing is open.
  void abandon();

 private:
  const char* prefix_;
  bool open_ = false;
  bool direct_ = false;  // a device or FIFO, written in place
  // The host's handle of the file being written.
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int handle_ = -1;
#endif
  // What the replaced file held to be kept, in the host's terms.
  bool existed_ = false;
  unsigned long mode_ = 0;
  unsigned long owner_ = 0;
  unsigned long group_ = 0;
};

}  // namespace toolfiles
