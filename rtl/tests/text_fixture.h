// Text files on real files: a fresh temporary directory for each test, a
// TextFile variable, and a clean IoResult before and after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "rterror.h"
#include "shorttext.h"
#include "textfile.h"

namespace rtl_testing {

template <std::size_t N>
std::string asString(const rtl::ShortText<N>& text) {
  return std::string(reinterpret_cast<const char*>(text.characters()), text.length());
}

template <std::size_t N>
rtl::ShortText<N> fromString(const std::string& value) {
  rtl::ShortText<N> text;
  text.setLength(static_cast<std::uint8_t>(value.size()));
  for (std::size_t i = 0; i < value.size(); ++i) text[i + 1] = static_cast<std::uint8_t>(value[i]);
  return text;
}

class TextFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "textfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    rtl::IoResult = 0;
    file_ = rtl::TextFile{};
  }
  void TearDown() override {
    std::filesystem::remove_all(directory_);
    rtl::IoResult = 0;
  }

  std::string path(const std::string& name) const { return (directory_ / name).string(); }

  void bindTo(const std::string& name) { rtl::bindText(file_, fromString<255>(name)); }

  // Opens a file holding exactly these bytes for reading.
  void openInput(const std::string& bytes) {
    std::ofstream(path("input.txt"), std::ios::binary) << bytes;
    bindTo(path("input.txt"));
    rtl::openRead(file_);
    ASSERT_EQ(rtl::IoResult, 0);
  }

  std::filesystem::path directory_;
  rtl::TextFile file_{};
};

}  // namespace rtl_testing
