// The host's file services for the fuzz targets: the bytes of the one input
// file come from memory, handed out in blocks no longer than a chosen size,
// and the bytes written to the one output file are kept in memory. The
// library reaches them through its table of file services, which the host
// replaces for its lifetime.
//
// The input may fail: once the bytes before a chosen offset have been
// handed out, the next read fails with a chosen error number.
//
// Besides serving bytes, the host checks what the text files promise about
// their transfers: a refill is asked for only when the buffer of the file
// being watched has been read to its end, never while an error is pending,
// and every write-out of a disk file but the last hands over a whole
// buffer of 128 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform.h"
#include "textfile.h"

namespace fuzzing {

// Ends the run as a finding of the fuzzer when the condition does not hold.
void check(bool condition, const char* what);

class MemoryHost {
 public:
  MemoryHost();
  ~MemoryHost();
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  // The input file holds these bytes; each read hands out at most
  // blockLimit of them (1 to 128), as a pipe or a slow device may.
  void serve(const std::uint8_t* bytes, std::size_t size, std::uint16_t blockLimit);
  // The read that would hand out the byte at this offset, or tell the end
  // of the file there, fails with the number.
  void failReadAt(std::size_t offset, std::uint16_t number);
  bool readFailed() const { return readFailed_; }

  // Binds the file to "input.txt" and opens it for reading, or to
  // "output.txt" and creates it, as a disk file unless the host is to call
  // it a character device; IoResult is cleared first.
  void openInput(rtl::TextFile& file);
  void openOutput(rtl::TextFile& file, bool characterDevice = false);

  // The bytes handed out so far, and how many of them the file has taken:
  // those handed out less those still waiting in its buffer.
  std::size_t served() const { return served_; }
  std::size_t taken(const rtl::TextFile& file) const;

  const std::vector<std::uint8_t>& written() const { return written_; }
  const std::vector<std::uint16_t>& writeCounts() const { return writeCounts_; }

 private:
  static std::uint16_t openExisting(const char* name, rtl::host::Handle& handle);
  static std::uint16_t createFile(const char* name, rtl::host::Handle& handle);
  static std::uint16_t readBlock(rtl::host::Handle handle, std::uint8_t* buffer,
                                 std::uint16_t size, std::uint16_t& count);
  static std::uint16_t writeBlock(rtl::host::Handle handle, const std::uint8_t* bytes,
                                  std::uint16_t count, std::uint16_t& written);
  static std::uint16_t closeHandle(rtl::host::Handle handle);
  static std::uint16_t isCharacterDevice(rtl::host::Handle handle, bool& characterDevice);

  static MemoryHost* active_;

  const std::uint8_t* input_ = nullptr;
  std::size_t inputSize_ = 0;
  std::uint16_t blockLimit_ = rtl::textBufferSize;
  std::size_t served_ = 0;
  std::size_t failAt_ = SIZE_MAX;
  std::uint16_t failure_ = 0;
  bool readFailed_ = false;
  const rtl::TextFile* watched_ = nullptr;
  bool characterDevice_ = false;
  std::vector<std::uint8_t> written_;
  std::vector<std::uint16_t> writeCounts_;
};

}  // namespace fuzzing
