#include "lines.h"

#include <unistd.h>

#include <cerrno>

#include "descriptors.h"
#include "output.h"

namespace real6tool {

bool LineReader::refill() {
  if (answers_ != nullptr) answers_->flush();
  for (;;) {
    const long count = readSome(descriptor_, block_, capacity);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) failed_ = true;
    if (count <= 0) return false;
    at_ = 0;
    end_ = static_cast<std::size_t>(count);
    return true;
  }
}

// A line that runs past the end of the block, or the first line after it.
bool LineReader::nextAcrossBlocks(std::string_view& line) {
  pending_.clear();
  while (!ended_) {
    if (at_ == end_ && !refill()) {
      ended_ = true;
      break;
    }
    const char* start = block_ + at_;
    const void* feed = std::memchr(start, '\n', end_ - at_);
    const std::size_t length =
        feed == nullptr ? end_ - at_
                        : static_cast<std::size_t>(static_cast<const char*>(feed) - start);
    at_ += feed == nullptr ? length : length + 1;
    if (passingOver_) {
      passingOver_ = feed == nullptr;
      continue;
    }
    if (pending_.size() + length > longestLine) {
      // Cut: given now, and the rest passed over if the line goes on.
      pending_.append(start, longestLine - pending_.size());
      passingOver_ = feed == nullptr;
      cutLine_ = number_ + 1;
      return give(pending_, line);
    }
    if (feed == nullptr) {
      pending_.append(start, length);
      continue;
    }
    if (pending_.empty()) return give(std::string_view(start, length), line);
    pending_.append(start, length);
    return give(pending_, line);
  }
  // The end of the input: a last line without its line feed.
  if (pending_.empty()) return false;
  return give(pending_, line);
}

}  // namespace real6tool
