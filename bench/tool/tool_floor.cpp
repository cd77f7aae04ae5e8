// The floor of the real6 tool: what its line loop costs without the
// evaluation. Reads lines from standard input in 64 KiB blocks, splits each
// into words at blanks and tabs, reads every word after the first as the
// stored bytes (x and 12 hexadecimal digits) and writes the first of them
// back in the same spelling, through a 64 KiB
// output block. Raw system calls, no allocation, no library.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t blockSize = std::size_t{1} << 16;
char input[blockSize];
char line[blockSize];  // a line that crosses the end of a block
char output[blockSize];
std::size_t outputUsed = 0;

bool writeOut() {
  const char* at = output;
  while (outputUsed > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, at, outputUsed);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += written;
    outputUsed -= static_cast<std::size_t>(written);
  }
  return true;
}

// The value of each byte as a hexadecimal digit, 16 for any other byte.
struct HexValues {
  std::uint8_t of[256];
  constexpr HexValues() : of() {
    for (unsigned c = 0; c < 256; ++c) of[c] = 16;
    for (unsigned c = 0; c < 10; ++c) of['0' + c] = static_cast<std::uint8_t>(c);
    for (unsigned c = 0; c < 6; ++c) {
      of['A' + c] = static_cast<std::uint8_t>(10 + c);
      of['a' + c] = static_cast<std::uint8_t>(10 + c);
    }
  }
};
constexpr HexValues hex;

// The six bytes of a word of x and 12 hexadecimal digits; false for any other.
bool parseHex(const char* word, std::size_t length, std::uint8_t* bytes) {
  if (length != 13 || (word[0] != 'x' && word[0] != 'X')) return false;
  ++word;
  unsigned invalid = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const unsigned high = hex.of[static_cast<std::uint8_t>(word[2 * i])];
    const unsigned low = hex.of[static_cast<std::uint8_t>(word[2 * i + 1])];
    invalid |= (high | low) & 16;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | (low & 15));
  }
  return invalid == 0;
}

void answer(const char* text, std::size_t length) {
  std::uint8_t operands[3][6];
  std::size_t count = 0;
  bool first = true;
  for (std::size_t at = 0; at < length;) {
    while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < length && text[at] != ' ' && text[at] != '\t') ++at;
    if (at == start) break;
    if (first) {
      first = false;  // the name of the expression
    } else if (count < 3 && parseHex(text + start, at - start, operands[count])) {
      ++count;
    }
  }
  if (outputUsed + 14 > blockSize && !writeOut()) return;
  constexpr char digits[] = "0123456789ABCDEF";
  if (count > 0) {
    output[outputUsed++] = 'x';
    for (const std::uint8_t byte : operands[0]) {
      output[outputUsed++] = digits[byte >> 4];
      output[outputUsed++] = digits[byte & 15];
    }
  }
  output[outputUsed++] = '\n';
}

}  // namespace

int main() {
  std::size_t pending = 0;  // bytes of the current line held in `line`
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, input, blockSize);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    const char* at = input;
    const char* end = input + count;
    while (at < end) {
      const char* feed =
          static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      const char* stop = feed != nullptr ? feed : end;
      std::size_t length = static_cast<std::size_t>(stop - at);
      if (pending + length > blockSize) length = blockSize - pending;  // a line too long is cut
      if (feed == nullptr || pending > 0) {
        std::memcpy(line + pending, at, length);
        pending += length;
      }
      if (feed == nullptr) break;
      if (pending > 0) {
        answer(line, pending);
        pending = 0;
      } else {
        answer(at, length);
      }
      at = feed + 1;
    }
    if (!writeOut()) return 1;
  }
  if (pending > 0) answer(line, pending);
  return writeOut() ? 0 : 1;
}
