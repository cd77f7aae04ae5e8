// The platform layer's table of file services: the only way the library
// reaches the host's files, and the one place where a test or a tool puts
// files of its own in their stead. One file per host implements the layer:
// platform/posix.cpp, and platform/win32.cpp for Windows, each with its own
// table of host errors; the rest of its services, which the library alone
// uses, are declared in platform/host.h.
#pragma once

#include <cstdint>

namespace rtl::host {

using Handle = std::uint16_t;

// The file services of the host. Each call returns 0 on success or the
// system's error number. An interrupted call is retried, unless a break is
// pending: then the run ends through the break path (exit code 255) inside
// the call.
//
//   openExisting       opens the file for reading only.
//   createFile         creates the file, or truncates it when it exists. An
//                      existing disk file without any write permission is
//                      read-only: it is refused with 5, for every user, and
//                      left untouched.
//   readBlock          reads up to size bytes; count 0 is the end of the file.
//   writeBlock         writes the bytes; written tells how many were taken.
//   closeHandle        releases the handle whatever it returns: a close is
//                      never repeated.
//   isCharacterDevice  sets characterDevice for every handle that is not a
//                      disk file (terminals, the null device, pipes, FIFOs
//                      and sockets). Regular files and block devices are
//                      disk files. A host that cannot answer gives its error
//                      number and leaves characterDevice unset.
//
// The library reaches the host through fileServices. It holds the real
// host's calls, hostFileServices, unless a test replaces entries to make a
// call fail on cue or to serve files of its own; such a test puts
// hostFileServices back when it is done.
struct FileServices {
  std::uint16_t (*openExisting)(const char* name, Handle& handle);
  std::uint16_t (*createFile)(const char* name, Handle& handle);
  std::uint16_t (*readBlock)(Handle handle, std::uint8_t* buffer, std::uint16_t size,
                             std::uint16_t& count);
  std::uint16_t (*writeBlock)(Handle handle, const std::uint8_t* bytes, std::uint16_t count,
                              std::uint16_t& written);
  std::uint16_t (*closeHandle)(Handle handle);
  std::uint16_t (*isCharacterDevice)(Handle handle, bool& characterDevice);
};

extern const FileServices hostFileServices;
extern FileServices fileServices;

}  // namespace rtl::host
