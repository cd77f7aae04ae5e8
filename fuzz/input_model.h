// An independent model of how the readers walk through the bytes of an
// input file: byte 26, or the end of the bytes, ends the data; a number
// token is a run of bytes above 32 after a run of bytes 0 to 32; a line
// ends with byte 13 and a byte 10 directly behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzing {

class InputModel {
 public:
  InputModel(const std::uint8_t* bytes, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(bytes), size), end_(size) {
    for (std::size_t i = 0; i < size; ++i) {
      if (bytes[i] == 26) {
        end_ = i;
        break;
      }
    }
  }

  // How many bytes the readers have taken; never more than endOfData().
  std::size_t at() const { return at_; }
  std::size_t endOfData() const { return end_; }
  bool atEnd() const { return at_ == end_; }

  // The whole next token, all its bytes (the reader keeps only the first
  // ones); empty at the end of the data.
  std::string_view nextToken() {
    while (at_ < end_ && byte(at_) <= 32) ++at_;
    const std::size_t start = at_;
    while (at_ < end_ && byte(at_) > 32) ++at_;
    return bytes_.substr(start, at_ - start);
  }

  void skipLine() {
    while (at_ < end_) {
      if (byte(at_++) == 13) {
        if (at_ < end_ && byte(at_) == 10) ++at_;
        return;
      }
    }
  }

 private:
  std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }

  std::string_view bytes_;
  std::size_t end_;
  std::size_t at_ = 0;
};

}  // namespace fuzzing
