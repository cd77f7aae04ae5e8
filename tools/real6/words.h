// The words of one expression, as the tool splits an argument or a line:
// runs of bytes between blanks and tabs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace real6tool {

// The most operands an expression takes.
inline constexpr std::size_t maxOperands = 3;

// The first few words kept, all of them counted.
class Words {
 public:
  static constexpr std::size_t kept = 1 + maxOperands;

  void clear() { count_ = 0; }
  void add(std::string_view word) {
    if (count_ < kept) words_[count_] = word;
    ++count_;
  }
  // Adds the words of a line, separated by blanks and tabs.
  void split(std::string_view line);

  std::size_t count() const { return count_; }
  // Word i, for i below both count() and kept.
  std::string_view operator[](std::size_t i) const { return words_[i]; }

 private:
  std::array<std::string_view, kept> words_{};
  std::size_t count_ = 0;
};

}  // namespace real6tool
