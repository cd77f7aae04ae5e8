// Text files: a named file read or written as a stream of bytes through a
// 128-byte buffer, with lines ended by carriage return. No operation reports
// a failure to its caller: it stores an error number in IoResult, every read
// and write does nothing while IoResult is non-zero, and the program's
// checkIo after the statement ends the run.
#pragma once

#include <cstdint>

#include "platform.h"
#include "shorttext.h"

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
  std::uint16_t bufferSize;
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
void skipLine(TextFile& file);

void writeString(TextFile& file, TextView text, std::int16_t width);
void writeChar(TextFile& file, std::uint8_t character, std::int16_t width);
void writeInteger(TextFile& file, std::int32_t value, std::int16_t width);
// Writes carriage return and line feed; ends every write statement.
void writeLineEnd(TextFile& file);

// The decimal text of an integer, 1 to 11 characters.
struct IntegerText {
  char characters[11];
  std::uint8_t length;
};
IntegerText formatInteger(std::int32_t value);

// The byte-level steps the readers and writers are built on.
struct PeekedChar {
  std::uint8_t byte;
  bool atEnd;  // the file has no more bytes (the byte is then 26)
};
bool beginRead(TextFile& file);
PeekedChar peekChar(TextFile& file);
void takeChar(TextFile& file);
bool beginWrite(TextFile& file);
void putChar(TextFile& file, std::uint8_t byte);
void endStatement(TextFile& file);

}  // namespace rtl
