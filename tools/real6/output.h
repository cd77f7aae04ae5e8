// Buffered output to a descriptor: one block of fixed size, written out
// whenever it is full and when the caller asks. Nothing is allocated, so
// that a result line costs only the bytes put into the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "real6.h"

namespace real6tool {

class Output {
 public:
  explicit Output(int descriptor) : descriptor_(descriptor) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void put(char c) {
    if (used_ == capacity) flush();
    block_[used_++] = c;
  }
  void append(std::string_view text);
  // The text between single quotes, as messages show the words they name.
  void quoted(std::string_view text);
  void decimal(std::int64_t value);
  // The 12 upper-case hexadecimal digits of a real, byte 0 first.
  void hex(const rtl::Real6& x);

  // Writes out what the block holds; false once any write has failed (the
  // bytes of a failed write are dropped, later ones are still tried).
  bool flush();

 private:
  static constexpr std::size_t capacity = std::size_t{1} << 16;

  int descriptor_;
  bool failed_ = false;
  std::size_t used_ = 0;
  char block_[capacity];
};

}  // namespace real6tool
