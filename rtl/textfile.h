// Text files: a named file read or written as a stream of bytes through a
// 128-byte buffer, with lines ended by carriage return. No operation reports
// a failure to its caller: it stores an error number in IoResult, every read
// and write does nothing while IoResult is non-zero, and the program's
// checkIo after the statement ends the run.
#pragma once

#include <bit>
#include <cstdint>

#include "rtl/platform.h"
#include "rtl/rterror.h"
#include "rtl/shorttext.h"

namespace rtl {

namespace mode {
inline constexpr std::uint16_t closed = 0xD7B0;
inline constexpr std::uint16_t input = 0xD7B1;
inline constexpr std::uint16_t output = 0xD7B2;
}  // namespace mode

// Which transfer and end-of-statement behaviour an open file has.
enum class FileKind : std::uint8_t { none, input, diskOutput, deviceOutput };

inline constexpr std::uint16_t textBufferSize = 128;
inline constexpr std::uint16_t textNameSize = 80;  // 79 bytes and a zero byte

// One fixed block per variable. A variable that starts as zeros holds no
// valid mode: it was never bound.
//
// While reading: 0 <= position <= end <= 128. While writing: position < 128
// between operations; a buffer that reaches 128 bytes is written out at once.
struct TextFile {
  host::Handle handle;
  std::uint16_t mode;
  std::uint16_t position;
  std::uint16_t end;
  FileKind kind;
  char name[textNameSize];
  std::uint8_t buffer[textBufferSize];
};

// The byte that marks the end of the data, and the line-end bytes.
inline constexpr std::uint8_t endOfData = 26;
inline constexpr std::uint8_t carriageReturn = 13;
inline constexpr std::uint8_t lineFeed = 10;

// Binds the variable to the name (its first 79 bytes) and marks it closed.
void bindText(TextFile& file, TextView name);

void openRead(TextFile& file);
void openWrite(TextFile& file);
void closeText(TextFile& file);

// Reads the rest of the current line, at most the destination's capacity;
// the line end stays for skipLine.
void readString(TextFile& file, TextDestination destination);

// Takes every byte up to and including the next carriage return and a line
// feed directly behind it; ends every read statement.
inline void skipLine(TextFile& file);

// Write the string, the character, the decimal text of the value, right-
// aligned in the width (see the field widths in textfile.cpp).
inline void writeString(TextFile& file, TextView text, std::int16_t width);
inline void writeChar(TextFile& file, std::uint8_t character, std::int16_t width);
void writeInteger(TextFile& file, std::int32_t value, std::int16_t width);
// Writes carriage return and line feed; ends every write statement.
inline void writeLineEnd(TextFile& file);

// The decimal text of an integer, 1 to 11 characters.
struct IntegerText {
  char characters[11];
  std::uint8_t length;
};
IntegerText formatInteger(std::int32_t value);

// The byte-level steps the readers and writers are built on, inline (below):
// every byte of every read and write goes through them, and only the rare
// paths (a refusal, a refill, a write-out) leave for a call.
struct PeekedChar {
  std::uint8_t byte;
  bool atEnd;  // the file has no more bytes (the byte is then 26)
};

// Go on only when IoResult is 0 and the file is open for reading.
inline bool beginRead(TextFile& file);
// The next input byte, not taken; 26 with the end flag when none is left.
inline PeekedChar peekChar(TextFile& file);
// Takes the byte that peekChar gave.
inline void takeChar(TextFile& file);

// Go on only when IoResult is 0 and the file is open for writing.
inline bool beginWrite(TextFile& file);
// Appends one byte; a buffer that reaches 128 bytes is written out at once.
inline void putChar(TextFile& file, std::uint8_t byte);
// Last step of skipLine and writeLineEnd: writes the buffer out for a
// character device.
inline void endStatement(TextFile& file);

// peekChar and takeChar for a loop that takes many bytes in a row, and
// putChar for a write that puts many bytes in a row (below).
class ReadCursor;
class WriteCursor;

// ---------------------------------------------------------------------------
// The inline machinery of the statements and steps above: the common cases
// that stay in the buffer, and the calls they leave for.
// ---------------------------------------------------------------------------

namespace detail {
// The steps of formatInteger, for the writers of decimal text: the count
// of decimal digits of a magnitude (1 to 10), and the digits themselves,
// put from the last one back so that the last lands just before `end`.
inline constexpr std::uint32_t powersOfTen[10] = {1,      10,      100,      1000,      10000,
                                                  100000, 1000000, 10000000, 100000000, 1000000000};
inline std::uint8_t decimalDigitCount(std::uint32_t magnitude) {
  // The bit length times log10(2) (1233 / 4096) is the count less one, or
  // one more than that; one comparison tells which. Zero counts as one,
  // which has the same digit count.
  const std::uint32_t nonZero = magnitude | 1u;
  const auto guess = (static_cast<unsigned>(std::bit_width(nonZero)) * 1233u) >> 12;
  return static_cast<std::uint8_t>(guess + 1 - (nonZero < powersOfTen[guess] ? 1 : 0));
}
// "00" to "99": the digits go two at a time.
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
template <typename Character>
void putDecimalDigits(std::uint32_t magnitude, Character* end) {
  while (magnitude >= 100) {
    const std::uint32_t pair = magnitude % 100;
    magnitude /= 100;
    end -= 2;
    end[0] = static_cast<Character>(digitPairs[2 * pair]);
    end[1] = static_cast<Character>(digitPairs[2 * pair + 1]);
  }
  if (magnitude >= 10) {
    end[-2] = static_cast<Character>(digitPairs[2 * magnitude]);
    end[-1] = static_cast<Character>(digitPairs[2 * magnitude + 1]);
  } else {
    end[-1] = static_cast<Character>('0' + magnitude);
  }
}
// The magnitude as an unsigned number, so that -2147483648 has one too.
inline std::uint32_t magnitudeOf(std::int32_t value) {
  return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// The rare paths of the steps below: IoResult := 104 or 105 (always false);
// the peek at an empty buffer, which refills it first; the output transfer,
// when the buffer is full or a character device's statement ends: the
// buffer's bytes go out once, whatever happens, and a disk that takes
// fewer than all of them is full.
bool refuseRead();
bool refuseWrite();
PeekedChar peekAfterRefill(TextFile& file);
void writeOut(TextFile& file);

// The general form of skipLine, which is inline below.
void skipLine(TextFile& file);

// The padded field of every writer: the characters right-aligned in the
// width (see the field widths in textfile.cpp), when IoResult is 0 and the
// file is open for writing.
void writeField(TextFile& file, const std::uint8_t* characters, std::uint8_t length,
                std::int16_t width);

// The common write, inline, for a write that puts no blanks: when IoResult
// is 0, the file is open for writing and all of the characters fit in the
// buffer before its 128th byte, they go in and the result is true. For any
// other write it does nothing and gives false.
inline bool putWithinBuffer(TextFile& file, const std::uint8_t* characters, std::uint8_t length);
}  // namespace detail

inline bool beginRead(TextFile& file) {
  if (IoResult != 0) return false;
  return file.mode == mode::input || detail::refuseRead();
}

inline PeekedChar peekChar(TextFile& file) {
  if (file.position < file.end) return {file.buffer[file.position], false};
  return detail::peekAfterRefill(file);
}

inline void takeChar(TextFile& file) { ++file.position; }

inline bool beginWrite(TextFile& file) {
  if (IoResult != 0) return false;
  return file.mode == mode::output || detail::refuseWrite();
}

inline void putChar(TextFile& file, std::uint8_t byte) {
  file.buffer[file.position++] = byte;
  if (file.position == textBufferSize) detail::writeOut(file);
}

inline void endStatement(TextFile& file) {
  if (file.kind == FileKind::deviceOutput && IoResult == 0) detail::writeOut(file);
}

// putChar for a write operation that puts many bytes in a row: the buffer
// position is held here while they are put, and goes back into the file
// before a write-out and at `finish`, which must end every such run.
class WriteCursor {
 public:
  explicit WriteCursor(TextFile& file) : file_(file), position_(file.position) {}

  void put(std::uint8_t byte) {
    file_.buffer[position_++] = byte;
    if (position_ == textBufferSize) writeOut();
  }
  void finish() { file_.position = position_; }

 private:
  void writeOut() {
    finish();
    detail::writeOut(file_);
    position_ = file_.position;
  }

  TextFile& file_;
  std::uint16_t position_;
};

// peekChar and takeChar for a loop that takes many bytes in a row: the
// buffer position is held here while the loop runs, and goes back into the
// file before a refill and at `finish`, which must end every such loop.
// Between the two, the loop touches the file through this cursor only.
class ReadCursor {
 public:
  explicit ReadCursor(TextFile& file)
      : file_(file), at_(file.buffer + file.position), end_(file.buffer + file.end) {}

  std::uint8_t peek() {
    if (at_ != end_) return *at_;
    return peekAfterRefill();
  }
  void take() { ++at_; }
  void finish() { file_.position = static_cast<std::uint16_t>(at_ - file_.buffer); }

 private:
  std::uint8_t peekAfterRefill() {
    finish();
    const std::uint8_t byte = detail::peekAfterRefill(file_).byte;
    at_ = file_.buffer + file_.position;
    end_ = file_.buffer + file_.end;
    return byte;
  }

  TextFile& file_;
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

inline bool detail::putWithinBuffer(TextFile& file, const std::uint8_t* characters,
                                    std::uint8_t length) {
  if (IoResult != 0 || file.mode != mode::output) return false;
  if (file.position + length >= textBufferSize) return false;
  std::uint8_t* const at = file.buffer + file.position;
  for (std::uint8_t i = 0; i < length; ++i) at[i] = characters[i];
  file.position = static_cast<std::uint16_t>(file.position + length);
  return true;
}

inline void writeString(TextFile& file, TextView text, std::int16_t width) {
  if (width > text.length() || !detail::putWithinBuffer(file, text.characters(), text.length())) {
    detail::writeField(file, text.characters(), text.length(), width);
  }
}

inline void writeChar(TextFile& file, std::uint8_t character, std::int16_t width) {
  if (width > 1 || !detail::putWithinBuffer(file, &character, 1)) {
    detail::writeField(file, &character, 1, width);
  }
}

// The common end of a read statement, inline: the line end comes next and
// lies in the buffer whole, a 13 and the byte behind it.
inline void skipLine(TextFile& file) {
  if (IoResult == 0 && file.mode == mode::input && file.end - file.position >= 2 &&
      file.buffer[file.position] == carriageReturn) {
    file.position =
        static_cast<std::uint16_t>(file.position +
                                   (file.buffer[file.position + 1] == lineFeed ? 2 : 1));
    endStatement(file);
    return;
  }
  detail::skipLine(file);
}

inline void writeLineEnd(TextFile& file) {
  if (beginWrite(file)) {
    putChar(file, carriageReturn);
    putChar(file, lineFeed);
  }
  endStatement(file);
}

}  // namespace rtl
