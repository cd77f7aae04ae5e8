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

// Untyped views for the operations below; each names a string's bytes and
// its capacity.
struct TextView {
  const std::uint8_t* bytes;  // byte 0 the length
  std::uint8_t length() const { return bytes[0]; }
  const std::uint8_t* characters() const { return bytes + 1; }
};
template <std::size_t N>
TextView viewOf(const ShortText<N>& text) {
  return {text.bytes.data()};
}

namespace detail {
void storeText(std::uint8_t* destination, std::uint8_t capacity, TextView source);
Text255 loadText(TextView source);
void concatText(Text255& temporary, TextView operand);
Text255 copyText(TextView source, std::int16_t index, std::int16_t count);
std::int16_t findText(TextView pattern, TextView text);
}  // namespace detail

// A temporary with the same length and characters as the value.
template <std::size_t N>
Text255 loadText(const ShortText<N>& value) {
  return detail::loadText(viewOf(value));
}

// The destination holds the first min(L, N) characters of the source.
template <std::size_t N, std::size_t M>
void storeText(ShortText<N>& destination, const ShortText<M>& source) {
  detail::storeText(destination.bytes.data(), destination.capacity, viewOf(source));
}

// Appends the operand to the temporary, cutting the result at 255.
template <std::size_t N>
void concatText(Text255& temporary, const ShortText<N>& operand) {
  detail::concatText(temporary, viewOf(operand));
}

// The part of the source from index (1-based, below 1 taken as 1) of at
// most count characters.
template <std::size_t N>
Text255 copyText(const ShortText<N>& source, std::int16_t index, std::int16_t count) {
  return detail::copyText(viewOf(source), index, count);
}

// The 1-based position of the leftmost occurrence of the pattern, 0 if none.
template <std::size_t N, std::size_t M>
std::int16_t findText(const ShortText<N>& pattern, const ShortText<M>& text) {
  return detail::findText(viewOf(pattern), viewOf(text));
}

}  // namespace rtl
