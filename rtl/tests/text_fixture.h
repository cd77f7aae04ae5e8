// Text files on real files: a scratch directory for each test, a TextFile
// variable, and a clean IoResult before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "rtl/rterror.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"
#include "scratch_directory.h"
#include "short_strings.h"

namespace rtl_testing {

class TextFileTest : public testing::Test {
 protected:
  // IoResult is process-wide: every test starts and ends with none pending.
  void SetUp() override { rtl::IoResult = 0; }
  void TearDown() override { rtl::IoResult = 0; }

  std::string path(const std::string& name) const { return directory_.path(name); }

  void bindTo(const std::string& name) { rtl::bindText(file_, fromString<255>(name)); }

  // Opens a file holding exactly these bytes for reading.
  void openInput(const std::string& bytes) {
    std::ofstream(path("input.txt"), std::ios::binary) << bytes;
    bindTo(path("input.txt"));
    rtl::openRead(file_);
    ASSERT_EQ(rtl::IoResult, 0);
  }

  // Opens "output.txt" for writing.
  void openOutput() {
    bindTo(path("output.txt"));
    rtl::openWrite(file_);
    ASSERT_EQ(rtl::IoResult, 0);
  }

  // The bytes of the named file in the directory.
  std::string fileBytes(const std::string& name) const {
    return rtl_testing::fileBytes(path(name));
  }

  ScratchDirectory directory_;
  rtl::TextFile file_{};
};

}  // namespace rtl_testing
