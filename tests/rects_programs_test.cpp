// rectrel and rectarea as users run them: a real "input.txt" of two
// rectangles in a fresh directory, the exact bytes of "output.txt" (the
// answers of rectrel are bytes of code page 850), the exit code and the
// report of a run that ends with a run-time error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "source_sites.h"

namespace {

using testing_support::RunOptions;
using testing_support::Sandbox;

// "ÜKS TEISE SEES", "ÜHISOSATA" and "LÕIKUVAD" in code page 850.
const std::string inside = "\x9AKS TEISE SEES\r\n";
const std::string apart = "\x9AHISOSATA\r\n";
const std::string overlapping = "L\xE5IKUVAD\r\n";

struct RectCase {
  const char* name;
  std::string input;
  std::string rectrelOutput;
  std::string rectareaOutput;
};

// Ends of lines are CR LF unless the case is about something else.
const RectCase rectCases[] = {
    // Containment comes first, either way round, with or without area.
    {"BInsideA", "0 0 10 10\r\n2 2 5 5\r\n", inside, "9.00\r\n"},
    {"AInsideB", "2 2 5 5\r\n0 0 10 10\r\n", inside, "9.00\r\n"},
    {"Identical", "1 2 3 4\r\n1 2 3 4\r\n", inside, "4.00\r\n"},
    {"InsideWithSharedEdges", "0 0 10 10\r\n0 0 10 20\r\n", inside, "100.00\r\n"},
    {"InsideWithTheSameTopEdge", "2 2 5 10\r\n0 0 10 10\r\n", inside, "24.00\r\n"},
    {"BInsideWithTheSameTopAndRightEdges", "0 0 10 10\r\n5 2 10 10\r\n", inside, "40.00\r\n"},
    {"PointInside", "2 2 2 2\r\n0 0 5 5\r\n", inside, "0.00\r\n"},
    {"EmptyFileIsTwoEqualPoints", "", inside, "0.00\r\n"},
    // Corners may come in either order.
    {"CornersSwapped", "10 10 0 0\r\n2 2 5 5\r\n", inside, "9.00\r\n"},
    {"OverlapCornersSwapped", "4 4 0 0\r\n6 2 2 6\r\n", overlapping, "4.00\r\n"},
    // Apart is strict: touching rectangles share a point.
    {"ApartBothWays", "0 0 1 1\r\n2 2 3 3\r\n", apart, "0.00\r\n"},
    {"ApartOneWay", "0 0 1 1\r\n0 2 1 3\r\n", apart, "0.00\r\n"},
    {"SharedEdge", "0 0 1 1\r\n1 0 2 1\r\n", overlapping, "0.00\r\n"},
    {"LeftEdgeOnRightEdge", "1 0 2 1\r\n0 0 1 1\r\n", overlapping, "0.00\r\n"},
    {"BottomEdgeOnTopEdge", "0 1 1 2\r\n0 0 1 1\r\n", overlapping, "0.00\r\n"},
    {"SharedCorner", "0 0 1 1\r\n1 1 2 2\r\n", overlapping, "0.00\r\n"},
    {"Overlap", "0 0 4 4\r\n2 2 6 6\r\n", overlapping, "4.00\r\n"},
    {"Cross", "0 0 10 1\r\n5 -5 6 5\r\n", overlapping, "1.00\r\n"},
    // Coordinates that agree in about twelve digits are the same real.
    {"TwelveDigitsEqualTouch", "0 0 1 1\r\n1.0000000000001 0 2 1\r\n", overlapping, "0.00\r\n"},
    {"ElevenDigitsApart", "0 0 1 1\r\n1.000000000001 0 2 1\r\n", apart, "0.00\r\n"},
    // The area is rounded half away from zero on its digits.
    {"EighthRoundsUp", "0 0 0.5 0.25\r\n0 0 1 1\r\n", inside, "0.13\r\n"},
    {"ReadJustBelow", "0 0 2.675 1\r\n0 0 5 5\r\n", inside, "2.67\r\n"},
    {"OneOneSquared", "0 0 1.1 1.1\r\n0 0 2 2\r\n", inside, "1.21\r\n"},
    {"TenthsDifference", "0.1 0.1 0.3 0.3\r\n0 0 1 1\r\n", inside, "0.04\r\n"},
    {"LargestArea", "0 0 1e19 1e19\r\n0 0 1e19 1e19\r\n", inside,
     "1" + std::string(38, '0') + ".00\r\n"},
    {"NegativeCoordinates", "-3 -3 -1 -1\r\n-2.5 -2.5 0 0\r\n", overlapping, "2.25\r\n"},
    {"RealForms", "-.5 -.5 +.5 5e-1\r\n0 0 1E0 1.\r\n", overlapping, "0.25\r\n"},
    // Reading: any separators; text after the fourth number is ignored.
    {"TabsAndBlanks", "\t0  0\t4 4 \r\n 2\t2 6 6\r\n", overlapping, "4.00\r\n"},
    {"TextAfterFourthNumber", "0 0 4 4 A\r\n2 2 6 6 ; B\r\n", overlapping, "4.00\r\n"},
    {"CarriageReturnsAlone", "0 0 4 4\r2 2 6 6\r", overlapping, "4.00\r\n"},
    {"LastLineWithoutEnd", "0 0 4 4\r\n2 2 6 6", overlapping, "4.00\r\n"},
    // With line feeds alone the first skipLine passes over the whole
    // file: B is the point 0, 0, a corner of A.
    {"LineFeedsAlone", "0 0 4 4\n2 2 6 6\n", inside, "0.00\r\n"},
    // A missing rectangle reads as the point 0, 0.
    {"MissingRectangleAtCorner", "0 0 4 4\r\n", inside, "0.00\r\n"},
    {"MissingRectangleApart", "1 1 4 4\r\n", apart, "0.00\r\n"},
    {"EndOfDataMark",
     "1 1 4 4\r\n\x1a"
     "2 2 6 6\r\n",
     apart, "0.00\r\n"},
    // A number missing from its line is taken from the next line.
    {"NumberFromNextLine", "0 0 4\r\n4 9 9\r\n2 2 6 6\r\n", overlapping, "4.00\r\n"},
};

class RectPrograms : public testing::TestWithParam<RectCase> {};

TEST_P(RectPrograms, WriteTheAnswerAsOneLine) {
  const RectCase& c = GetParam();
  testing_support::expectNormalRun("rectrel", c.input, c.rectrelOutput);
  testing_support::expectNormalRun("rectarea", c.input, c.rectareaOutput);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, RectPrograms, testing::ValuesIn(rectCases),
                         testing_support::caseName<RectCase>);

struct InputCase {
  const char* name;
  std::string input;
};

const InputCase malformedCases[] = {
    {"CommaInFirstLine", "0 0 1,5 1\r\n0 0 2 2\r\n"},
    {"LetterInSecondLine", "0 0 1 1\r\n0 0 2 2x\r\n"},
    {"ExponentBeyondLimit", "0 0 1 1\r\n0 0 1e64 2\r\n"},
    {"BeyondLargestReal", "0 0 1.8e38 1\r\n0 0 2 2\r\n"},
    {"HexadecimalMantissa", "$10 0 1 1\r\n0 0 2 2\r\n"},
    {"SecondPoint", "0 0 1.5.5 1\r\n0 0 2 2\r\n"},
};

using testing_support::reportAt;
using testing_support::SourceSite;

// The check after the statement that reads a rectangle, in the shared
// reading code of segment 0003.
constexpr SourceSite rectangleRead =
    testing_support::checkSite("rects/rects.cpp", 0, testing_support::rectsFileSegment);

class RectMalformedInput : public testing::TestWithParam<InputCase> {};

TEST_P(RectMalformedInput, EndsWith106AndLeavesOutputUntouched) {
  for (const char* program : {"rectrel", "rectarea"}) {
    Sandbox sandbox;
    sandbox.write("input.txt", GetParam().input);
    sandbox.write("output.txt", "old");
    const auto run = sandbox.run(program);
    EXPECT_EQ(run.exitCode, 106) << program;
    EXPECT_EQ(run.standardOutput, reportAt(106, rectangleRead)) << program;
    EXPECT_EQ(sandbox.read("output.txt"), "old") << program;
  }
}

INSTANTIATE_TEST_SUITE_P(Numbers, RectMalformedInput, testing::ValuesIn(malformedCases),
                         testing_support::caseName<InputCase>);

// The arithmetic call of rectarea's main file (segment 0000) that overflows.
struct OverflowCase {
  const char* name;
  std::string input;
  SourceSite site;
};

constexpr SourceSite arithmetic(const char* call) {
  return {"rects/rectarea.cpp", call, 0, testing_support::mainFileSegment};
}

const OverflowCase overflowCases[] = {
    {"AreaBeyondLargest", "0 0 1e20 1e20\r\n0 0 1e20 1e20\r\n",
     arithmetic("multiplyReal(width, height)")},
    {"WidthBeyondLargest", "-1e38 -1 1e38 1\r\n-1e38 -1 1e38 1\r\n",
     arithmetic("subtractReal(right, left)")},
    {"HeightBeyondLargest", "0 -1.7e38 1 1.7e38\r\n0 -1.7e38 1 1.7e38\r\n",
     arithmetic("subtractReal(top, bottom)")},
    // Rectangles that only touch reach the arithmetic too: the side they
    // share overflows before the zero factor is met.
    {"TouchingWithHeightBeyondLargest", "0 -1.7e38 1 1.7e38\r\n1 -1.7e38 2 1.7e38\r\n",
     arithmetic("subtractReal(top, bottom)")},
    {"TouchingWithWidthBeyondLargest", "-1e38 0 1e38 1\r\n-1e38 1 1e38 2\r\n",
     arithmetic("subtractReal(right, left)")},
};

class RectAreaOverflow : public testing::TestWithParam<OverflowCase> {};

TEST_P(RectAreaOverflow, EndsWith205AndLeavesOutputEmpty) {
  Sandbox sandbox;
  sandbox.write("input.txt", GetParam().input);
  sandbox.write("output.txt", "old");
  const auto run = sandbox.run("rectarea");
  EXPECT_EQ(run.exitCode, 205);
  EXPECT_EQ(run.standardOutput, reportAt(205, GetParam().site));
  // Created, so truncated, and nothing written to it.
  EXPECT_EQ(sandbox.read("output.txt"), "");
}

#if !defined(BATCHSIX_SANITIZED) && !defined(_WIN32)  // the call probe
TEST_P(RectAreaOverflow, HaltsBeforeAnyWrite) {
  Sandbox sandbox;
  sandbox.write("input.txt", GetParam().input);
  RunOptions options;
  options.probeCalls = true;
  const auto run = sandbox.run("rectarea", options);
  EXPECT_EQ(run.exitCode, 205);
  // The input is read before the halt: a probe that saw no read saw nothing.
  ASSERT_FALSE(run.transfers.empty()) << "the probe saw no transfer";
  for (const auto& transfer : run.transfers) EXPECT_EQ(transfer.direction, 'r');
}
#endif

INSTANTIATE_TEST_SUITE_P(Arithmetic, RectAreaOverflow, testing::ValuesIn(overflowCases),
                         testing_support::caseName<OverflowCase>);

TEST(RectRuns, OverflowingInputIsNoErrorForTheRelation) {
  Sandbox sandbox;
  sandbox.write("input.txt", overflowCases[1].input);
  const auto run = sandbox.run("rectrel");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(sandbox.read("output.txt"), inside);
}

#if !defined(BATCHSIX_SANITIZED) && !defined(_WIN32)  // the call probe
TEST(RectRuns, RunMakesNoHeapAllocationAndMovesWholeBuffers) {
  for (const char* program : {"rectrel", "rectarea"}) {
    Sandbox sandbox;
    sandbox.write("input.txt", "0 0 4 4\r\n2 2 6 6\r\n");
    RunOptions options;
    options.probeCalls = true;
    const auto run = sandbox.run(program, options);
    EXPECT_EQ(run.exitCode, 0) << program;
    EXPECT_FALSE(run.usedHeap) << program;
    using testing_support::Transfer;
    const long written = std::string(program) == "rectrel" ? 10 : 6;
    // The whole input in one read: the last skipLine stops behind its line
    // end. The whole answer in one write, at the close.
    const std::vector<Transfer> expected = {{'r', 128, 18},
                                            {'w', static_cast<std::size_t>(written), written}};
    EXPECT_EQ(run.transfers, expected) << program;
  }
}
#endif

}  // namespace
