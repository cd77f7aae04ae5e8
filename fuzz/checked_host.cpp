/*
 * Layers property checks over an in-memory host: opening, closing and the device question go
 * straight to that host, while reads and writes are judged here first and then passed on. The
 * static callbacks find their object through active_, so only one instance may live at a time.
 * Call serve first, then failReadAt if a failure is wanted, then openInput.
 */
#include "checked_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "rtl/rterror.h"
#include "rtl/shorttext.h"

namespace fuzzing {

namespace host = rtl::host;

// Unlike an assert, this stays in force in builds with NDEBUG.
void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

// The memory host's calls, with the checks before the transfers.
const host::FileServices CheckedHost::checks{rtl::memory::MemoryHost::services.openExisting,
                                             rtl::memory::MemoryHost::services.createFile,
                                             readBlock,
                                             writeBlock,
                                             rtl::memory::MemoryHost::services.closeHandle,
                                             rtl::memory::MemoryHost::services.isCharacterDevice};

CheckedHost* CheckedHost::active_ = nullptr;

CheckedHost::CheckedHost() {
  check(active_ == nullptr, "one checked host at a time");
  active_ = this;
}

CheckedHost::~CheckedHost() { active_ = nullptr; }

// A limit of 0 becomes 1 and one of 200 becomes 128. Any earlier failure offset is dropped, so
// failReadAt has to come after this call.
void CheckedHost::serve(const std::uint8_t* bytes, std::size_t size, std::uint16_t blockLimit) {
  input_.bytes.assign(reinterpret_cast<const char*>(bytes), size);
  input_.readLimit = std::clamp<std::uint16_t>(blockLimit, 1, rtl::textBufferSize);
  input_.failReadAt = SIZE_MAX;
  input_.readFailed = false;
}

void CheckedHost::failReadAt(std::size_t offset, std::uint16_t number) {
  input_.failReadAt = offset;
  input_.readFailure = number;
}

void CheckedHost::openInput(rtl::TextFile& file) {
  rtl::IoResult = 0;
  rtl::bindText(file, rtl::literalText("input.txt"));
  rtl::openRead(file);
  check(rtl::IoResult == 0, "the input file opens");
  inputHandle_ = file.handle;
  // Only the address is kept, so the file must stay alive while reads go on.
  watched_ = &file;
}

void CheckedHost::openOutput(rtl::TextFile& file, bool characterDevice) {
  rtl::IoResult = 0;
  // Set before openWrite, so that a device question asked during the opening already finds this
  // answer.
  output_.characterDevice = characterDevice;
  rtl::bindText(file, rtl::literalText("output.txt"));
  rtl::openWrite(file);
  check(rtl::IoResult == 0, "the output file is created");
  outputHandle_ = file.handle;
  watched_ = nullptr;
}

std::size_t CheckedHost::taken(const rtl::TextFile& file) const {
  check(file.position <= file.end && file.end <= rtl::textBufferSize,
        "0 <= position <= end <= 128 while reading");
  const auto buffered = static_cast<std::size_t>(file.end - file.position);
  // With 100 bytes served, position 30 and end 50, 20 bytes wait and 80 are taken; the check keeps
  // the unsigned subtraction below from wrapping.
  check(buffered <= served(), "the buffer holds only bytes handed out");
  return served() - buffered;
}

std::uint16_t CheckedHost::readBlock(host::Handle handle, std::uint8_t* buffer, std::uint16_t size,
                                     std::uint16_t& count) {
  const CheckedHost& self = *active_;
  check(handle == self.inputHandle_, "reads go to the input file");
  check(size == rtl::textBufferSize, "a refill asks for a whole buffer");
  if (self.watched_ != nullptr) {
    check(self.watched_->position >= self.watched_->end,
          "a refill comes only when the buffer is used up");
  }
  check(rtl::IoResult == 0, "nothing is read while an error is pending");
  return self.installed_.previous().readBlock(handle, buffer, size, count);
}

std::uint16_t CheckedHost::writeBlock(host::Handle handle, const std::uint8_t* bytes,
                                      std::uint16_t count, std::uint16_t& written) {
  const CheckedHost& self = *active_;
  check(handle == self.outputHandle_, "writes go to the output file");
  check(count <= rtl::textBufferSize, "a write-out hands over at most one buffer");
  const std::vector<std::uint16_t>& counts = self.writeCounts();
  // This judges the block before the current one, since a short block is wrong only if another
  // follows: 128, 128, 40 passes, but a further write after the 40 fails.
  if (!self.output_.characterDevice && !counts.empty()) {
    check(counts.back() == rtl::textBufferSize,
          "only the last write-out of a disk file is shorter than 128 bytes");
  }
  return self.installed_.previous().writeBlock(handle, bytes, count, written);
}

}  // namespace fuzzing
