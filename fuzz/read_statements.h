// The frame of the reader targets: read statements as the programs make
// them, a few reads and then skipLine, until the data end, and one
// statement more; each read compared with the model of its token.
//
// The input begins with four bytes: the most bytes the host hands out per
// read (1 to 128, from the first byte), the reads per statement (1 to 4,
// from the low bits of the second), and, when bit 7 of the second byte is
// set, a read failure with a device error (150 to 162, from its bits 2 to
// 5) at the offset in the third and fourth bytes, low byte first. The rest
// is the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "checked_host.h"
#include "input_model.h"
#include "rtl/rterror.h"
#include "rtl/textfile.h"

namespace fuzzing {

// Read(file) reads one value; valueOf(token) gives the value of a token,
// or nothing where it is refused (106). The token passed is its first
// `limit` bytes. While an error is pending, or at the end of the data, a
// read gives Value{}.
template <typename Value, typename Read, typename ValueOf>
void runStatements(const std::uint8_t* data, std::size_t size, std::size_t limit, Read read,
                   ValueOf valueOf) {
  constexpr std::size_t header = 4;
  if (size < header) return;
  const auto blockLimit = static_cast<std::uint16_t>(1 + data[0] % 128);
  const int readsPerStatement = 1 + (data[1] & 3);
  const bool readFails = (data[1] & 0x80) != 0;
  const auto readError = static_cast<std::uint16_t>(150 + (data[1] >> 2 & 15) % 13);
  const std::size_t failAt =
      readFails ? std::size_t{data[2]} | std::size_t{data[3]} << 8 : SIZE_MAX;
  const std::uint8_t* contents = data + header;
  const std::size_t length = size - header;

  static rtl::TextFile file;
  CheckedHost host;
  host.serve(contents, length, blockLimit);
  if (readFails) host.failReadAt(failAt, readError);
  host.openInput(file);
  InputModel model(contents, length, failAt);

  // The model's IoResult: the read failure's number, or 106 after a
  // refused token, which replaces it.
  int pending = 0;
  const auto noteReadFailure = [&] {
    if (pending == 0 && model.readFailed()) pending = readError;
  };
  for (;;) {
    const bool lastStatement = model.atEnd();
    for (int i = 0; i < readsPerStatement; ++i) {
      Value expected{};
      if (pending == 0) {
        const std::string_view token = model.nextToken();
        noteReadFailure();
        if (!token.empty()) {
          const std::optional<Value> value = valueOf(token.substr(0, limit));
          if (value) {
            expected = *value;
          } else {
            pending = rtl::error::invalidNumber;
          }
        }
      }
      const Value value = read(file);
      check(value == expected, "a read gives the value of its token, and nothing after an error");
      check(rtl::IoResult == pending,
            "a refused token sets 106, a failed read its number, nothing else an error");
      check(host.taken(file) == model.at(), "a read takes exactly its token");
    }
    rtl::skipLine(file);
    if (pending == 0) {
      model.skipLine();
      noteReadFailure();
    }
    check(rtl::IoResult == pending, "skipLine sets an error only when its read fails");
    check(host.taken(file) == model.at(), "skipLine takes the rest of the line and its end");
    if (pending != 0 || lastStatement) break;
  }
  check(host.readFailed() == model.readFailed(), "the read fails where the model looks");

  rtl::closeText(file);
  check(rtl::IoResult == pending, "closing the input adds no error");
  rtl::IoResult = 0;
}

}  // namespace fuzzing
