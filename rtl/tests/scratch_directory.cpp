/*
 * Creates a uniquely named POSIX temporary directory on construction and removes its whole tree on
 * destruction.
 */
#include "scratch_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace rtl_testing {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rtl-test-XXXXXX").string();
  // mkdtemp replaces the trailing Xs in place, so the pattern afterwards holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category());
  directory_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace rtl_testing
