// Short strings to and from standard strings, for comparing in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rtl/shorttext.h"

namespace rtl_testing {

template <std::size_t N>
std::string asString(const rtl::ShortText<N>& text) {
  return std::string(reinterpret_cast<const char*>(text.characters()), text.length());
}

// The value's first bytes, at most the capacity N.
template <std::size_t N>
rtl::ShortText<N> fromString(const std::string& value) {
  rtl::ShortText<N> text;
  const std::size_t length = value.size() < N ? value.size() : N;
  text.setLength(static_cast<std::uint8_t>(length));
  for (std::size_t i = 0; i < length; ++i) text[i + 1] = static_cast<std::uint8_t>(value[i]);
  return text;
}

}  // namespace rtl_testing
