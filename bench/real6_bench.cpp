// The six-byte real operations beside the compiler's software 128-bit
// float, on the same values in the same run, and the decimal reader beside
// that float's string conversion on the same 12-digit tokens. Prints the
// time of each of ours against its reference and ends with status 1 when
// one of ours is not the faster.
#include <benchmark/benchmark.h>
#include <quadmath.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "memory_host.h"
#include "rtl/real6.h"
#include "rtl/realtext.h"
#include "rtl/rterror.h"
#include "rtl/shorttext.h"
#include "rtl/textfile.h"

namespace {

__extension__ typedef __float128 Quad;

constexpr std::size_t operandCount = 1024;  // a power of two

// Non-zero operands with exponent bytes 100 to 160, so that no result
// leaves the range: every operation takes its common path.
struct Operands {
  std::array<rtl::Real6, operandCount> x;
  std::array<rtl::Real6, operandCount> y;
  std::array<Quad, operandCount> quadX;
  std::array<Quad, operandCount> quadY;
};

// Decimal tokens of twelve digits, with a point at any of the thirteen
// places or none and either sign, each ended by a zero byte for the
// reference's conversion.
constexpr std::size_t tokenSize = 16;
struct Tokens {
  std::array<std::array<char, tokenSize>, operandCount> text;
  std::array<std::size_t, operandCount> length;
};

// The exact value of a real as a 128-bit float (for the set-up only).
Quad quadOf(const rtl::Real6& x) {
  std::uint64_t fraction = 0;
  for (std::size_t i = 5; i >= 1; --i) fraction = fraction << 8 | x.bytes[i];
  const bool negative = (fraction >> 39) != 0;
  Quad value =
      static_cast<Quad>((fraction & ((std::uint64_t{1} << 39) - 1)) | std::uint64_t{1} << 39);
  for (int power = x.bytes[0] - 168; power > 0; --power) value *= 2;
  for (int power = x.bytes[0] - 168; power < 0; ++power) value /= 2;
  return negative ? -value : value;
}

const Operands& operands() {
  static const Operands made = [] {
    Operands o{};
    std::mt19937_64 random(0xBE7C4);
    const auto draw = [&random] {
      const std::uint64_t bits = random();
      rtl::Real6 x;
      x.bytes[0] = static_cast<std::uint8_t>(100 + bits % 61);
      for (std::size_t i = 1; i < 6; ++i) x.bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
      return x;
    };
    for (std::size_t i = 0; i < operandCount; ++i) {
      o.x[i] = draw();
      o.y[i] = draw();
      o.quadX[i] = quadOf(o.x[i]);
      o.quadY[i] = quadOf(o.y[i]);
    }
    return o;
  }();
  return made;
}

const Tokens& tokens() {
  static const Tokens made = [] {
    Tokens t{};
    std::mt19937_64 random(0x12D1C);
    for (std::size_t i = 0; i < operandCount; ++i) {
      std::string token = random() % 2 == 0 ? "" : "-";
      const std::uint64_t point = random() % 14;  // 13: no point
      for (std::uint64_t place = 0; place < 12; ++place) {
        if (place == point) token += '.';
        token += static_cast<char>('0' + random() % 10);
      }
      if (point == 12) token += '.';
      std::copy(token.begin(), token.end(), t.text[i].begin());
      t.length[i] = token.size();
    }
    return t;
  }();
  return made;
}

// One operation over the operand pairs, one pair each iteration.
template <typename Value, typename Operation>
void overPairs(benchmark::State& state, const std::array<Value, operandCount>& x,
               const std::array<Value, operandCount>& y, Operation operation) {
  std::size_t i = 0;
  for (auto _ : state) {
    auto result = operation(x[i], y[i]);
    benchmark::DoNotOptimize(result);
    i = (i + 1) & (operandCount - 1);
  }
}

template <typename Operation>
void binaryReal(benchmark::State& state, Operation operation) {
  overPairs(state, operands().x, operands().y, operation);
}

template <typename Operation>
void binaryQuad(benchmark::State& state, Operation operation) {
  overPairs(state, operands().quadX, operands().quadY, operation);
}

void oursAdd(benchmark::State& s) { binaryReal(s, rtl::addReal); }
void oursSubtract(benchmark::State& s) { binaryReal(s, rtl::subtractReal); }
void oursMultiply(benchmark::State& s) { binaryReal(s, rtl::multiplyReal); }
void oursDivide(benchmark::State& s) { binaryReal(s, rtl::divideReal); }
void oursCompare(benchmark::State& s) { binaryReal(s, rtl::compareReal); }
void oursMultiplyByTen(benchmark::State& s) {
  binaryReal(s, [](const rtl::Real6& x, const rtl::Real6&) { return rtl::multiplyByTen(x); });
}

void quadAdd(benchmark::State& s) {
  binaryQuad(s, [](Quad x, Quad y) { return x + y; });
}
void quadSubtract(benchmark::State& s) {
  binaryQuad(s, [](Quad x, Quad y) { return x - y; });
}
void quadMultiply(benchmark::State& s) {
  binaryQuad(s, [](Quad x, Quad y) { return x * y; });
}
void quadDivide(benchmark::State& s) {
  binaryQuad(s, [](Quad x, Quad y) { return x / y; });
}
void quadCompare(benchmark::State& s) {
  binaryQuad(s, [](Quad x, Quad y) { return x < y ? -1 : x > y ? 1 : 0; });
}
void quadMultiplyByTen(benchmark::State& s) {
  binaryQuad(s, [](Quad x, Quad) { return (x < 0 ? -x : x) * 10; });
}

// One token each iteration.
template <typename Conversion>
void overTokens(benchmark::State& state, Conversion conversion) {
  const Tokens& t = tokens();
  std::size_t i = 0;
  for (auto _ : state) {
    auto result = conversion(t.text[i].data(), t.length[i]);
    benchmark::DoNotOptimize(result);
    i = (i + 1) & (operandCount - 1);
  }
}

void oursRead(benchmark::State& s) {
  overTokens(s, [](const char* text, std::size_t length) {
    return rtl::parseReal(reinterpret_cast<const std::uint8_t*>(text), length);
  });
}
void quadRead(benchmark::State& s) {
  overTokens(s, [](const char* text, std::size_t) { return strtoflt128(text, nullptr); });
}

// The same tokens as one text, each followed by a blank, read in a circle
// through the host-call table: readReal takes them from a text file that
// the memory host serves endlessly, the reference converts them one after
// the other in place.
const std::string& tokenText() {
  static const std::string made = [] {
    std::string text;
    for (std::size_t i = 0; i < operandCount; ++i) {
      text.append(tokens().text[i].data(), tokens().length[i]);
      text += ' ';
    }
    return text;
  }();
  return made;
}

void oursReadFile(benchmark::State& state) {
  rtl::memory::MemoryHost host;
  rtl::memory::MemoryFile& tokenFile = host.file("tokens.txt");
  tokenFile.bytes = tokenText();
  tokenFile.endless = true;
  rtl::TextFile file{};
  rtl::bindText(file, rtl::literalText("tokens.txt"));
  rtl::openRead(file);
  for (auto _ : state) {
    rtl::Real6 value = rtl::readReal(file);
    benchmark::DoNotOptimize(value);
  }
  if (rtl::IoResult != 0) state.SkipWithError("a token did not read");
  rtl::closeText(file);
}

void quadReadFile(benchmark::State& state) {
  const std::string& text = tokenText();
  const char* at = text.c_str();
  for (auto _ : state) {
    char* end = nullptr;
    Quad value = strtoflt128(at, &end);
    if (end == at) value = strtoflt128(at = text.c_str(), &end);
    benchmark::DoNotOptimize(value);
    at = end;
  }
}

struct Pairing {
  const char* operation;
  void (*ours)(benchmark::State&);
  void (*reference)(benchmark::State&);
};

constexpr Pairing pairings[] = {
    {"add", oursAdd, quadAdd},
    {"subtract", oursSubtract, quadSubtract},
    {"multiply", oursMultiply, quadMultiply},
    {"divide", oursDivide, quadDivide},
    {"compare", oursCompare, quadCompare},
    {"multiplyByTen", oursMultiplyByTen, quadMultiplyByTen},
    {"read12Digits", oursRead, quadRead},
    {"readFile12Digits", oursReadFile, quadReadFile},
};

// The console report as usual, with the time of every run kept by name:
// the least of its repetitions (--benchmark_repetitions), the one least
// disturbed by whatever else the machine does.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const auto kept = times_.emplace(run.benchmark_name(), run.GetAdjustedRealTime()).first;
        kept->second = std::min(kept->second, run.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double time(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Pairing& pairing : pairings) {
    benchmark::RegisterBenchmark((std::string(pairing.operation) + "/real6").c_str(), pairing.ours);
    benchmark::RegisterBenchmark((std::string(pairing.operation) + "/float128").c_str(),
                                 pairing.reference);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // The summary as a table, in nanoseconds, which bench/doc-table can write
  // into the benchmark report.
  std::printf("\n| operation | real6 | float128 | ratio |\n|---|---:|---:|---:|\n");
  bool allFaster = true;
  for (const Pairing& pairing : pairings) {
    const double ours = reporter.time(std::string(pairing.operation) + "/real6");
    const double reference = reporter.time(std::string(pairing.operation) + "/float128");
    if (ours == 0 || reference == 0) continue;  // filtered out
    const double ratio = ours / reference;
    std::printf("| %s | %.2f | %.2f | %.3f%s |\n", pairing.operation, ours, reference, ratio,
                ratio < 1 ? "" : " (not faster)");
    allFaster = allFaster && ratio < 1;
  }
  // Subtraction beside addition in the same run: the two should cost the same.
  const double add = reporter.time("add/real6");
  const double subtract = reporter.time("subtract/real6");
  if (add != 0 && subtract != 0) {
    std::printf("| subtract against add | %.2f | %.2f | %.3f |\n", subtract, add, subtract / add);
  }
  return allFaster ? 0 : 1;
}
