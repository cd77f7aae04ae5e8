/*
 * Puts its own functions into the library's table of file services, so that text files read from a
 * caller's byte array and write into a vector. The public methods set up the state, and the
 * library's calls come back through static callbacks that reach it by active_. The two sides meet
 * in served_: readBlock advances it, and taken subtracts from it what still waits in the file's
 * buffer.
 */
#include "memory_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "rterror.h"
#include "shorttext.h"

namespace fuzzing {

namespace host = rtl::host;

namespace {

// Handles above the standard ones, as the host would give them.
constexpr host::Handle inputHandle = 7;
constexpr host::Handle outputHandle = 8;

}  // namespace

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

MemoryHost* MemoryHost::active_ = nullptr;

MemoryHost::MemoryHost() {
  check(active_ == nullptr, "one memory host at a time");
  active_ = this;
  host::fileServices = {openExisting, createFile, readBlock,
                        writeBlock,   closeHandle, isCharacterDevice};
}

MemoryHost::~MemoryHost() {
  // Restores the host's own table, not whichever one was there before; this precedes clearing
  // active_, which the callbacks dereference.
  host::fileServices = host::hostFileServices;
  active_ = nullptr;
}

void MemoryHost::serve(const std::uint8_t* bytes, std::size_t size, std::uint16_t blockLimit) {
  // Only the pointer is kept, so the bytes must outlive the reads.
  input_ = bytes;
  inputSize_ = size;
  blockLimit_ = std::clamp<std::uint16_t>(blockLimit, 1, rtl::textBufferSize);
  served_ = 0;
  failAt_ = SIZE_MAX;
  readFailed_ = false;
}

// The offset must not lie below served_, or the remainder in readBlock would wrap. One beyond the
// input size is never reached, and then no read fails.
void MemoryHost::failReadAt(std::size_t offset, std::uint16_t number) {
  failAt_ = offset;
  failure_ = number;
}

void MemoryHost::openInput(rtl::TextFile& file) {
  rtl::IoResult = 0;
  rtl::bindText(file, rtl::literalText("input.txt"));
  rtl::openRead(file);
  check(rtl::IoResult == 0, "the input file opens");
  watched_ = &file;
}

void MemoryHost::openOutput(rtl::TextFile& file, bool characterDevice) {
  rtl::IoResult = 0;
  characterDevice_ = characterDevice;
  rtl::bindText(file, rtl::literalText("output.txt"));
  rtl::openWrite(file);
  check(rtl::IoResult == 0, "the output file is created");
  watched_ = nullptr;
  written_.clear();
  writeCounts_.clear();
}

std::size_t MemoryHost::taken(const rtl::TextFile& file) const {
  check(file.position <= file.end && file.end <= rtl::textBufferSize,
        "0 <= position <= end <= 128 while reading");
  check(file.end - file.position <= served_, "the buffer holds only bytes handed out");
  return served_ - (file.end - file.position);
}

std::uint16_t MemoryHost::openExisting(const char*, host::Handle& handle) {
  handle = inputHandle;
  return 0;
}

std::uint16_t MemoryHost::createFile(const char*, host::Handle& handle) {
  handle = outputHandle;
  return 0;
}

std::uint16_t MemoryHost::readBlock(host::Handle handle, std::uint8_t* buffer,
                                    std::uint16_t size, std::uint16_t& count) {
  MemoryHost& self = *active_;
  check(handle == inputHandle, "reads go to the input file");
  check(size == rtl::textBufferSize, "a refill asks for a whole buffer");
  if (self.watched_ != nullptr) {
    check(self.watched_->position >= self.watched_->end,
          "a refill comes only when the buffer is used up");
  }
  check(rtl::IoResult == 0, "nothing is read while an error is pending");
  // Tested before the end of the input, so an offset equal to the size gives the failure instead
  // of a count of 0. As served_ stays put, a repeated read fails again.
  if (self.served_ == self.failAt_) {
    self.readFailed_ = true;
    return self.failure_;
  }
  const std::size_t left = std::min(self.inputSize_, self.failAt_) - self.served_;
  // With 300 bytes, a limit of 100 and a failure at 250, the reads give 100, 100 and 50 bytes, and
  // the next one fails.
  count = static_cast<std::uint16_t>(std::min<std::size_t>({left, size, self.blockLimit_}));
  std::copy_n(self.input_ + self.served_, count, buffer);
  self.served_ += count;
  return 0;
}

std::uint16_t MemoryHost::writeBlock(host::Handle handle, const std::uint8_t* bytes,
                                     std::uint16_t count, std::uint16_t& written) {
  MemoryHost& self = *active_;
  check(handle == outputHandle, "writes go to the output file");
  check(count <= rtl::textBufferSize, "a write-out hands over at most one buffer");
  // The current block is not yet in writeCounts_, so back() is the one before it.
  if (!self.characterDevice_ && !self.writeCounts_.empty()) {
    check(self.writeCounts_.back() == rtl::textBufferSize,
          "only the last write-out of a disk file is shorter than 128 bytes");
  }
  self.writeCounts_.push_back(count);
  self.written_.insert(self.written_.end(), bytes, bytes + count);
  written = count;
  return 0;
}

std::uint16_t MemoryHost::closeHandle(host::Handle) { return 0; }

// The handle is ignored: the latest openOutput decides the answer for the input file too.
std::uint16_t MemoryHost::isCharacterDevice(host::Handle, bool& characterDevice) {
  characterDevice = active_->characterDevice_;
  return 0;
}

}  // namespace fuzzing
