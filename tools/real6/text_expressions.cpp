// The reader and the writer work on text files. The tool gives them a real
// one: an anonymous file in memory, bound by its name under /proc/self/fd,
// so that a token is read and a field written exactly as a program does.
#include "text_expressions.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "expressions.h"
#include "platform.h"
#include "realtext.h"
#include "rterror.h"
#include "shorttext.h"
#include "textfile.h"

namespace real6tool {
namespace {

// An anonymous file in memory for one expression, closed at the end.
class ScratchFile {
 public:
  // The standard handles 0 to 4, which the library never closes, are held
  // first, so that the file and the library's own handle of it come after.
  ScratchFile() : descriptor_((rtl::host::openStandardHandles(), memfd_create("real6", 0))) {}
  ~ScratchFile() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  bool usable() const { return descriptor_ >= 0; }

  bool write(std::string_view bytes) const {
    return pwrite(descriptor_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  }

  std::string contents() const {
    std::string bytes;
    char block[4096];
    off_t at = 0;
    for (ssize_t count; (count = pread(descriptor_, block, sizeof block, at)) > 0; at += count) {
      bytes.append(block, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  // Binds the file variable to this file's name.
  void bind(rtl::TextFile& file) const {
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor_);
    rtl::Text255 text;
    text.setLength(static_cast<std::uint8_t>(name.size()));
    for (std::size_t i = 0; i < name.size(); ++i) text[i + 1] = static_cast<std::uint8_t>(name[i]);
    rtl::bindText(file, text);
  }

 private:
  int descriptor_;
};

constexpr const char* noScratchFile = "error: no file in memory to work on";

std::string quoted(std::string_view text) {
  std::string line(1, '"');
  line.append(text);
  line += '"';
  return line;
}

}  // namespace

std::string readToken(std::string_view token) {
  const ScratchFile scratch;
  if (!scratch.usable() || !scratch.write(token)) return noScratchFile;
  rtl::TextFile file{};
  scratch.bind(file);
  rtl::IoResult = 0;
  rtl::openRead(file);
  const rtl::Real6 value = rtl::readReal(file);
  const std::int16_t failure = rtl::IoResult;
  rtl::closeText(file);
  rtl::IoResult = 0;
  return failure == 0 ? hexOf(value) : "error " + std::to_string(failure);
}

std::string digitsOf(const rtl::Real6& x) {
  const rtl::RealDigits digits = rtl::realDigits(x);
  return std::string(std::begin(digits.digits), std::end(digits.digits)) + " " +
         std::to_string(digits.exponent);
}

std::string formatted(const rtl::Real6& x, std::int16_t p) {
  const rtl::RealText text = rtl::formatReal(x, p);
  return quoted(std::string_view(reinterpret_cast<const char*>(text.characters()), text.length()));
}

std::string written(const rtl::Real6& x, std::int16_t width, std::int16_t decimals) {
  const ScratchFile scratch;
  if (!scratch.usable()) return noScratchFile;
  rtl::TextFile file{};
  scratch.bind(file);
  rtl::IoResult = 0;
  rtl::openWrite(file);
  rtl::writeReal(file, x, width, decimals);
  rtl::closeText(file);
  const std::int16_t failure = rtl::IoResult;
  rtl::IoResult = 0;
  return failure == 0 ? quoted(scratch.contents()) : "error " + std::to_string(failure);
}

}  // namespace real6tool
