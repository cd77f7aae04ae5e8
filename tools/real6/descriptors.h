// One read or write of a descriptor, the same call on every host: the
// count a host's call takes (Windows' run-time takes an unsigned int, so
// at most INT_MAX bytes go in one call there), the bytes moved or -1 with
// errno set. The caller repeats an interrupted call and a short one.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstddef>

#if defined(_WIN32)
#include <io.h>
#endif

namespace real6tool {

inline long readSome(int descriptor, void* bytes, std::size_t count) {
#if defined(_WIN32)
  return ::_read(descriptor, bytes, static_cast<unsigned>(count < INT_MAX ? count : INT_MAX));
#else
  return static_cast<long>(::read(descriptor, bytes, count));
#endif
}

inline long writeSome(int descriptor, const void* bytes, std::size_t count) {
#if defined(_WIN32)
  return ::_write(descriptor, bytes, static_cast<unsigned>(count < INT_MAX ? count : INT_MAX));
#else
  return static_cast<long>(::write(descriptor, bytes, count));
#endif
}

}  // namespace real6tool
