// Lines from a descriptor, read in large blocks: each line without its
// line feed, and without a carriage return just before it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace real6tool {

class Output;

class LineReader {
 public:
  // Before every read, whatever `answers` holds is written out, so that a
  // line typed at a terminal has its answer before the next one is read.
  explicit LineReader(int descriptor, Output* answers = nullptr)
      : descriptor_(descriptor), answers_(answers) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, valid until the next call; false at the end of the input
  // (a last line without a line feed is still a line) and after a failed
  // read, which failed() tells apart.
  bool next(std::string_view& line) {
    // Most lines lie whole in the block.
    if (at_ != end_) {
      const char* const start = block_ + at_;
      const void* const feed = std::memchr(start, '\n', end_ - at_);
      if (feed != nullptr) {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
        at_ += length + 1;
        return give(std::string_view(start, length), line);
      }
    }
    return nextAcrossBlocks(line);
  }
  bool failed() const { return failed_; }
  // The number of the line that next() gave last, from 1.
  std::size_t number() const { return number_; }

  // The longest line held: a longer one is given as its first longestLine
  // bytes, marked as cut, as soon as it is seen to be longer (a text
  // without line ends never ends); its rest is passed over, to the line
  // feed that ends it.
  static constexpr std::size_t longestLine = std::size_t{1} << 24;
  // Whether the line that next() gave last was cut.
  bool cut() const { return cutLine_ != 0 && cutLine_ == number_; }

 private:
  static constexpr std::size_t capacity = std::size_t{1} << 16;

  // Reads the next block; false at the end of the input or on a failure.
  bool refill();
  bool nextAcrossBlocks(std::string_view& line);
  bool give(std::string_view text, std::string_view& line) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line = text;
    ++number_;
    return true;
  }

  int descriptor_;
  Output* answers_;
  bool ended_ = false;
  bool failed_ = false;
  bool passingOver_ = false;  // the rest of a cut line is still to be read
  std::size_t number_ = 0;
  std::size_t cutLine_ = 0;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  // The start of a line that runs past the end of a block; its capacity is
  // kept, so only the longest such line ever allocates, and never more
  // than longestLine bytes.
  std::string pending_;
  char block_[capacity];
};

}  // namespace real6tool
