#include "program_model.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "rtl/real6.h"
#include "rtl/realtext.h"

namespace testing_support::model {
namespace {

// ---------------------------------------------------------------------------
// Lines and tokens: the input as every reader sees it.
// ---------------------------------------------------------------------------

constexpr int endOfData = 26;
constexpr int carriageReturn = 13;
constexpr int lineFeed = 10;

// The bytes before the first 26 are the data; past them, and past the end
// of the file, every look at the next byte shows a 26.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : data_(bytes.substr(0, bytes.find('\x1a'))) {}

  int next() const {
    return at_ < data_.size() ? static_cast<unsigned char>(data_[at_]) : endOfData;
  }
  void take() { ++at_; }

  // The rest of the line, at most `capacity` bytes; the line end stays.
  std::string line(std::size_t capacity) {
    std::string text;
    while (text.size() < capacity && next() != carriageReturn && next() != endOfData) {
      text.push_back(static_cast<char>(next()));
      take();
    }
    return text;
  }

  // Everything up to and including the next 13 and a 10 right behind it.
  void skipLine() {
    while (next() != endOfData) {
      const int taken = next();
      take();
      if (taken == carriageReturn) {
        if (next() == lineFeed) take();
        return;
      }
    }
  }

  // One number token: bytes 0 to 32 skipped before it, then every byte
  // above 32, of which only the first `limit` are kept.
  std::string token(std::size_t limit) {
    while (next() != endOfData && next() <= 32) take();
    std::string text;
    while (next() > 32) {
      if (text.size() < limit) text.push_back(static_cast<char>(next()));
      take();
    }
    return text;
  }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
};

Outcome failure(int number, Site site, std::optional<std::string> output = std::nullopt) {
  return {number, site, std::move(output)};
}

Outcome success(std::string output) { return {0, Site::none, std::move(output)}; }

std::string decimal(long value) { return std::to_string(value); }

// ---------------------------------------------------------------------------
// The letter pairs.
// ---------------------------------------------------------------------------

int greedyPairs(std::string_view line) {
  int count = 0;
  std::size_t at = 0;  // 0-based here
  while (at + 1 < line.size()) {
    if (line[at + 1] != line[at]) {
      ++count;
      at += 2;
    } else {
      ++at;
    }
  }
  return count;
}

int ringPairs(std::string line) {
  if (line.empty() || line.front() == line.back()) return greedyPairs(line);
  std::size_t cut = line.find("PP");
  if (cut == std::string::npos) cut = line.find("TT");
  // Unlike ends make at least two characters, so the half is never 0.
  if (cut == std::string::npos) return static_cast<int>(line.size() / 2);
  // Begin right after the first character of the like pair.
  std::rotate(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(cut + 1), line.end());
  return greedyPairs(line);
}

Outcome pairProgram(std::optional<std::string_view> input, bool ring) {
  if (!input) return failure(2, Site::openInput);
  Reader reader(*input);
  std::string line = reader.line(255);
  reader.skipLine();
  const int count = ring ? ringPairs(std::move(line)) : greedyPairs(line);
  return success(decimal(count) + "\r\n");
}

// ---------------------------------------------------------------------------
// The interval peaks.
// ---------------------------------------------------------------------------

// A read of one integer: its value, or a malformed token.
struct IntegerRead {
  std::int32_t value = 0;
  bool malformed = false;
};

IntegerRead readInteger(Reader& reader) {
  const std::string token = reader.token(32);
  if (token.empty()) return {};
  const auto value = integerOfToken(token);
  if (!value) return {0, true};
  return {*value, false};
}

std::int16_t low16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

constexpr int largestCount = 10000;
constexpr std::int16_t endMarker = 32767;
// What the listing shows as the start of a period that begins before any
// start was taken (an interval that ends before it starts).
constexpr std::int16_t noStartTaken = -32768;
constexpr int peakcountSortLimit = 1132;
constexpr int peakspanSortLimit = 1095;

// The sort of entries 1 to count of a 1-based array, with the steps of the
// range sort (middle pivot, two scans, exchange, recursion on both sides);
// gives the deepest level entered. Recursion is kept on a list of pending
// ranges, so that the model's own stack is no limit.
int sortTimes(std::vector<std::int16_t>& a, int count) {
  struct Range {
    int lo, hi, level;
  };
  int deepest = 0;
  std::vector<Range> pending;
  if (count >= 2) pending.push_back({1, count, 1});
  while (!pending.empty()) {
    const Range r = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, r.level);
    const std::int16_t pivot = a[static_cast<std::size_t>((r.lo + r.hi) / 2)];
    int i = r.lo;
    int j = r.hi;
    do {
      while (a[static_cast<std::size_t>(i)] < pivot) ++i;
      while (pivot < a[static_cast<std::size_t>(j)]) --j;
      if (i <= j) {
        std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    // The two ranges are disjoint: the order in which they are sorted
    // changes neither the result nor the level of any call.
    if (i < r.hi) pending.push_back({i, r.hi, r.level + 1});
    if (r.lo < j) pending.push_back({r.lo, j, r.level + 1});
  }
  return deepest;
}

Outcome peakProgram(std::optional<std::string_view> input, bool listsPeriods) {
  if (!input) return failure(2, Site::openInput);
  Reader reader(*input);
  const IntegerRead countRead = readInteger(reader);
  if (countRead.malformed) return failure(106, Site::readCount);
  reader.skipLine();
  const int count = low16(countRead.value);
  if (count < 0 || count > largestCount) return failure(201, Site::countRange);

  // Entry 0 of the starts is what a period shows that begins before any
  // start; entry count + 1 takes the marker.
  std::vector<std::int16_t> starts(static_cast<std::size_t>(count) + 2, 0);
  std::vector<std::int16_t> ends(static_cast<std::size_t>(count) + 2, 0);
  starts[0] = noStartTaken;
  for (int k = 1; k <= count; ++k) {
    const IntegerRead start = readInteger(reader);
    if (start.malformed) return failure(106, Site::readInterval);
    const IntegerRead end = readInteger(reader);
    if (end.malformed) return failure(106, Site::readInterval);
    reader.skipLine();
    starts[static_cast<std::size_t>(k)] = low16(start.value);
    ends[static_cast<std::size_t>(k)] = low16(end.value);
  }

  const int limit = listsPeriods ? peakspanSortLimit : peakcountSortLimit;
  if (sortTimes(starts, count) > limit) return failure(202, Site::sortLevel);
  if (sortTimes(ends, count) > limit) return failure(202, Site::sortLevel);
  const int n = count + 1;
  starts[static_cast<std::size_t>(n)] = endMarker;
  ends[static_cast<std::size_t>(n)] = endMarker;
  const auto s = [&](int k) { return starts[static_cast<std::size_t>(k)]; };
  const auto e = [&](int k) { return ends[static_cast<std::size_t>(k)]; };

  // One sweep; `atPeakCheck` runs after the starts of each step are taken.
  const auto sweep = [&](auto atPeakCheck) {
    int open = 0;
    int i = 1;
    int j = 1;
    while (i < n && j < n) {
      while (i < n && s(i) <= e(j)) {
        ++open;
        ++i;
      }
      atPeakCheck(open, i, j);
      while (j < n && e(j) < s(i)) {
        --open;
        ++j;
      }
    }
  };
  int peak = 0;
  sweep([&](int open, int, int) { peak = std::max(peak, open); });
  std::string output = decimal(peak) + "\r\n";
  if (listsPeriods) {
    sweep([&](int open, int i, int j) {
      if (open == peak) output += fourDigitTime(s(i - 1)) + " " + fourDigitTime(e(j)) + "\r\n";
    });
  }
  return success(std::move(output));
}

// ---------------------------------------------------------------------------
// The rectangles.
// ---------------------------------------------------------------------------

using rtl::Ordering;
using rtl::Real6;

bool greater(const Real6& x, const Real6& y) { return rtl::compareReal(x, y) == Ordering::greater; }
bool less(const Real6& x, const Real6& y) { return rtl::compareReal(x, y) == Ordering::less; }
bool atLeast(const Real6& x, const Real6& y) { return !less(x, y); }
bool atMost(const Real6& x, const Real6& y) { return !greater(x, y); }

struct Rect {
  Real6 x1, y1, x2, y2;
};

// Four reals of one statement, or nothing when one is malformed.
std::optional<Rect> readRect(Reader& reader) {
  std::array<Real6, 4> values{};
  for (Real6& value : values) {
    const std::string token = reader.token(64);
    if (token.empty()) continue;  // zero, and no error
    const auto parsed =
        rtl::parseReal(reinterpret_cast<const std::uint8_t*>(token.data()), token.size());
    if (parsed.failed || parsed.charactersLeft != 0) return std::nullopt;
    value = parsed.value;
  }
  reader.skipLine();
  Rect r{values[0], values[1], values[2], values[3]};
  if (greater(r.x1, r.x2)) std::swap(r.x1, r.x2);
  if (greater(r.y1, r.y2)) std::swap(r.y1, r.y2);
  return r;
}

// "ÜKS TEISE SEES", "ÜHISOSATA" and "LÕIKUVAD", bytes of code page 850.
const std::string oneInsideTheOther =
    "\x9A"
    "KS TEISE SEES";
const std::string noCommonPoint =
    "\x9A"
    "HISOSATA";
const std::string overlapping =
    "L\xE5"
    "IKUVAD";

std::string relation(const Rect& a, const Rect& b) {
  const bool xApart = greater(a.x1, b.x2) || less(a.x2, b.x1);
  const bool yApart = greater(a.y1, b.y2) || less(a.y2, b.y1);
  const bool xAinB = atLeast(a.x1, b.x1) && atMost(a.x2, b.x2);
  const bool xBinA = atLeast(b.x1, a.x1) && atMost(b.x2, a.x2);
  const bool yAinB = atLeast(a.y1, b.y1) && atMost(a.y2, b.y2);
  const bool yBinA = atLeast(b.y1, a.y1) && atMost(b.y2, a.y2);
  if ((xAinB && yAinB) || (xBinA && yBinA)) return oneInsideTheOther;
  if (xApart || yApart) return noCommonPoint;
  return overlapping;
}

std::string realText(const Real6& x);

Outcome commonArea(const Rect& a, const Rect& b) {
  const Real6 left = greater(a.x1, b.x1) ? a.x1 : b.x1;
  const Real6 right = greater(a.x2, b.x2) ? b.x2 : a.x2;
  const Real6 bottom = greater(a.y1, b.y1) ? a.y1 : b.y1;
  const Real6 top = greater(a.y2, b.y2) ? b.y2 : a.y2;
  if (greater(left, right) || greater(bottom, top)) return success("0.00\r\n");
  // Each overflow halts after "output.txt" is created, before any write.
  const auto height = rtl::subtractReal(top, bottom);
  if (height.failure != rtl::RealFailure::none) return failure(205, Site::subtractHeight, "");
  const auto width = rtl::subtractReal(right, left);
  if (width.failure != rtl::RealFailure::none) return failure(205, Site::subtractWidth, "");
  const auto area = rtl::multiplyReal(width.value, height.value);
  if (area.failure != rtl::RealFailure::none) return failure(205, Site::multiplyArea, "");
  return success(realText(area.value) + "\r\n");
}

Outcome rectProgram(std::optional<std::string_view> input, bool area) {
  if (!input) return failure(2, Site::openInput);
  Reader reader(*input);
  const auto a = readRect(reader);
  if (!a) return failure(106, Site::readRectangle);
  const auto b = readRect(reader);
  if (!b) return failure(106, Site::readRectangle);
  if (area) return commonArea(*a, *b);
  return success(relation(*a, *b) + "\r\n");
}

// The text of a real with two decimals: twelve digits of the value scaled
// into [1, 10), rounded half away from zero at the second decimal, at most
// eleven of them significant.
std::string realText(const Real6& x) {
  constexpr int decimals = 2;
  std::array<int, 12> digits{};
  int k = 0;
  if (!x.isZero()) {
    const Real6 magnitude = x.magnitude();
    const int b = magnitude.exponent() - 128;
    const int numerator = 77 * b + 5;
    k = numerator >= 0 ? numerator / 256 : -((-numerator + 255) / 256);
    if (k == -39) k = -38;
    auto scaled = rtl::scaleByPowerOfTen(magnitude, static_cast<std::int16_t>(-k));
    if (scaled.failure != rtl::RealFailure::none) return "(scaling failed)";
    Real6 y = scaled.value;
    if (y.exponent() < 129) {
      scaled = rtl::multiplyByTen(y);
      if (scaled.failure != rtl::RealFailure::none) return "(multiplying failed)";
      y = scaled.value;
      --k;
    }
    if (y.exponent() < 129 || y.exponent() > 132) return "(not scaled into [1, 10))";
    std::uint64_t significand = std::uint64_t{1} << 39;
    significand |= std::uint64_t{static_cast<std::uint8_t>(y.bytes[5] & 0x7F)} << 32;
    for (int byte = 4; byte >= 1; --byte) {
      significand |= std::uint64_t{y.bytes[static_cast<std::size_t>(byte)]} << (8 * (byte - 1));
    }
    // 4 integer bits and 44 fraction bits.
    std::uint64_t fixed = significand << (y.exponent() - 124);
    constexpr std::uint64_t fraction = (std::uint64_t{1} << 44) - 1;
    for (int& digit : digits) {
      digit = static_cast<int>(fixed >> 44);
      fixed = (fixed & fraction) * 10;
    }
  }

  // The digits kept, rounded on the first one dropped.
  std::vector<int> kept;
  int n = decimals + k + 1;
  if (n >= 0) {
    n = std::min(n, 11);
    kept.assign(digits.begin(), digits.begin() + n);
    if (digits[static_cast<std::size_t>(n)] >= 5) {
      int place = n - 1;
      while (place >= 0 && kept[static_cast<std::size_t>(place)] == 9) {
        kept[static_cast<std::size_t>(place)] = 0;
        --place;
      }
      if (place >= 0) {
        ++kept[static_cast<std::size_t>(place)];
      } else {
        kept.assign(1, 1);
        ++k;
      }
    }
  }
  std::size_t taken = 0;
  const auto nextDigit = [&] {
    const int digit = taken < kept.size() ? kept[taken] : 0;
    ++taken;
    return static_cast<char>('0' + digit);
  };

  std::string text;
  if (x.isNegative()) text += '-';
  if (k < 0) {
    text += '0';
  } else {
    for (int place = 0; place <= k; ++place) text += nextDigit();
  }
  text += '.';
  const int zeros = k < -1 ? std::min(-k - 1, decimals) : 0;
  text.append(static_cast<std::size_t>(zeros), '0');
  for (int place = zeros; place < decimals; ++place) text += nextDigit();
  return text;
}

}  // namespace

const char* siteName(Site site) {
  switch (site) {
    case Site::none: return "none";
    case Site::openInput: return "openInput";
    case Site::readLine: return "readLine";
    case Site::readCount: return "readCount";
    case Site::readInterval: return "readInterval";
    case Site::readRectangle: return "readRectangle";
    case Site::countRange: return "countRange";
    case Site::sortLevel: return "sortLevel";
    case Site::subtractHeight: return "subtractHeight";
    case Site::subtractWidth: return "subtractWidth";
    case Site::multiplyArea: return "multiplyArea";
  }
  return "?";
}

std::optional<std::int32_t> integerOfToken(std::string_view token) {
  std::size_t at = 0;
  bool minus = false;
  if (token.empty()) return std::nullopt;
  if (token[0] == '+' || token[0] == '-') {
    minus = token[0] == '-';
    ++at;
    if (at == token.size()) return std::nullopt;
  }
  std::uint64_t value = 0;
  if (token[at] == '$') {
    ++at;
    if (at == token.size()) return std::nullopt;
    for (; at < token.size(); ++at) {
      const char c = token[at];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        break;
      }
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
  } else {
    for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at) {
      value = value * 10 + static_cast<std::uint64_t>(token[at] - '0');
      if (value > 2147483647u) return std::nullopt;
    }
  }
  if (at != token.size()) return std::nullopt;  // characters left
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (minus) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

int rangeSortDepth(const std::int16_t* values, int count) {
  std::vector<std::int16_t> a(static_cast<std::size_t>(count) + 1, 0);
  std::copy(values, values + count, a.begin() + 1);
  return sortTimes(a, count);
}

std::string fourDigitTime(std::int16_t value) {
  std::string text = decimal(value);
  if (text.size() >= 4) return text;
  return std::string(4 - text.size(), '0') + text;
}

std::string areaText(const std::uint8_t (&bytes)[6]) {
  Real6 x;
  std::copy(std::begin(bytes), std::end(bytes), x.bytes.begin());
  return realText(x);
}

Outcome runModel(std::string_view program, std::optional<std::string_view> input) {
  if (program == "pairline") return pairProgram(input, false);
  if (program == "pairring") return pairProgram(input, true);
  if (program == "peakcount") return peakProgram(input, false);
  if (program == "peakspan") return peakProgram(input, true);
  if (program == "rectrel") return rectProgram(input, false);
  if (program == "rectarea") return rectProgram(input, true);
  return failure(-1, Site::none);
}

}  // namespace testing_support::model
