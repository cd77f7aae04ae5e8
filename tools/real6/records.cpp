// Decoding and encoding files of six-byte records.
#include "records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "descriptors.h"
#include "file_writer.h"
#include "lines.h"
#include "operands.h"
#include "rtl/realtext.h"
#include "words.h"

namespace real6tool {
namespace {

using rtl::Real6;

// How a file named for reading is opened: its bytes as they are, and not
// handed on to another program.
#if defined(_WIN32)
constexpr int readingFlags = O_RDONLY | O_BINARY | O_NOINHERIT;
#else
constexpr int readingFlags = O_RDONLY | O_CLOEXEC;
#endif

constexpr std::size_t recordSize = sizeof(Real6::bytes);

// A file name as a C string.
class Path {
 public:
  explicit Path(std::string_view name)
      : fits_(name.size() < PATH_MAX && name.find('\0') == std::string_view::npos) {
    if (!fits_) return;
    name.copy(text_, name.size());
    text_[name.size()] = '\0';
  }
  bool fits() const { return fits_; }
  const char* c_str() const { return text_; }

 private:
  bool fits_;
  char text_[PATH_MAX];
};

// A descriptor, closed at the end of the scope (standard input is only
// borrowed, never closed).
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ > STDIN_FILENO) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return descriptor_; }
  bool valid() const { return descriptor_ >= 0; }
  // Closes now; false when the close reports a failure (a write not done).
  bool close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return ::close(descriptor) == 0;
  }

 private:
  int descriptor_;
};

// "cannot open 'name': No such file or directory".
bool hostFailure(Reply& reply, std::string_view what, std::string_view name, int error) {
  Output& out = reply.message();
  out.append("cannot ");
  out.append(what);
  out.put(' ');
  out.quoted(name);
  out.append(": ");
  out.append(std::strerror(error));
  return false;
}

bool notAFileName(Reply& reply, std::string_view name) {
  Output& out = reply.message();
  out.quoted(name);
  out.append(" cannot be a file name (too long, or a byte 0 in it)");
  return false;
}

bool cutShort(Reply& reply, std::string_view name, std::uint64_t size) {
  Output& out = reply.message();
  out.quoted(name);
  out.append(" holds ");
  out.decimal(static_cast<std::int64_t>(size));
  out.append(" bytes, not a whole number of 6-byte records: record ");
  out.decimal(static_cast<std::int64_t>(size / recordSize + 1));
  out.append(" has only ");
  out.decimal(static_cast<std::int64_t>(size % recordSize));
  out.append(size % recordSize == 1 ? " byte" : " bytes");
  return false;
}

// "cannot write 'name': No space left on device", from the file writer.
bool writeFailure(Reply& reply, std::string_view name, const toolfiles::Failure& failure) {
  Output& out = reply.message();
  out.append("cannot ");
  out.append(failure.step);
  out.put(' ');
  out.quoted(name);
  out.append(": ");
  out.append(failure.reason);
  return false;
}

// The file an operand names for reading: "-" is standard input, except on
// standard input itself, where the expressions come from.
int openForReading(Reply& reply, std::string_view name, const Path& path) {
  if (name != "-") return ::open(path.c_str(), readingFlags);
  if (&reply.messages == &reply.results) {
    errno = EBUSY;
    return -1;
  }
  return STDIN_FILENO;
}

// A read failure of the file named "-" on standard input: the reason.
bool openFailure(Reply& reply, std::string_view name, int error) {
  if (name == "-" && error == EBUSY) {
    Output& out = reply.message();
    out.append("'-' (standard input) holds the expressions; name a file");
    return false;
  }
  return hostFailure(reply, "open", name, error);
}

void decodeRecord(const std::uint8_t* bytes, Output& out) {
  Real6 x;
  std::memcpy(x.bytes.data(), bytes, recordSize);
  out.hex(x);
  out.put(' ');
  // writeReal with width 17 and decimals < 0 writes exactly this text.
  const rtl::RealText text = rtl::formatReal(x, -11);
  out.append(std::string_view(reinterpret_cast<const char*>(text.characters()), text.length()));
  out.put('\n');
}

}  // namespace

bool decodeRecords(std::span<const Operand> operands, Reply& reply) {
  const std::string_view name = operands[0].text;
  const Path path(name);
  if (!path.fits()) return notAFileName(reply, name);
  Descriptor file(openForReading(reply, name, path));
  if (!file.valid()) return openFailure(reply, name, errno);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return hostFailure(reply, "read", name, errno);
  if (S_ISDIR(status.st_mode)) return hostFailure(reply, "read", name, EISDIR);
  if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) % recordSize != 0) {
    return cutShort(reply, name, static_cast<std::uint64_t>(status.st_size));
  }
  // Whole records from each block; a piece of a record waits at the front
  // for the rest (only a pipe or a file that grows can end in one).
  std::uint8_t block[recordSize * 4096];
  std::size_t held = 0;
  std::uint64_t total = 0;
  for (;;) {
    const long count = readSome(file.get(), block + held, sizeof block - held);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return hostFailure(reply, "read", name, errno);
    if (count == 0) break;
    total += static_cast<std::uint64_t>(count);
    held += static_cast<std::size_t>(count);
    const std::size_t whole = held - held % recordSize;
    for (std::size_t at = 0; at < whole; at += recordSize) decodeRecord(block + at, reply.results);
    std::memmove(block, block + whole, held - whole);
    held -= whole;
  }
  if (held != 0) return cutShort(reply, name, total);
  return true;
}

bool encodeRecords(std::span<const Operand> operands, Reply& reply) {
  const std::string_view textName = operands[0].text;
  const std::string_view binaryName = operands[1].text;
  const Path textPath(textName);
  const Path binaryPath(binaryName);
  if (!textPath.fits()) return notAFileName(reply, textName);
  if (!binaryPath.fits()) return notAFileName(reply, binaryName);
  Descriptor text(openForReading(reply, textName, textPath));
  if (!text.valid()) return openFailure(reply, textName, errno);

  // The records go to BINARY only once every line is read and written:
  // until commit, any failure leaves BINARY as it was.
  toolfiles::FileWriter binary(".real6-");
  toolfiles::Failure failure;
  if (!binary.open(binaryPath.c_str(), failure)) return writeFailure(reply, binaryName, failure);

  LineReader lines(text.get());
  std::uint8_t block[recordSize * 4096];
  std::size_t held = 0;
  std::uint64_t records = 0;
  Words words;
  for (std::string_view line; lines.next(line);) {
    words.clear();
    if (!lines.cut()) words.split(line);
    Real6 x;
    if (lines.cut() || words.count() != 1 || !realOperand(words[0], x)) {
      Output& out = reply.message();
      out.quoted(textName);
      out.append(" line ");
      out.decimal(static_cast<std::int64_t>(lines.number()));
      if (lines.cut()) {
        out.append(": longer than ");
        out.decimal(static_cast<std::int64_t>(LineReader::longestLine));
        out.append(" bytes");
      } else if (words.count() == 0) {
        out.append(": no real");
      } else if (words.count() > 1) {
        out.append(": one real a line, not ");
        out.decimal(static_cast<std::int64_t>(words.count()));
        out.append(" words");
      } else {
        out.append(": ");
        out.quoted(words[0]);
        out.append(notAReal);
      }
      return false;
    }
    std::memcpy(block + held, x.bytes.data(), recordSize);
    held += recordSize;
    ++records;
    if (held == sizeof block) {
      if (!binary.write(block, held, failure)) return writeFailure(reply, binaryName, failure);
      held = 0;
    }
  }
  if (lines.failed()) return hostFailure(reply, "read", textName, errno);
  if (!binary.write(block, held, failure) || !binary.commit(failure)) {
    return writeFailure(reply, binaryName, failure);
  }
  reply.results.decimal(static_cast<std::int64_t>(records));
  reply.results.append(records == 1 ? " record\n" : " records\n");
  return true;
}

}  // namespace real6tool
