// The reader and the writer work on text files. The tool gives them a real
// one: an anonymous file in memory, bound by its name under /proc/self/fd,
// so that a token is read and a field written exactly as a program does.
#include "text_expressions.h"

#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <algorithm>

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

  void copyTo(Output& out) const {
    char block[4096];
    off_t at = 0;
    for (ssize_t count; (count = pread(descriptor_, block, sizeof block, at)) > 0; at += count) {
      out.append(std::string_view(block, static_cast<std::size_t>(count)));
    }
  }

  // Binds the file variable to this file's name.
  void bind(rtl::TextFile& file) const {
    constexpr std::string_view directory = "/proc/self/fd/";
    char name[32];
    char* end = std::copy(directory.begin(), directory.end(), name);
    end = std::to_chars(end, name + sizeof name, descriptor_).ptr;
    rtl::Text255 text;
    text.setLength(static_cast<std::uint8_t>(end - name));
    for (std::size_t i = 0; name + i < end; ++i) text[i + 1] = static_cast<std::uint8_t>(name[i]);
    rtl::bindText(file, text);
  }

 private:
  int descriptor_;
};

constexpr std::string_view noScratchFile = "error: no file in memory to work on";

void quoted(std::string_view text, Output& out) {
  out.put('"');
  out.append(text);
  out.put('"');
}

void failure(std::int16_t number, Output& out) {
  out.append("error ");
  out.decimal(number);
}

}  // namespace

void readToken(std::string_view token, Output& out) {
  const ScratchFile scratch;
  if (!scratch.usable() || !scratch.write(token)) {
    out.append(noScratchFile);
    return;
  }
  rtl::TextFile file{};
  scratch.bind(file);
  rtl::IoResult = 0;
  rtl::openRead(file);
  const rtl::Real6 value = rtl::readReal(file);
  const std::int16_t number = rtl::IoResult;
  rtl::closeText(file);
  rtl::IoResult = 0;
  if (number == 0) {
    out.hex(value);
  } else {
    failure(number, out);
  }
}

void digitsOf(const rtl::Real6& x, Output& out) {
  const rtl::RealDigits digits = rtl::realDigits(x);
  for (const std::uint8_t digit : digits.digits) out.put(static_cast<char>(digit));
  out.put(' ');
  out.decimal(digits.exponent);
}

void formatted(const rtl::Real6& x, std::int16_t p, Output& out) {
  const rtl::RealText text = rtl::formatReal(x, p);
  quoted(std::string_view(reinterpret_cast<const char*>(text.characters()), text.length()), out);
}

void written(const rtl::Real6& x, std::int16_t width, std::int16_t decimals, Output& out) {
  const ScratchFile scratch;
  if (!scratch.usable()) {
    out.append(noScratchFile);
    return;
  }
  rtl::TextFile file{};
  scratch.bind(file);
  rtl::IoResult = 0;
  rtl::openWrite(file);
  rtl::writeReal(file, x, width, decimals);
  rtl::closeText(file);
  const std::int16_t number = rtl::IoResult;
  rtl::IoResult = 0;
  if (number != 0) {
    failure(number, out);
    return;
  }
  out.put('"');
  scratch.copyTo(out);
  out.put('"');
}

}  // namespace real6tool
