/*
 * Serves opens, reads, writes and closes from strings in memory, with reads that can be cut short,
 * go round in a circle or fail at a chosen offset. The table's calls are static and carry no host,
 * so each finds the living one through active_. An open ties a slot of open_ to an entry of
 * files_, and the handle is the slot's index plus firstHandle. Reads and writes then move the
 * slot's own position, so two handles on one file advance separately.
 */
#include "memory_host.h"

#include <algorithm>
#include <cstdlib>

namespace rtl::memory {

namespace {

// The host's error numbers for what can go wrong in memory.
constexpr std::uint16_t fileNotFound = 2;
constexpr std::uint16_t invalidHandle = 6;

}  // namespace

const host::FileServices MemoryHost::services{openExisting, createFile,  readBlock,
                                              writeBlock,   closeHandle, isCharacterDevice};

MemoryHost* MemoryHost::active_ = nullptr;

// The member installed_ has already put the table in place when this body runs; active_ must be
// set before the first file call.
MemoryHost::MemoryHost() {
  if (active_ != nullptr) std::abort();  // one host at a time
  active_ = this;
}

MemoryHost::~MemoryHost() { active_ = nullptr; }

MemoryFile& MemoryHost::file(std::string_view name) {
  const auto found = files_.find(name);
  if (found != files_.end()) return found->second;
  return files_.emplace(std::string(name), MemoryFile{}).first->second;
}

const MemoryFile* MemoryHost::find(std::string_view name) const {
  const auto found = files_.find(name);
  return found == files_.end() ? nullptr : &found->second;
}

// A closed handle still answers with its last position, until an open takes the slot again.
std::size_t MemoryHost::position(host::Handle handle) const {
  const std::size_t index = static_cast<std::size_t>(handle - firstHandle);
  return handle >= firstHandle && index < open_.size() ? open_[index].position : 0;
}

MemoryHost::OpenFile* MemoryHost::openFile(host::Handle handle) {
  if (handle < firstHandle) return nullptr;
  const std::size_t index = static_cast<std::size_t>(handle - firstHandle);
  if (index >= open_.size() || open_[index].file == nullptr) return nullptr;
  return &open_[index];
}

std::uint16_t MemoryHost::open(const char* name, bool create, host::Handle& handle) {
  MemoryFile* target = nullptr;
  if (create) {
    target = &file(name);
    // Creating a name already held empties its bytes but keeps its read settings, such as
    // readLimit and failReadAt.
    target->bytes.clear();
  } else {
    const auto found = files_.find(std::string_view(name));
    if (found == files_.end()) return fileNotFound;
    target = &found->second;
  }
  // The lowest free handle, as a host gives them.
  const auto free = std::find_if(open_.begin(), open_.end(),
                                 [](const OpenFile& slot) { return slot.file == nullptr; });
  // The index is taken before emplace_back, which may move the slots and invalidate the iterator.
  // With 5, 6 and 7 given out and 6 closed, the next open gives 6.
  const std::size_t index = static_cast<std::size_t>(free - open_.begin());
  if (free == open_.end()) open_.emplace_back();
  open_[index] = {target, 0};
  handle = static_cast<host::Handle>(firstHandle + index);
  return 0;
}

std::uint16_t MemoryHost::openExisting(const char* name, host::Handle& handle) {
  return active_->open(name, false, handle);
}

std::uint16_t MemoryHost::createFile(const char* name, host::Handle& handle) {
  return active_->open(name, true, handle);
}

std::uint16_t MemoryHost::readBlock(host::Handle handle, std::uint8_t* buffer, std::uint16_t size,
                                    std::uint16_t& count) {
  OpenFile* const open = active_->openFile(handle);
  if (open == nullptr) return invalidHandle;
  MemoryFile& file = *open->file;
  // The position stays put on failure, so a repeated read fails again.
  if (open->position == file.failReadAt) {
    file.readFailed = true;
    return file.readFailure;
  }
  const std::size_t length = file.bytes.size();
  std::size_t at = open->position;
  // An empty endless file skips the remainder, which would divide by zero, and reads as ended.
  if (file.endless && length != 0) at %= length;
  const std::size_t end = std::min(length, file.failReadAt);
  // Another handle may have emptied the file, leaving this position past the end; the test keeps
  // the unsigned difference from wrapping.
  const std::size_t left = end > at ? end - at : 0;
  // Ten bytes with failReadAt 6 and readLimit 4 give reads of 4 and 2, then the failure.
  count = static_cast<std::uint16_t>(std::min<std::size_t>({left, size, file.readLimit}));
  std::copy_n(file.bytes.data() + at, count, buffer);
  open->position += count;
  return 0;
}

std::uint16_t MemoryHost::writeBlock(host::Handle handle, const std::uint8_t* bytes,
                                     std::uint16_t count, std::uint16_t& written) {
  OpenFile* const open = active_->openFile(handle);
  if (open == nullptr) return invalidHandle;
  active_->writeCounts_.push_back(count);
  std::string& stored = open->file->bytes;
  // Grows the file only when the write passes its end: 4 bytes at position 3 of 5 make it 7.
  if (stored.size() < open->position + count) stored.resize(open->position + count);
  std::copy_n(bytes, count, stored.begin() + static_cast<std::ptrdiff_t>(open->position));
  open->position += count;
  written = count;
  return 0;
}

std::uint16_t MemoryHost::closeHandle(host::Handle handle) {
  OpenFile* const open = active_->openFile(handle);
  if (open == nullptr) return invalidHandle;
  open->file = nullptr;
  return 0;
}

std::uint16_t MemoryHost::isCharacterDevice(host::Handle handle, bool& characterDevice) {
  const OpenFile* const open = active_->openFile(handle);
  if (open == nullptr) return invalidHandle;
  characterDevice = open->file->characterDevice;
  return 0;
}

}  // namespace rtl::memory
