// peakcount and peakspan as users run them: a real "input.txt" in a fresh
// directory, the exact bytes of "output.txt", the exit code and the report.
// The stack limits of the range sort come from inputs that an adversary
// built to nest the sort to a chosen depth.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "adversary.h"
#include "program_run.h"
#include "source_sites.h"

namespace {

using testing_support::RunOptions;
using testing_support::Sandbox;

constexpr const char* programs[] = {"peakcount", "peakspan"};

// Where the runs that fail end: in the shared reading and sorting code,
// whose source file is segment 0002.
using testing_support::reportAt;
using testing_support::SourceSite;
constexpr const char* sharedFile = "peaks/peaks.cpp";
constexpr std::uint16_t sharedSegment = testing_support::peaksFileSegment;
// The check after the statement that reads the count, and after one that
// reads an interval.
constexpr SourceSite countRead = testing_support::checkSite(sharedFile, 1, sharedSegment);
constexpr SourceSite intervalRead = testing_support::checkSite(sharedFile, 2, sharedSegment);
// The range check of the count, and the stack check of a level of the sort.
constexpr SourceSite countRange{sharedFile, "error::rangeCheck)", 0, sharedSegment};
constexpr SourceSite sortLevelEntry{sharedFile, "(rangeSortFrame)", 0, sharedSegment};

// ---------------------------------------------------------------------------
// Answers.
// ---------------------------------------------------------------------------

struct PeakCase {
  const char* name;
  std::string input;
  std::string peakcountOutput;
  std::string peakspanOutput;
};

// Ends of lines are CR LF unless the case is about something else.
const PeakCase peakCases[] = {
    {"NoIntervals", "0\r\n", "0\r\n", "0\r\n"},
    {"EmptyFile", "", "0\r\n", "0\r\n"},
    {"OneInterval", "1\r\n900 1000\r\n", "1\r\n", "1\r\n0900 1000\r\n"},
    {"OneMoment", "1\r\n5 5\r\n", "1\r\n", "1\r\n0005 0005\r\n"},
    {"TouchingIntervalsOverlap", "2\r\n900 1000\r\n1000 1100\r\n", "2\r\n", "2\r\n1000 1000\r\n"},
    // The sweep stops its starts at 8, behind the end 5, and drops the
    // ends before 8: the end at 8 stays for the two starts that touch it.
    {"TouchingAfterAnEarlierEnd", "4\r\n1 5\r\n3 8\r\n8 9\r\n8 9\r\n", "3\r\n",
     "3\r\n0008 0008\r\n"},
    {"ChainOfThree", "3\r\n900 1000\r\n930 1100\r\n1030 1200\r\n", "2\r\n",
     "2\r\n0930 1000\r\n1030 1100\r\n"},
    {"ChainInOtherOrder", "3\r\n1030 1200\r\n900 1000\r\n930 1100\r\n", "2\r\n",
     "2\r\n0930 1000\r\n1030 1100\r\n"},
    // The same start and end times, paired differently across the lines.
    {"ChainPairedOtherwise", "3\r\n900 1100\r\n930 1200\r\n1030 1000\r\n", "2\r\n",
     "2\r\n0930 1000\r\n1030 1100\r\n"},
    {"OneMomentApart", "2\r\n900 1000\r\n1001 1100\r\n", "1\r\n",
     "1\r\n0900 1000\r\n1001 1100\r\n"},
    {"Nested", "2\r\n800 1200\r\n900 1000\r\n", "2\r\n", "2\r\n0900 1000\r\n"},
    {"TwoPeaksOfEqualHeight", "4\r\n100 200\r\n150 250\r\n300 400\r\n350 450\r\n", "2\r\n",
     "2\r\n0150 0200\r\n0350 0400\r\n"},
    {"SameIntervalThreeTimes", "3\r\n10 20\r\n10 20\r\n10 20\r\n", "3\r\n", "3\r\n0010 0020\r\n"},
    {"WideTimesPrintWhole", "1\r\n12345 20000\r\n", "1\r\n", "1\r\n12345 20000\r\n"},
    {"NegativeTimesGetZerosBeforeTheSign", "1\r\n-5 3\r\n", "1\r\n", "1\r\n00-5 0003\r\n"},
    // 40000 keeps its low 16 bits, -25536, and 65536 becomes 0: the first
    // interval sorts before the second and touches it at 0.
    {"TimesKeepTheirLow16Bits", "2\r\n0 100\r\n40000 65536\r\n", "2\r\n", "2\r\n0000 0000\r\n"},
    {"HexadecimalTimes", "$2\r\n$384 $3E8\r\n$3a2 $44C\r\n", "2\r\n", "2\r\n0930 1000\r\n"},
    {"CountWrapsToZero", "65536\r\n5 5\r\n", "0\r\n", "0\r\n"},
    // Two intervals announced, one given: the other is 0 to 0.
    {"MissingIntervalsAreZeroToZero", "3\r\n900 1000\r\n", "2\r\n", "2\r\n0000 0000\r\n"},
    {"NumberMissingFromItsLineIsTakenFromTheNext", "2\r\n900\r\n1000 5000\r\n1100 1200\r\n",
     "1\r\n", "1\r\n0900 1000\r\n1100 1200\r\n"},
    {"TextAfterTheNumbersIsIgnored", "2 intervals\r\n900 1000 early\r\n930 1100 late\r\n", "2\r\n",
     "2\r\n0930 1000\r\n"},
    {"BlanksAndTabsSeparate", "2\t\r\n \t900\t\t1000 \r\n  930   1100\r\n", "2\r\n",
     "2\r\n0930 1000\r\n"},
    {"CarriageReturnAlone", "2\r900 1000\r930 1100\r", "2\r\n", "2\r\n0930 1000\r\n"},
    {"LastLineWithoutEnd", "2\r\n900 1000\r\n930 1100", "2\r\n", "2\r\n0930 1000\r\n"},
    // Without a carriage return the skip after the count passes over the
    // whole rest of the file: every interval is 0 to 0.
    {"LineFeedsAlone", "3\n900 1000\n930 1100\n1030 1200\n", "3\r\n", "3\r\n0000 0000\r\n"},
    {"EndOfDataMarkEndsTheData", "2\r\n900 1000\x1a\r\n930 1100\r\n", "1\r\n",
     "1\r\n0000 0000\r\n0900 1000\r\n"},
    // The earliest end lies before the earliest start: the listing reports
    // before any start was taken, and shows the start marker.
    {"InvertedIntervalShowsTheStartMarker", "1\r\n1000 900\r\n", "0\r\n", "0\r\n-32768 0900\r\n"},
    {"InvertedAndProperIntervals", "2\r\n500 100\r\n600 700\r\n", "1\r\n", "1\r\n0600 0700\r\n"},
    // Inverted intervals drop more ends than starts were taken: the open
    // count falls below zero and stays there while 1200 is taken, and the
    // peak of 1 reached before stands.
    {"OpenCountBelowZeroKeepsThePeak", "4\r\n900 1000\r\n1200 1050\r\n1300 1060\r\n1400 1250\r\n",
     "1\r\n", "1\r\n0900 1000\r\n"},
};

class PeakPrograms : public testing::TestWithParam<PeakCase> {};

TEST_P(PeakPrograms, WriteThePeakAndItsPeriods) {
  const PeakCase& c = GetParam();
  testing_support::expectNormalRun("peakcount", c.input, c.peakcountOutput);
  testing_support::expectNormalRun("peakspan", c.input, c.peakspanOutput);
}

INSTANTIATE_TEST_SUITE_P(Intervals, PeakPrograms, testing::ValuesIn(peakCases),
                         testing_support::caseName<PeakCase>);

// ---------------------------------------------------------------------------
// Input errors: the run ends before "output.txt" is touched.
// ---------------------------------------------------------------------------

struct FailureCase {
  const char* name;
  std::string input;
  int errorNumber;
  SourceSite site;  // where the run ends
};

const FailureCase failureCases[] = {
    {"MalformedTime", "2\r\n900 10x0\r\n930 1100\r\n", 106, intervalRead},
    {"CommaInTime", "1\r\n12,13 1400\r\n", 106, intervalRead},
    {"MalformedCount", "two\r\n900 1000\r\n", 106, countRead},
    {"DecimalPointInCount", "1.5\r\n900 1000\r\n", 106, countRead},
    {"TimeBeyond32Bits", "1\r\n900 4294967296\r\n", 106, intervalRead},
    {"CountAboveTheLimit", "10001\r\n", 201, countRange},
    {"CountBelowZero", "-1\r\n5 5\r\n", 201, countRange},
    {"CountWrapsBelowZero", "40000\r\n", 201, countRange},
    // The count is judged before anything else is read.
    {"CountIsJudgedBeforeTheIntervals", "10001\r\n900 x\r\n", 201, countRange},
};

class PeakFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(PeakFailures, EndWithTheErrorAndLeaveOutputUntouched) {
  const FailureCase& c = GetParam();
  for (const char* program : programs) {
    Sandbox sandbox;
    sandbox.write("input.txt", c.input);
    sandbox.write("output.txt", "old");
    const auto run = sandbox.run(program);
    EXPECT_EQ(run.exitCode, c.errorNumber) << program;
    EXPECT_EQ(run.standardOutput, reportAt(c.errorNumber, c.site)) << program;
    EXPECT_EQ(sandbox.read("output.txt"), "old") << program;
  }
}

INSTANTIATE_TEST_SUITE_P(Input, PeakFailures, testing::ValuesIn(failureCases),
                         testing_support::caseName<FailureCase>);

// ---------------------------------------------------------------------------
// The depth of the range sort. Each level occupies 14 bytes of the
// 16384-byte stack; the main program of peakspan reserves 510 bytes more
// than that of peakcount, 36 levels' worth.
// ---------------------------------------------------------------------------

struct DepthCase {
  const char* program;
  int depth;
  sortdepth::Driven driven;
  bool passes;
};

const DepthCase depthCases[] = {
    {"peakcount", 1132, sortdepth::Driven::starts, true},
    {"peakcount", 1133, sortdepth::Driven::starts, false},
    {"peakcount", 1132, sortdepth::Driven::ends, true},
    {"peakcount", 1133, sortdepth::Driven::ends, false},
    {"peakspan", 1095, sortdepth::Driven::starts, true},
    {"peakspan", 1096, sortdepth::Driven::starts, false},
    {"peakspan", 1095, sortdepth::Driven::ends, true},
    {"peakspan", 1096, sortdepth::Driven::ends, false},
};

// What the adversary's input gives: interval r runs from 3r to 3r + 5, so
// neighbours overlap from 3r to 3r + 2, with the peak 2.
std::string adversaryAnswer(const char* program, int depth) {
  std::string text = "2\r\n";
  if (std::string(program) == "peakcount") return text;
  for (int r = 1; r <= depth; ++r) {
    const int first = sortdepth::timeStep * r;
    char line[32];
    std::snprintf(line, sizeof line, "%04d %04d\r\n", first,
                  first + sortdepth::duration - sortdepth::timeStep);
    text += line;
  }
  return text;
}

class SortDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(SortDepth, PassesUpToTheLimitAndEndsWith202Beyond) {
  const DepthCase& c = GetParam();
  Sandbox sandbox;
  sandbox.write("input.txt", sortdepth::killerInput(c.depth, c.driven));
  sandbox.write("output.txt", "old");
  const auto run = sandbox.run(c.program);
  if (c.passes) {
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(sandbox.read("output.txt"), adversaryAnswer(c.program, c.depth));
  } else {
    EXPECT_EQ(run.exitCode, 202);
    EXPECT_EQ(run.standardOutput, reportAt(202, sortLevelEntry));
    EXPECT_EQ(sandbox.read("output.txt"), "old");
  }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, SortDepth, testing::ValuesIn(depthCases),
                         [](const auto& parameter) {
                           const DepthCase& c = parameter.param;
                           return std::string(c.program) + "Depth" + std::to_string(c.depth) +
                                  (c.driven == sortdepth::Driven::starts ? "InStarts" : "InEnds");
                         });

TEST(SortDepth, AdversaryReachesExactlyTheDepthAskedFor) {
  for (const int depth : {0, 1, 2, 7, 1133, sortdepth::maxDepth}) {
    const auto order = sortdepth::killerOrder(depth);
    EXPECT_EQ(order.size(), static_cast<std::size_t>(depth) + 1);
    EXPECT_EQ(sortdepth::sortDepth(order), depth);
  }
}

// ---------------------------------------------------------------------------
// Large inputs, and what a run uses.
// ---------------------------------------------------------------------------

class EachProgram : public testing::TestWithParam<const char*> {
 protected:
  const char* program() const { return GetParam(); }
};

TEST_P(EachProgram, TenThousandIntervalsAllOverlap) {
  // Interval k from k to k + 10000, given latest first: all are open from
  // 9999 to 10000.
  std::string input = "10000\r\n";
  for (int k = 9999; k >= 0; --k) {
    input += std::to_string(k) + " " + std::to_string(k + 10000) + "\r\n";
  }
  Sandbox sandbox;
  sandbox.write("input.txt", input);
  const auto run = sandbox.run(program());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(sandbox.read("output.txt"),
            std::string(program()) == "peakcount" ? "10000\r\n" : "10000\r\n9999 10000\r\n");
}

TEST_P(EachProgram, TenThousandRandomIntervalsTakeMilliseconds) {
  std::mt19937 random(20240501);
  std::uniform_int_distribution<int> startTime(-30000, 30000);
  std::uniform_int_distribution<int> length(0, 2000);
  std::string input = "10000\r\n";
  for (int k = 0; k < 10000; ++k) {
    const int start = startTime(random);
    input += std::to_string(start) + " " + std::to_string(start + length(random)) + "\r\n";
  }
  Sandbox sandbox;
  sandbox.write("input.txt", input);
  const auto began = std::chrono::steady_clock::now();
  const auto run = sandbox.run(program());
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_LT(took, std::chrono::milliseconds(500));
  // Both programs agree on the peak, and peakspan lists at least one period.
  const auto output = sandbox.read("output.txt");
  ASSERT_TRUE(output.has_value());
  const std::string peakLine = output->substr(0, output->find("\r\n") + 2);
  EXPECT_GT(std::stoi(peakLine), 1);
  if (std::string(program()) == "peakspan") {
    EXPECT_GT(output->size(), peakLine.size());
    sandbox.run("peakcount");
    EXPECT_EQ(sandbox.read("output.txt"), peakLine);
  }
}

#if !defined(BATCHSIX_SANITIZED) && !defined(_WIN32)  // the call probe
TEST_P(EachProgram, RunMakesNoHeapAllocation) {
  Sandbox sandbox;
  sandbox.write("input.txt", "3\r\n900 1000\r\n930 1100\r\n1030 1200\r\n");
  RunOptions options;
  options.probeCalls = true;
  const auto run = sandbox.run(program(), options);
  EXPECT_EQ(run.exitCode, 0);
  // A probe that never saw main would see no allocation either.
  ASSERT_FALSE(run.calls.empty()) << "the probe saw no call";
  EXPECT_FALSE(run.usedHeap);
}
#endif

INSTANTIATE_TEST_SUITE_P(Programs, EachProgram, testing::ValuesIn(programs),
                         [](const auto& parameter) { return std::string(parameter.param); });

}  // namespace
