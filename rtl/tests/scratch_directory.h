// A fresh temporary directory for one test, removed with its contents, and
// the bytes of a file read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rtl_testing {

// The bytes of the file at the path; none when it cannot be read.
inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string path(const std::string& name) const { return (directory_ / name).string(); }

 private:
  std::filesystem::path directory_;
};

}  // namespace rtl_testing
