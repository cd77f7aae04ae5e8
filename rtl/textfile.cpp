// Text files over the platform layer's file services, reached through its
// table of calls. Everything is built on two transfers, refill and writeOut,
// and the byte steps peekChar, takeChar and putChar.
#include "rtl/textfile.h"

#include <algorithm>
#include <cstring>

#include "rtl/platform/host.h"
#include "rtl/rterror.h"

namespace rtl {
namespace {

void storeError(std::uint16_t number) {
  if (number != 0) IoResult = static_cast<std::int16_t>(number);
}

// Input transfer: up to 128 bytes into the buffer; a failure leaves it empty.
void refill(TextFile& file) {
  std::uint16_t count = 0;
  const std::uint16_t failure =
      host::fileServices.readBlock(file.handle, file.buffer, textBufferSize, count);
  file.position = 0;
  file.end = failure == 0 ? count : 0;
  storeError(failure);
}

}  // namespace

void detail::writeOut(TextFile& file) {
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

namespace {

void putBlanks(WriteCursor& output, int count) {
  for (; count > 0; --count) output.put(' ');
}

void putCharacters(WriteCursor& output, const std::uint8_t* characters, std::uint8_t count) {
  for (std::uint8_t i = 0; i < count; ++i) output.put(characters[i]);
}

// Which way openText opens the file.
enum class OpenFor { reading, writing };

void openText(TextFile& file, OpenFor openFor) {
  if (file.mode == mode::input || file.mode == mode::output) {
    closeText(file);
  } else if (file.mode != mode::closed) {
    IoResult = error::fileNotAssigned;
    return;
  }
  file.mode = openFor == OpenFor::reading ? mode::input : mode::output;
  file.position = 0;
  file.end = 0;

  host::Handle handle = openFor == OpenFor::reading ? host::standardInput : host::standardOutput;
  if (file.name[0] != '\0') {
    const std::uint16_t failure = openFor == OpenFor::reading
                                      ? host::fileServices.openExisting(file.name, handle)
                                      : host::fileServices.createFile(file.name, handle);
    if (failure != 0) {
      storeError(failure);
      file.mode = mode::closed;
      return;
    }
  }
  file.handle = handle;
  if (openFor == OpenFor::reading) {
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
  file.position = 0;
  file.end = 0;
  file.kind = FileKind::none;
  const std::size_t kept = std::min<std::size_t>(name.length(), textNameSize - 1);
  std::memcpy(file.name, name.characters(), kept);
  file.name[kept] = '\0';
}

void openRead(TextFile& file) { openText(file, OpenFor::reading); }

void openWrite(TextFile& file) { openText(file, OpenFor::writing); }

void closeText(TextFile& file) {
  if (file.mode == mode::output) {
    detail::writeOut(file);
  } else if (file.mode != mode::input) {
    IoResult = error::fileNotOpen;
    return;
  }
  if (!host::isStandardHandle(file.handle)) storeError(host::fileServices.closeHandle(file.handle));
  file.mode = mode::closed;
}

bool detail::refuseRead() {
  IoResult = error::fileNotOpenForInput;
  return false;
}

bool detail::refuseWrite() {
  IoResult = error::fileNotOpenForOutput;
  return false;
}

PeekedChar detail::peekAfterRefill(TextFile& file) {
  refill(file);
  if (file.end == 0) return {endOfData, true};
  return {file.buffer[0], false};
}

void readString(TextFile& file, TextDestination destination) {
  std::uint8_t count = 0;
  if (beginRead(file)) {
    ReadCursor input(file);
    while (count < destination.capacity()) {
      const std::uint8_t byte = input.peek();
      if (byte == carriageReturn || byte == endOfData) break;
      input.take();
      destination[++count] = byte;
    }
    input.finish();
  }
  destination[0] = count;
}

void detail::skipLine(TextFile& file) {
  if (beginRead(file)) {
    // The common case first: the rest of the line and its whole line end
    // (a 13 and the byte behind it) lie in the buffer, and no 26 before.
    const std::uint8_t* const end = file.buffer + file.end;
    const std::uint8_t* at = file.buffer + file.position;
    while (at != end && *at != carriageReturn && *at != endOfData) ++at;
    if (end - at >= 2 && *at == carriageReturn) {
      at += at[1] == lineFeed ? 2 : 1;
      file.position = static_cast<std::uint16_t>(at - file.buffer);
      endStatement(file);
      return;
    }
    file.position = static_cast<std::uint16_t>(at - file.buffer);
    ReadCursor input(file);
    for (;;) {
      const std::uint8_t byte = input.peek();
      if (byte == endOfData) break;
      input.take();
      if (byte == carriageReturn) {
        if (input.peek() == lineFeed) input.take();
        break;
      }
    }
    input.finish();
  }
  endStatement(file);
}

// Field widths, one reading for every writer (writeString, writeChar and
// writeInteger here, writeReal in realtext.cpp), all of which write their
// field here: the width is the signed 16-bit number it is, and everything
// computed from it is computed exactly, never wrapped to 16 bits. A text of
// length L in a field of width W gets W - L blanks in front when W > L and
// none otherwise, so a width of L or less, 0 and every negative width
// included, writes the text alone; writeReal's digits parameter 6 - W is
// exact in the same way.
void detail::writeField(TextFile& file, const std::uint8_t* characters, std::uint8_t length,
                        std::int16_t width) {
  if (!beginWrite(file)) return;
  WriteCursor output(file);
  putBlanks(output, width - length);
  putCharacters(output, characters, length);
  output.finish();
}

IntegerText formatInteger(std::int32_t value) {
  const std::uint32_t magnitude = detail::magnitudeOf(value);
  IntegerText text;
  text.length =
      static_cast<std::uint8_t>(detail::decimalDigitCount(magnitude) + (value < 0 ? 1 : 0));
  if (value < 0) text.characters[0] = '-';
  detail::putDecimalDigits(magnitude, text.characters + text.length);
  return text;
}

void writeInteger(TextFile& file, std::int32_t value, std::int16_t width) {
  const IntegerText text = formatInteger(value);
  detail::writeField(file, reinterpret_cast<const std::uint8_t*>(text.characters), text.length,
                     width);
}

}  // namespace rtl
