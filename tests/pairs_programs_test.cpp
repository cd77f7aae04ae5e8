// pairline and pairring as users run them: a real "input.txt" in a fresh
// directory, the exact bytes of "output.txt", the exit code and an empty
// standard output.
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace {

using testing_support::Sandbox;

struct PairCase {
  const char* name;
  std::string input;
  std::string pairlineOutput;
  std::string pairringOutput;
};

// Ends of lines are CR LF unless the case is about something else.
const PairCase pairCases[] = {
    {"EmptyFile", "", "0\r\n", "0\r\n"},
    {"EmptyFirstLine", "\r\nPTPT\r\n", "0\r\n", "0\r\n"},
    {"OneCharacter", "P\r\n", "0\r\n", "0\r\n"},
    {"PT", "PT\r\n", "1\r\n", "1\r\n"},
    {"PP", "PP\r\n", "0\r\n", "0\r\n"},
    {"PPT", "PPT\r\n", "1\r\n", "1\r\n"},
    {"PTT", "PTT\r\n", "1\r\n", "1\r\n"},
    {"PTP", "PTP\r\n", "1\r\n", "1\r\n"},
    {"PTPT", "PTPT\r\n", "2\r\n", "2\r\n"},
    {"PTPTPT", "PTPTPT\r\n", "3\r\n", "3\r\n"},
    {"PPPP", "PPPP\r\n", "0\r\n", "0\r\n"},
    {"TPPT", "TPPT\r\n", "2\r\n", "2\r\n"},
    {"ABBA", "ABBA\r\n", "2\r\n", "2\r\n"},
    {"AB", "AB\r\n", "1\r\n", "1\r\n"},
    {"ABC", "ABC\r\n", "1\r\n", "1\r\n"},
    // The ring is cut at the first "PP", else at the first "TT".
    {"TPPTPRotatedAtPP", "TPPTP\r\n", "2\r\n", "2\r\n"},
    {"PTPTTRotatedAtTT", "PTPTT\r\n", "2\r\n", "2\r\n"},
    // No PP: the ring is cut at its TT, which half the length (3) would not show.
    {"TPTTTPRotatedAtTT", "TPTTTP\r\n", "2\r\n", "2\r\n"},
    {"TTPPTPPrefersPP", "TTPPTP\r\n", "2\r\n", "3\r\n"},
    {"TPTTLikeEnds", "TPTT\r\n", "1\r\n", "1\r\n"},
    {"PTTPLikeEnds", "PTTP\r\n", "2\r\n", "2\r\n"},
    {"BlankIsACharacter", "P T\r\n", "1\r\n", "1\r\n"},
    {"CaseMatters", "Pp\r\n", "1\r\n", "1\r\n"},
    {"SecondLineIgnored", "PP\r\nPTPT\r\n", "0\r\n", "0\r\n"},
    {"LastLineWithoutEnd", "PTPT", "2\r\n", "2\r\n"},
    {"CarriageReturnAlone", "PT\rPT\r", "1\r\n", "1\r\n"},
    // A line feed without a carriage return is a character of the line.
    {"LineFeedsAreCharacters", "PP\nPP\n", "2\r\n", "2\r\n"},
    {"EndOfDataMarkEndsLine", std::string("PTP\x1aTPT\r\n"), "1\r\n", "1\r\n"},
    {"HighBytes", "\x9a\xe5\x9a\r\n", "1\r\n", "1\r\n"},
};

class PairPrograms : public testing::TestWithParam<PairCase> {};

TEST_P(PairPrograms, WriteTheCountAsOneLine) {
  const PairCase& c = GetParam();
  testing_support::expectNormalRun("pairline", c.input, c.pairlineOutput);
  testing_support::expectNormalRun("pairring", c.input, c.pairringOutput);
}

INSTANTIATE_TEST_SUITE_P(Lines, PairPrograms, testing::ValuesIn(pairCases),
                         testing_support::caseName<PairCase>);

TEST(PairPrograms, OnlyTheFirst255CharactersCount) {
  // 255 alike characters, then a different one that the line no longer holds.
  Sandbox sandbox;
  sandbox.write("input.txt", std::string(255, 'P') + "T\r\n");
  ASSERT_EQ(sandbox.run("pairline").exitCode, 0);
  EXPECT_EQ(sandbox.read("output.txt"), "0\r\n");

  // 300 characters alternating: 255 of them give 127 pairs.
  std::string alternating;
  for (int i = 0; i < 300; ++i) alternating += (i % 2 == 0) ? 'P' : 'T';
  sandbox.write("input.txt", alternating + "\r\n");
  ASSERT_EQ(sandbox.run("pairline").exitCode, 0);
  EXPECT_EQ(sandbox.read("output.txt"), "127\r\n");
  ASSERT_EQ(sandbox.run("pairring").exitCode, 0);
  EXPECT_EQ(sandbox.read("output.txt"), "127\r\n");
}

TEST(PairPrograms, RingOfFullLengthIsRotatedWithoutLoss) {
  // 255 characters with unlike ends and one "PP": the rotation keeps all 255.
  std::string line = "PP";
  while (line.size() < 255) line += (line.size() % 2 == 0) ? 'A' : 'B';
  Sandbox sandbox;
  sandbox.write("input.txt", line + "\r\n");
  ASSERT_EQ(sandbox.run("pairring").exitCode, 0);
  // Rotated: P, then A B A B ... (253 characters), then P: 127 pairs.
  EXPECT_EQ(sandbox.read("output.txt"), "127\r\n");
}

}  // namespace
