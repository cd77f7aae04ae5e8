// readInteger over arbitrary file contents, in read statements as the
// programs make them: a few reads and then skipLine, until the data ends,
// and one statement more. The first byte of the input chooses how many
// bytes the host hands out per read (1 to 128), the second how many reads
// a statement makes (1 to 4); the rest is the file.
//
// Each value and each error is compared with an independent model of the
// token and the integer rules, and after every read the count of bytes the
// file has taken with the model's: so no reader takes byte 26 or goes past
// it, and a token counts only by its first 32 bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "input_model.h"
#include "memory_host.h"
#include "numtext.h"
#include "rterror.h"
#include "textfile.h"

namespace {

using fuzzing::check;

int digitValue(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hexadecimal) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a token, or nothing where it is malformed: an optional sign,
// then decimal digits up to 2147483647 or "$" and hexadecimal digits up to
// 32 bits, the minus taken in 32 bits; every character used.
std::optional<std::int32_t> integerValue(std::string_view token) {
  std::size_t i = 0;
  bool minus = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) minus = token[i++] == '-';
  const bool hexadecimal = i < token.size() && token[i] == '$';
  if (hexadecimal) ++i;
  if (i == token.size()) return std::nullopt;
  const std::uint64_t limit = hexadecimal ? 0xFFFFFFFFu : 0x7FFFFFFFu;
  std::uint64_t value = 0;
  for (; i < token.size(); ++i) {
    const int digit = digitValue(token[i], hexadecimal);
    if (digit < 0) return std::nullopt;
    value = value * (hexadecimal ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > limit) return std::nullopt;
  }
  auto bits = static_cast<std::uint32_t>(value);
  if (minus) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

rtl::TextFile file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto blockLimit = static_cast<std::uint16_t>(1 + data[0] % 128);
  const int readsPerStatement = 1 + data[1] % 4;
  const std::uint8_t* contents = data + 2;
  const std::size_t length = size - 2;

  fuzzing::MemoryHost host;
  host.serve(contents, length, blockLimit);
  host.openInput(file);
  fuzzing::InputModel model(contents, length);

  bool failed = false;
  for (;;) {
    const bool lastStatement = model.atEnd();
    for (int read = 0; read < readsPerStatement; ++read) {
      std::int32_t expected = 0;
      if (!failed) {
        const std::string_view token = model.nextToken();
        if (!token.empty()) {
          const std::optional<std::int32_t> value =
              integerValue(token.substr(0, rtl::integerTokenLimit));
          failed = !value;
          expected = value.value_or(0);
        }
      }
      const std::int32_t value = rtl::readInteger(file);
      check(value == expected, "readInteger gives the value of the token, 0 after an error");
      check(rtl::IoResult == (failed ? rtl::error::invalidNumber : 0),
            "a malformed token and only that sets 106");
      check(host.taken(file) == model.at(), "readInteger takes exactly its token");
    }
    rtl::skipLine(file);
    if (!failed) model.skipLine();
    check(host.taken(file) == model.at(), "skipLine takes the rest of the line and its end");
    if (failed || lastStatement) break;
  }

  rtl::closeText(file);
  check(rtl::IoResult == (failed ? rtl::error::invalidNumber : 0), "closing the input adds no error");
  rtl::IoResult = 0;
  return 0;
}
