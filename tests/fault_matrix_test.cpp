// Every host call on the program's own files, failed in every way that fits
// it, one call at a time: the probe makes call N fail with an error number,
// move fewer bytes, fail once with EINTR, or take the break key. The outcome
// of each run follows from the rules and from the run without a fault:
//   - an error of a host call ends the run at the check after the
//     statement that made the call, with the call's number;
//   - a disk that takes fewer bytes than written is 101, at the same check;
//   - a read that moves fewer bytes, and a call interrupted without a
//     break, change nothing;
//   - the break ends the run with 255 and no report;
// and "output.txt" keeps exactly the bytes written out before the fault:
// untouched before its creation, else whole 128-byte blocks and what a
// short write took. Nothing appears on standard error, no run dies by a
// signal or hangs, and "input.txt" stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "source_sites.h"
#include "statement_sites.h"

namespace {

using testing_support::HostCall;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::Sandbox;

// ---------------------------------------------------------------------------
// Check sites: the checkIo calls of each program, in the order the program
// makes them, each the Nth checkIo call of its source file.
// ---------------------------------------------------------------------------

using CheckSite = testing_support::SourceSite;
using testing_support::lineOf;
using testing_support::reportAt;
using ProgramModel = testing_support::StatementSites;

// ---------------------------------------------------------------------------
// Inputs.
// ---------------------------------------------------------------------------

std::string longPairLine() {
  std::string line;
  for (int k = 0; k < 300; ++k) line += k % 3 == 0 ? 'P' : 'T';
  return line + "\r\nmore\r\n";
}

// Disjoint intervals: each is a period of the peak 1, so that peakspan
// writes one line for each of them.
std::string disjointIntervals(int count, const std::string& tail = "") {
  std::string text = std::to_string(count + (tail.empty() ? 0 : 1)) + "\r\n";
  for (int k = 1; k <= count; ++k) {
    text += std::to_string(10 * k) + " " + std::to_string(10 * k + 5) + "\r\n";
  }
  return text + tail;
}

std::string paddedRects() {
  return "0 0 4 4" + std::string(200, ' ') + "first\r\n2 2 6 6" + std::string(200, '\t') +
         "second\r\n";
}

struct MatrixCase {
  const char* name;
  ProgramModel program;
  std::string input;
};

void PrintTo(const MatrixCase& c, std::ostream* out) { *out << c.program.name << " " << c.name; }

std::vector<MatrixCase> matrixCases() {
  std::vector<MatrixCase> cases;
  const auto sites = [](const char* program) { return *testing_support::statementsOf(program); };
  for (const ProgramModel& program : {sites("pairline"), sites("pairring")}) {
    cases.push_back({"SeveralBlocks", program, longPairLine()});
    cases.push_back({"OneLine", program, "PT\r\n"});
    cases.push_back({"Empty", program, ""});
  }
  for (const ProgramModel& program : {sites("peakcount"), sites("peakspan")}) {
    cases.push_back({"SeveralBlocks", program, disjointIntervals(60)});
    cases.push_back({"MalformedTime106", program, disjointIntervals(30, "930 10x0\r\n")});
    cases.push_back({"CountAboveTheLimit201", program, "10001\r\n900 1000\r\n"});
  }
  for (const ProgramModel& program : {sites("rectrel"), sites("rectarea")}) {
    cases.push_back({"SeveralBlocks", program, paddedRects()});
    cases.push_back({"Overlap", program, "0 0 4 4\r\n2 2 6 6\r\n"});
    cases.push_back({"Malformed106", program, "0 0 1 1\r\n0 0 2 2x\r\n"});
    cases.push_back({"AreaOverflow205", program, "0 0 1e20 1e20\r\n0 0 1e20 1e20\r\n"});
  }
  return cases;
}

// ---------------------------------------------------------------------------
// Faults, and the numbers the rules give them.
// ---------------------------------------------------------------------------

enum class Kind { error, shortCount, interrupted, breakKey };

struct Fault {
  Kind kind;
  int hostError = 0;  // for Kind::error
  int number = 0;     // the system's number for it
};

// The faults that fit each kind of call. Open: file not found 2, access
// denied 5, too many open files 4, a device failure 162 (general failure);
// status 162; read fault 161; write fault 160 and a full disk 101; close 162.
std::vector<Fault> faultsFor(char call) {
  const Fault interrupted{Kind::interrupted};
  const Fault breakKey{Kind::breakKey};
  switch (call) {
    case 'o':
      return {{Kind::error, ENOENT, 2},
              {Kind::error, EACCES, 5},
              {Kind::error, EMFILE, 4},
              {Kind::error, EIO, 162},
              interrupted,
              breakKey};
    case 's': return {{Kind::error, EIO, 162}, interrupted, breakKey};
    case 'r': return {{Kind::error, EIO, 161}, {Kind::shortCount}, interrupted, breakKey};
    case 'w':
      return {{Kind::error, EIO, 160},
              {Kind::error, ENOSPC, 101},
              {Kind::shortCount},
              interrupted,
              breakKey};
    case 'c': return {{Kind::error, EIO, 162}, interrupted, breakKey};
    default: return {};
  }
}

std::string faultText(std::size_t index, const Fault& fault) {
  std::string text = std::to_string(index) + ":";
  switch (fault.kind) {
    case Kind::error: return text + "E" + std::to_string(fault.hostError);
    case Kind::shortCount: return text + "short";
    case Kind::interrupted: return text + "eintr";
    case Kind::breakKey: return text + "break";
  }
  return text;
}

// ---------------------------------------------------------------------------
// The model: what each call of the run without a fault belongs to.
// ---------------------------------------------------------------------------

const std::string oldOutput = "old output\r\n";

struct Expected {
  int exitCode;
  std::string report;
  std::string output;
};

class Model {
 public:
  Model(const MatrixCase& c, const RunResult& clean, std::string cleanOutput)
      : case_(c), clean_(clean), cleanOutput_(std::move(cleanOutput)) {
    const std::size_t lineEnd = c.input.find('\r');
    // The first statement looks at the byte after its carriage return.
    firstStatementEnd_ = lineEnd == std::string::npos ? c.input.size() : lineEnd + 1;
  }

  // The check after the statement that makes call k.
  std::optional<CheckSite> siteOf(std::size_t k) const {
    const HostCall& call = clean_.calls[k];
    const bool input = call.file == "input.txt";
    switch (call.kind) {
      case 'o':
      case 's': return input ? case_.program.openInput : case_.program.openOutput;
      case 'r':
        if (!input) return std::nullopt;
        return bytesBefore(k, 'r') <= firstStatementEnd_ ? case_.program.readFirstLine
                                                         : case_.program.readOtherLines;
      case 'w': {
        if (input) return std::nullopt;
        // A full block goes out at the byte that fills it; anything shorter
        // at the close.
        if (call.requested < 128) return case_.program.closeOutput;
        const std::size_t lastByte = bytesBefore(k, 'w') + 127;
        const bool firstLine = cleanOutput_.find('\n') >= lastByte;
        return firstLine ? case_.program.writeFirstLine : case_.program.writeOtherLines;
      }
      case 'c': return input ? case_.program.closeInput : case_.program.closeOutput;
      default: return std::nullopt;
    }
  }

  Expected expect(std::size_t k, const Fault& fault) const {
    const Expected clean{clean_.exitCode, clean_.standardOutput, cleanOutput_};
    const HostCall& call = clean_.calls[k];
    const std::string before = outputBefore(k);
    switch (fault.kind) {
      case Kind::interrupted: return clean;
      case Kind::shortCount:
        if (call.kind == 'r') return clean;
        return {101, reportAt(101, *siteOf(k)),
                before + cleanOutput_.substr(before.size(), call.requested / 2)};
      case Kind::error: return {fault.number, reportAt(fault.number, *siteOf(k)), before};
      case Kind::breakKey: return {255, "", before};
    }
    return clean;
  }

  // The expected outcome of a fault of the last write, at the close, and
  // another of the close itself: the close's number stays.
  Expected expectDouble(std::size_t write, const Fault& closeFault) const {
    return {closeFault.number, reportAt(closeFault.number, case_.program.closeOutput),
            outputBefore(write)};
  }

 private:
  std::size_t bytesBefore(std::size_t k, char kind) const {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < k; ++i) {
      if (clean_.calls[i].kind == kind && clean_.calls[i].result > 0) {
        bytes += static_cast<std::size_t>(clean_.calls[i].result);
      }
    }
    return bytes;
  }

  // "output.txt" as a fault in call k leaves it, the fault aside: untouched
  // until it is created, then the bytes written out before.
  std::string outputBefore(std::size_t k) const {
    for (std::size_t i = 0; i <= k; ++i) {
      const HostCall& call = clean_.calls[i];
      if (call.kind == 'o' && call.file == "output.txt") {
        if (i == k) break;
        return cleanOutput_.substr(0, bytesBefore(k, 'w'));
      }
    }
    return oldOutput;
  }

  const MatrixCase& case_;
  const RunResult& clean_;
  std::string cleanOutput_;
  std::size_t firstStatementEnd_;
};

// ---------------------------------------------------------------------------
// The runs.
// ---------------------------------------------------------------------------

struct PlannedRun {
  std::string faults;
  Expected expected;
  RunResult result;
  std::string input;
  std::optional<std::string> output;
};

const std::chrono::milliseconds runTimeout{20000};

void runInParallel(std::vector<PlannedRun>& runs, const MatrixCase& c) {
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t k = next++; k < runs.size(); k = next++) {
      Sandbox sandbox;
      sandbox.write("input.txt", c.input);
      sandbox.write("output.txt", oldOutput);
      RunOptions options;
      options.faults = runs[k].faults;
      options.timeout = runTimeout;
      runs[k].result = sandbox.run(c.program.name, options);
      runs[k].input = sandbox.read("input.txt").value_or("(missing)");
      runs[k].output = sandbox.read("output.txt");
    }
  };
  const unsigned threads =
      testing_support::concurrentRuns(std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& thread : pool) thread.join();
}

class FaultMatrix : public testing::TestWithParam<MatrixCase> {};

TEST_P(FaultMatrix, EveryCallFailsInEveryWayThatFitsIt) {
  const MatrixCase& c = GetParam();
  for (const CheckSite* site :
       {&c.program.openInput, &c.program.readFirstLine, &c.program.readOtherLines,
        &c.program.closeInput, &c.program.openOutput, &c.program.writeFirstLine,
        &c.program.writeOtherLines, &c.program.closeOutput}) {
    ASSERT_GT(lineOf(*site), 0) << "no checkIo call " << site->ordinal << " in " << site->file;
  }

  // The run without a fault, with the probe logging its calls.
  Sandbox sandbox;
  sandbox.write("input.txt", c.input);
  sandbox.write("output.txt", oldOutput);
  RunOptions options;
  options.probeCalls = true;
  options.timeout = runTimeout;
  const RunResult clean = sandbox.run(c.program.name, options);
  ASSERT_EQ(clean.signal, 0);
  ASSERT_EQ(clean.standardError, "");
  ASSERT_FALSE(clean.calls.empty()) << "the probe saw no call";
  // Each file is opened once and closed once, the input before the output
  // is created: o(pen), s(tatus), r(ead), c(lose) on "input.txt", the same
  // in capitals on "output.txt", W for a write. A run that ends through an
  // error in the input stops among the reads; one that ends through an
  // overflow, after the device question.
  std::string shape;
  for (const HostCall& call : clean.calls) {
    const char kind = call.kind == 'w' ? 'W' : call.kind;
    shape += call.file == "output.txt" ? static_cast<char>(std::toupper(kind)) : kind;
  }
  const char* expectedShape = clean.exitCode == 0     ? "os?r+cOSW*C"
                              : clean.exitCode == 205 ? "os?r+cOS"
                                                      : "os?r+";
  EXPECT_TRUE(std::regex_match(shape, std::regex(expectedShape))) << shape;
  const std::string cleanOutput = sandbox.read("output.txt").value_or("(missing)");
  const Model model(c, clean, cleanOutput);

  std::vector<PlannedRun> runs;
  std::optional<std::size_t> closingWrite;
  for (std::size_t k = 0; k < clean.calls.size(); ++k) {
    const HostCall& call = clean.calls[k];
    ASSERT_TRUE(call.file == "input.txt" || call.file == "output.txt") << call.file;
    ASSERT_TRUE(model.siteOf(k).has_value())
        << "call " << k << " (" << call.kind << ") on " << call.file << " belongs to no statement";
    if (call.kind == 'w' && call.requested < 128) closingWrite = k;
    for (const Fault& fault : faultsFor(call.kind)) {
      runs.push_back({faultText(k, fault), model.expect(k, fault), {}, {}, {}});
    }
  }
  // The write-out at the close and the close both fail.
  if (closingWrite && *closingWrite + 1 < clean.calls.size()) {
    const Fault closeFault{Kind::error, EIO, 162};
    runs.push_back({faultText(*closingWrite, {Kind::error, ENOSPC, 101}) + "," +
                        faultText(*closingWrite + 1, closeFault),
                    model.expectDouble(*closingWrite, closeFault),
                    {},
                    {},
                    {}});
  }

  runInParallel(runs, c);

  for (const PlannedRun& run : runs) {
    SCOPED_TRACE(std::string(c.program.name) + " with faults " + run.faults);
    EXPECT_FALSE(run.result.hung);
    EXPECT_EQ(run.result.signal, 0);
    EXPECT_EQ(run.result.exitCode, run.expected.exitCode);
    EXPECT_EQ(run.result.standardOutput, run.expected.report);
    EXPECT_EQ(run.result.standardError, "");
    EXPECT_EQ(run.input, c.input);
    EXPECT_EQ(run.output, run.expected.output);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FaultMatrix, testing::ValuesIn(matrixCases()),
                         [](const auto& parameter) {
                           return std::string(parameter.param.program.name) + "_" +
                                  parameter.param.name;
                         });

}  // namespace
