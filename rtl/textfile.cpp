// Text files over the platform layer's file services, reached through its
// table of calls. Everything is built on two transfers, refill and writeOut,
// and the byte steps peekChar, takeChar and putChar.
#include "textfile.h"

#include <algorithm>
#include <cstring>

#include "rterror.h"

namespace rtl {
namespace {

void storeError(std::uint16_t number) {
  if (number != 0) IoResult = static_cast<std::int16_t>(number);
}

// Input transfer: up to 128 bytes into the buffer; a failure leaves it empty.
void refill(TextFile& file) {
  std::uint16_t count = 0;
  const std::uint16_t failure =
      host::fileServices.readBlock(file.handle, file.buffer, file.bufferSize, count);
  file.position = 0;
  file.end = failure == 0 ? count : 0;
  storeError(failure);
}

// Output transfer: the buffer's bytes go out once, whatever happens; a disk
// that takes fewer than all of them is full.
void writeOut(TextFile& file) {
  const std::uint16_t count = file.position;
  file.position = 0;
  std::uint16_t written = 0;
  const std::uint16_t failure =
      host::fileServices.writeBlock(file.handle, file.buffer, count, written);
  if (failure != 0) {
    storeError(failure);
  } else if (written < count && file.kind == FileKind::diskOutput) {
    storeError(error::diskWrite);
  }
}

void putBlanks(TextFile& file, int count) {
  for (; count > 0; --count) putChar(file, ' ');
}

enum class Direction { read, write };

void openText(TextFile& file, Direction direction) {
  if (file.mode == mode::input || file.mode == mode::output) {
    closeText(file);
  } else if (file.mode != mode::closed) {
    IoResult = error::fileNotAssigned;
    return;
  }
  file.mode = direction == Direction::read ? mode::input : mode::output;
  file.position = 0;
  file.end = 0;

  host::Handle handle = direction == Direction::read ? host::standardInput : host::standardOutput;
  if (file.name[0] != '\0') {
    const std::uint16_t failure = direction == Direction::read
                                      ? host::fileServices.openExisting(file.name, handle)
                                      : host::fileServices.createFile(file.name, handle);
    if (failure != 0) {
      storeError(failure);
      file.mode = mode::closed;
      return;
    }
  }
  file.handle = handle;
  if (direction == Direction::read) {
    file.kind = FileKind::input;
  } else {
    // A question the host cannot answer fails the open: the handle is
    // released and the file stays closed, as after any failed open.
    bool characterDevice = false;
    const std::uint16_t failure = host::fileServices.isCharacterDevice(handle, characterDevice);
    if (failure != 0) {
      if (!host::isStandardHandle(handle)) host::fileServices.closeHandle(handle);
      storeError(failure);
      file.mode = mode::closed;
      return;
    }
    file.kind = characterDevice ? FileKind::deviceOutput : FileKind::diskOutput;
  }
}

}  // namespace

void bindText(TextFile& file, TextView name) {
  file.handle = 0;
  file.mode = mode::closed;
  file.bufferSize = textBufferSize;
  file.position = 0;
  file.end = 0;
  file.kind = FileKind::none;
  const std::size_t kept = std::min<std::size_t>(name.length(), textNameSize - 1);
  std::memcpy(file.name, name.characters(), kept);
  file.name[kept] = '\0';
}

void openRead(TextFile& file) { openText(file, Direction::read); }

void openWrite(TextFile& file) { openText(file, Direction::write); }

void closeText(TextFile& file) {
  if (file.mode == mode::output) {
    writeOut(file);
  } else if (file.mode != mode::input) {
    IoResult = error::fileNotOpen;
    return;
  }
  if (!host::isStandardHandle(file.handle)) storeError(host::fileServices.closeHandle(file.handle));
  file.mode = mode::closed;
}

bool beginRead(TextFile& file) {
  if (IoResult != 0) return false;
  if (file.mode != mode::input) {
    IoResult = error::fileNotOpenForInput;
    return false;
  }
  return true;
}

PeekedChar peekChar(TextFile& file) {
  if (file.position >= file.end) {
    refill(file);
    if (file.end == 0) return {endOfData, true};
  }
  return {file.buffer[file.position], false};
}

void takeChar(TextFile& file) { ++file.position; }

bool beginWrite(TextFile& file) {
  if (IoResult != 0) return false;
  if (file.mode != mode::output) {
    IoResult = error::fileNotOpenForOutput;
    return false;
  }
  return true;
}

void putChar(TextFile& file, std::uint8_t byte) {
  file.buffer[file.position++] = byte;
  if (file.position == textBufferSize) writeOut(file);
}

void endStatement(TextFile& file) {
  if (file.kind == FileKind::deviceOutput && IoResult == 0) writeOut(file);
}

void readString(TextFile& file, TextDestination destination) {
  std::uint8_t count = 0;
  if (beginRead(file)) {
    while (count < destination.capacity()) {
      const std::uint8_t byte = peekChar(file).byte;
      if (byte == carriageReturn || byte == endOfData) break;
      takeChar(file);
      destination[++count] = byte;
    }
  }
  destination[0] = count;
}

void skipLine(TextFile& file) {
  if (beginRead(file)) {
    for (;;) {
      const std::uint8_t byte = peekChar(file).byte;
      if (byte == endOfData) break;
      takeChar(file);
      if (byte == carriageReturn) {
        if (peekChar(file).byte == lineFeed) takeChar(file);
        break;
      }
    }
  }
  endStatement(file);
}

// Field widths, one reading for every writer (writeString, writeChar and
// writeInteger here, writeReal in realtext.cpp): the width is the signed
// 16-bit number it is, and everything computed from it is computed
// exactly, never wrapped to 16 bits. A text of length L in a field of width
// W gets W - L blanks in front when W > L and none otherwise, so a width of
// L or less, 0 and every negative width included, writes the text alone;
// writeReal's digits parameter 6 - W is exact in the same way.
void writeString(TextFile& file, TextView text, std::int16_t width) {
  if (!beginWrite(file)) return;
  putBlanks(file, width - text.length());
  for (std::uint8_t i = 0; i < text.length(); ++i) putChar(file, text.characters()[i]);
}

void writeChar(TextFile& file, std::uint8_t character, std::int16_t width) {
  if (!beginWrite(file)) return;
  putBlanks(file, width - 1);
  putChar(file, character);
}

IntegerText formatInteger(std::int32_t value) {
  IntegerText text{};
  // The magnitude as an unsigned number, so that -2147483648 has one too.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char digits[10];
  std::uint8_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text.characters[text.length++] = '-';
  while (count > 0) text.characters[text.length++] = digits[--count];
  return text;
}

void writeInteger(TextFile& file, std::int32_t value, std::int16_t width) {
  const IntegerText text = formatInteger(value);
  if (!beginWrite(file)) return;
  putBlanks(file, width - text.length);
  for (std::uint8_t i = 0; i < text.length; ++i) {
    putChar(file, static_cast<std::uint8_t>(text.characters[i]));
  }
}

void writeLineEnd(TextFile& file) {
  if (beginWrite(file)) {
    putChar(file, carriageReturn);
    putChar(file, lineFeed);
  }
  endStatement(file);
}

}  // namespace rtl
