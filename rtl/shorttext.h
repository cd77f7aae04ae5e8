// Short strings: 0 to 255 single-byte characters held with their length in
// one fixed block, never on a heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rtl {

// A string variable of capacity N (1 to 255): N + 1 bytes, byte 0 the
// current length L (0 to N), bytes 1 to L the characters. The bytes after
// the length have no meaning. Characters may have any value; only the
// length marks the end.
template <std::size_t N>
struct ShortText {
  static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 characters");
  static constexpr std::uint8_t capacity = static_cast<std::uint8_t>(N);

  std::array<std::uint8_t, N + 1> bytes{};

  constexpr std::uint8_t length() const { return bytes[0]; }
  constexpr void setLength(std::uint8_t length) { bytes[0] = length; }
  // Index 0 is the length, 1 to length() the characters.
  constexpr std::uint8_t& operator[](std::size_t index) { return bytes[index]; }
  constexpr std::uint8_t operator[](std::size_t index) const { return bytes[index]; }
  constexpr const std::uint8_t* characters() const { return bytes.data() + 1; }
  constexpr std::uint8_t* characters() { return bytes.data() + 1; }
};

// Every temporary of a string expression has capacity 255.
using Text255 = ShortText<255>;

// A literal: a constant string of exactly the characters given.
template <std::size_t M>
consteval ShortText<M - 1> literalText(const char (&text)[M]) {
  ShortText<M - 1> result{};
  result.bytes[0] = static_cast<std::uint8_t>(M - 1);
  for (std::size_t i = 0; i + 1 < M; ++i) result.bytes[i + 1] = static_cast<std::uint8_t>(text[i]);
  return result;
}

// The operands of the operations below: a view of a string of any
// capacity, its length byte and the characters behind it. Every ShortText
// converts to one; the view holds no capacity, since nothing is written
// through it.
class TextView {
 public:
  template <std::size_t N>
  constexpr TextView(const ShortText<N>& text) : bytes_(text.bytes.data()) {}

  constexpr std::uint8_t length() const { return bytes_[0]; }
  // Index 0 is the length, 1 to length() the characters.
  constexpr std::uint8_t operator[](std::size_t index) const { return bytes_[index]; }
  constexpr const std::uint8_t* characters() const { return bytes_ + 1; }

 private:
  const std::uint8_t* bytes_;
};

// A destination: a string variable of any capacity together with that
// capacity, which the operation that writes it never exceeds. Every
// non-constant ShortText converts to one.
class TextDestination {
 public:
  template <std::size_t N>
  constexpr TextDestination(ShortText<N>& text)
      : bytes_(text.bytes.data()), capacity_(text.capacity) {}

  constexpr std::uint8_t capacity() const { return capacity_; }
  constexpr void setLength(std::uint8_t length) const { bytes_[0] = length; }
  // Index 0 is the length, 1 to capacity() the room for the characters.
  constexpr std::uint8_t& operator[](std::size_t index) const { return bytes_[index]; }
  constexpr std::uint8_t* characters() const { return bytes_ + 1; }

 private:
  std::uint8_t* bytes_;
  std::uint8_t capacity_;
};

// A temporary with the same length and characters as the value.
Text255 loadText(TextView value);

// The destination holds the first min(L, N) characters of the source.
void storeText(TextDestination destination, TextView source);

// Appends the operand to the temporary, cutting the result at 255.
void concatText(Text255& temporary, TextView operand);

// The part of the source from index (1-based, below 1 taken as 1) of at
// most count characters.
Text255 copyText(TextView source, std::int16_t index, std::int16_t count);

// The 1-based position of the leftmost occurrence of the pattern, 0 if none.
std::int16_t findText(TextView pattern, TextView text);

}  // namespace rtl
