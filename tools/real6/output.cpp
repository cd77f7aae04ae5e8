/*
 * Fills the block and empties it to the descriptor. Text of any length passes through in pieces,
 * and a failed write is remembered, so callers may go on writing and ask once at the end.
 */
#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "descriptors.h"

namespace real6tool {

void Output::append(std::string_view text) {
  while (!text.empty()) {
    if (used_ == capacity) flush();
    const std::size_t count = text.size() < capacity - used_ ? text.size() : capacity - used_;
    std::memcpy(block_ + used_, text.data(), count);
    used_ += count;
    text.remove_prefix(count);
  }
}

void Output::quoted(std::string_view text) {
  constexpr char digits[] = "0123456789ABCDEF";
  put('\'');
  for (const char c : text.substr(0, quotedLimit)) {
    // Unsigned, so that bytes from 0x80 up compare as large and index the digits correctly.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= ' ' && byte < 0x7F) {
      put(c);
      continue;
    }
    put('\\');
    put('x');
    put(digits[byte >> 4]);
    put(digits[byte & 15]);
  }
  put('\'');
  if (text.size() > quotedLimit) append("...");
}

// The longest value, the lowest 64-bit one, takes 20 characters; to_chars adds no closing zero.
void Output::decimal(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

bool Output::flush() {
  const char* at = block_;
  std::size_t left = used_;
  while (left > 0 && !failed_) {
    const long written = writeSome(descriptor_, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      error_ = errno;
      break;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  // Emptied after a failure too: put and append rely on room in the block after a flush.
  used_ = 0;
  return !failed_;
}

}  // namespace real6tool
