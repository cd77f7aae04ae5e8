// An independent model of how the readers walk through the bytes of an
// input file: byte 26, or the end of the bytes, ends the data; a number
// token is a run of bytes above 32 after a run of bytes 0 to 32; a line
// ends with byte 13 and a byte 10 directly behind it. A read of the host
// may fail at a chosen offset before that end: the first look at the byte
// there fails, and the data end there. And the integer rules of a token,
// which the exponent part of a real follows too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fuzzing {

class InputModel {
 public:
  InputModel(const std::uint8_t* bytes, std::size_t size, std::size_t failAt = SIZE_MAX)
      : bytes_(reinterpret_cast<const char*>(bytes), size), end_(size) {
    for (std::size_t i = 0; i < size; ++i) {
      if (bytes[i] == 26) {
        end_ = i;
        break;
      }
    }
    failing_ = failAt <= end_;
    if (failing_) end_ = failAt;
  }

  // How many bytes the readers have taken; never more than endOfData().
  std::size_t at() const { return at_; }
  std::size_t endOfData() const { return end_; }
  bool atEnd() const { return at_ == end_; }

  // Whether a look at the byte where the read fails has been made.
  bool readFailed() const { return readFailed_; }

  // The whole next token, all its bytes (the reader keeps only the first
  // ones); empty at the end of the data. Both loops end with a look at
  // the byte where they stop.
  std::string_view nextToken() {
    while (at_ < end_ && byte(at_) <= 32) ++at_;
    const std::size_t start = at_;
    while (at_ < end_ && byte(at_) > 32) ++at_;
    lookAt(at_);
    return bytes_.substr(start, at_ - start);
  }

  // Takes bytes up to and including a 13, and a 10 directly behind it: the
  // look for that 10 is the last one, unless the end comes first.
  void skipLine() {
    while (at_ < end_) {
      if (byte(at_++) == 13) {
        lookAt(at_);
        if (at_ < end_ && byte(at_) == 10) ++at_;
        return;
      }
    }
    lookAt(at_);
  }

 private:
  std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }
  void lookAt(std::size_t i) {
    if (failing_ && i == end_) readFailed_ = true;
  }

  std::string_view bytes_;
  std::size_t end_;
  std::size_t at_ = 0;
  bool failing_ = false;
  bool readFailed_ = false;
};

inline int digitValue(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hexadecimal) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a token, or nothing where it is malformed: an optional sign,
// then decimal digits up to 2147483647 or "$" and hexadecimal digits up to
// 32 bits, the minus taken in 32 bits; every character used.
inline std::optional<std::int32_t> integerValue(std::string_view token) {
  std::size_t i = 0;
  bool minus = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) minus = token[i++] == '-';
  const bool hexadecimal = i < token.size() && token[i] == '$';
  if (hexadecimal) ++i;
  if (i == token.size()) return std::nullopt;
  const std::uint64_t limit = hexadecimal ? 0xFFFFFFFFu : 0x7FFFFFFFu;
  std::uint64_t value = 0;
  for (; i < token.size(); ++i) {
    const int digit = digitValue(token[i], hexadecimal);
    if (digit < 0) return std::nullopt;
    value = value * (hexadecimal ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > limit) return std::nullopt;
  }
  auto bits = static_cast<std::uint32_t>(value);
  if (minus) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace fuzzing
