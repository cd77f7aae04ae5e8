// A host whose files live in memory, reached through the library's table of
// file services exactly as the real host is. It serves the code that runs
// the library's text files without a disk: the library's tests, the fuzz
// targets, the benchmarks and the real6 tool's expressions over text. It is
// no part of the six programs.
//
// InstalledServices puts a table of calls in place for its lifetime and the
// table it found back at its end, so that such objects nest: a layer that
// checks or fails calls can be installed over a MemoryHost and forward the
// rest to it, or over the real host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/platform.h"

namespace rtl::memory {

class InstalledServices {
 public:
  explicit InstalledServices(const host::FileServices& services) : previous_(host::fileServices) {
    host::fileServices = services;
  }
  ~InstalledServices() { host::fileServices = previous_; }
  InstalledServices(const InstalledServices&) = delete;
  InstalledServices& operator=(const InstalledServices&) = delete;

  // The table that was in place before this one.
  const host::FileServices& previous() const { return previous_; }

 private:
  host::FileServices previous_;
};

// A file the host holds, and how it behaves when read.
struct MemoryFile {
  std::string bytes;
  // The answer to the device question: a character device (written out at
  // every line end) rather than a disk file.
  bool characterDevice = false;
  // Read in a circle: after the last byte the first comes again, so that
  // the data never end.
  bool endless = false;
  // The most bytes one read hands out, as a pipe or a slow device may.
  std::uint16_t readLimit = UINT16_MAX;
  // The read that would hand out the byte at this offset, or find the end
  // of the file there, fails with readFailure; readFailed tells that it did.
  std::size_t failReadAt = SIZE_MAX;
  std::uint16_t readFailure = 0;
  bool readFailed = false;
};

class MemoryHost {
 public:
  // Installs the host's calls for its lifetime; one host at a time.
  MemoryHost();
  ~MemoryHost();
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  // The file of this name, created empty when the host holds none. The
  // reference stays valid for the host's lifetime.
  MemoryFile& file(std::string_view name);
  // The file of this name, or nullptr.
  const MemoryFile* find(std::string_view name) const;

  // How many bytes the reads and writes through an open handle have passed
  // so far (for an endless file, counted around the circle).
  std::size_t position(host::Handle handle) const;
  // The byte count of every write, in order, over all files.
  const std::vector<std::uint16_t>& writeCounts() const { return writeCounts_; }

  // The host's calls, as the table holds them.
  static const host::FileServices services;

  // Handles are given out from this one on, above the standard ones.
  static constexpr host::Handle firstHandle = 5;

 private:
  struct OpenFile {
    MemoryFile* file = nullptr;  // nullptr: the handle is free
    std::size_t position = 0;
  };

  OpenFile* openFile(host::Handle handle);
  std::uint16_t open(const char* name, bool create, host::Handle& handle);

  static std::uint16_t openExisting(const char* name, host::Handle& handle);
  static std::uint16_t createFile(const char* name, host::Handle& handle);
  static std::uint16_t readBlock(host::Handle handle, std::uint8_t* buffer, std::uint16_t size,
                                 std::uint16_t& count);
  static std::uint16_t writeBlock(host::Handle handle, const std::uint8_t* bytes,
                                  std::uint16_t count, std::uint16_t& written);
  static std::uint16_t closeHandle(host::Handle handle);
  static std::uint16_t isCharacterDevice(host::Handle handle, bool& characterDevice);

  static MemoryHost* active_;

  InstalledServices installed_{services};
  std::map<std::string, MemoryFile, std::less<>> files_;
  std::vector<OpenFile> open_;
  std::vector<std::uint16_t> writeCounts_;
};

}  // namespace rtl::memory
