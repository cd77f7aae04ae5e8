// writeString, writeChar and writeInteger over arbitrary texts, values and
// widths, in write statements on a disk file or a character device. The
// first byte of the input chooses the kind of file (bit 0: a character
// device); then come the writes, each an operation byte (bits 0 to 1: a
// string, a character or an integer; bit 2: a line end after it; bits 3 to
// 7 all set: a wide width), the width (one signed byte, or for a wide
// width two bytes as a signed 16-bit number, low byte first), and the
// string (its length, then its characters), the character, or the integer
// (four bytes, low byte first). Wide widths are kept rare: a large one
// puts tens of thousands of blanks; and the writes stop after 64, which
// already fill many buffers.
//
// The bytes written must be the texts, each behind max(0, width - length)
// blanks, with the line ends; and they must reach the host exactly when
// the rules say: whenever the buffer fills at its 128th byte, at the end
// of each statement for a character device, and the rest at the close.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checked_host.h"
#include "rtl/rterror.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace {

using fuzzing::check;

// The output as the rules make it: its bytes, and the count of each
// write-out.
class OutputModel {
 public:
  explicit OutputModel(bool characterDevice) : characterDevice_(characterDevice) {}

  void put(char byte) {
    bytes_ += byte;
    if (++buffered_ == rtl::textBufferSize) writeOut();
  }
  void field(std::string_view text, int width) {
    for (int blanks = width - static_cast<int>(text.size()); blanks > 0; --blanks) put(' ');
    for (const char c : text) put(c);
  }
  void lineEnd() {
    put('\r');
    put('\n');
    if (characterDevice_) writeOut();
  }
  void close() { writeOut(); }

  const std::string& bytes() const { return bytes_; }
  const std::vector<std::uint16_t>& writeCounts() const { return writeCounts_; }

 private:
  void writeOut() {
    writeCounts_.push_back(buffered_);
    buffered_ = 0;
  }

  bool characterDevice_;
  std::string bytes_;
  std::uint16_t buffered_ = 0;
  std::vector<std::uint16_t> writeCounts_;
};

// Takes bytes from the front of the input; 0 where it has run out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t bytes(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= std::uint32_t{byte()} << (8 * i);
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

rtl::TextFile file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const bool characterDevice = (input.byte() & 1) != 0;
  fuzzing::CheckedHost host;
  host.openOutput(file, characterDevice);
  OutputModel model(characterDevice);

  constexpr int writeLimit = 64;
  for (int writes = 0; writes < writeLimit && !input.empty(); ++writes) {
    const std::uint8_t operation = input.byte();
    const bool wide = (operation & 0xF8) == 0xF8;
    const auto width = wide ? static_cast<std::int16_t>(input.bytes(2))
                            : std::int16_t{static_cast<std::int8_t>(input.byte())};
    switch (operation & 3) {
      case 0:
      case 3: {
        rtl::Text255 text;
        text.setLength(input.byte());
        for (std::uint8_t i = 1; i <= text.length(); ++i) text[i] = input.byte();
        rtl::writeString(file, text, width);
        model.field({reinterpret_cast<const char*>(text.characters()), text.length()}, width);
        break;
      }
      case 1: {
        const std::uint8_t character = input.byte();
        rtl::writeChar(file, character, width);
        model.field(std::string(1, static_cast<char>(character)), width);
        break;
      }
      case 2: {
        const auto value = static_cast<std::int32_t>(input.bytes(4));
        rtl::writeInteger(file, value, width);
        model.field(std::to_string(value), width);
        break;
      }
    }
    if ((operation & 4) != 0) {
      rtl::writeLineEnd(file);
      model.lineEnd();
    }
    check(rtl::IoResult == 0, "writing to a working host adds no error");
    check(host.writeCounts().size() == model.writeCounts().size(),
          "the buffer reaches the host when it fills, and a device's at each statement end");
  }
  rtl::closeText(file);
  model.close();
  check(rtl::IoResult == 0, "closing adds no error");
  check(host.writeCounts() == model.writeCounts(),
        "whole buffers as they fill, a device's at each statement end, the rest at the close");
  check(host.written() == model.bytes(),
        "every text behind max(0, width - length) blanks, and the line ends");
  return 0;
}
