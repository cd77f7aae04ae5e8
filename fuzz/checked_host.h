// The host of the fuzz targets: the one input file and the one output file
// are served from memory by the library's memory host, and a layer over it
// checks what the text files promise about their transfers: a refill is
// asked for only when the buffer of the file being watched has been read
// to its end, and only for a whole buffer; nothing is read while an error
// is pending; and every write-out of a disk file but the last hands over a
// whole buffer of 128 bytes.
//
// The input may fail: once the bytes before a chosen offset have been
// handed out, the next read fails with a chosen error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "memory_host.h"
#include "rtl/platform.h"
#include "rtl/textfile.h"

namespace fuzzing {

// Ends the run as a finding of the fuzzer when the condition does not hold.
void check(bool condition, const char* what);

class CheckedHost {
 public:
  CheckedHost();
  ~CheckedHost();
  CheckedHost(const CheckedHost&) = delete;
  CheckedHost& operator=(const CheckedHost&) = delete;

  // The input file holds these bytes; each read hands out at most
  // blockLimit of them (1 to 128), as a pipe or a slow device may.
  void serve(const std::uint8_t* bytes, std::size_t size, std::uint16_t blockLimit);
  // The read that would hand out the byte at this offset, or tell the end
  // of the file there, fails with the number.
  void failReadAt(std::size_t offset, std::uint16_t number);
  bool readFailed() const { return input_.readFailed; }

  // Binds the file to "input.txt" and opens it for reading, or to
  // "output.txt" and creates it, as a disk file unless the host is to call
  // it a character device; IoResult is cleared first.
  void openInput(rtl::TextFile& file);
  void openOutput(rtl::TextFile& file, bool characterDevice = false);

  // The bytes handed out so far, and how many of them the file has taken:
  // those handed out less those still waiting in its buffer.
  std::size_t served() const { return files_.position(inputHandle_); }
  std::size_t taken(const rtl::TextFile& file) const;

  std::string_view written() const { return output_.bytes; }
  const std::vector<std::uint16_t>& writeCounts() const { return files_.writeCounts(); }

 private:
  static std::uint16_t readBlock(rtl::host::Handle handle, std::uint8_t* buffer, std::uint16_t size,
                                 std::uint16_t& count);
  static std::uint16_t writeBlock(rtl::host::Handle handle, const std::uint8_t* bytes,
                                  std::uint16_t count, std::uint16_t& written);
  static const rtl::host::FileServices checks;

  static CheckedHost* active_;

  rtl::memory::MemoryHost files_;
  rtl::memory::MemoryFile& input_ = files_.file("input.txt");
  rtl::memory::MemoryFile& output_ = files_.file("output.txt");
  rtl::memory::InstalledServices installed_{checks};
  rtl::host::Handle inputHandle_ = 0;
  rtl::host::Handle outputHandle_ = 0;
  const rtl::TextFile* watched_ = nullptr;
};

}  // namespace fuzzing
