// The real6 tool as its users run it: the built binary with arguments, and
// with expressions on standard input.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batchsix_version.h"
#include "program_run.h"
#include "real6.h"

namespace {

using testing_support::programPath;
using testing_support::Sandbox;

struct ToolRun {
  int exitCode = -1;
  std::string standardOutput;
  std::string standardError;
};

// Runs a tool with the given arguments and standard input, in a sandbox
// whose files hold the input and catch both outputs.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& input = "") {
  Sandbox sandbox;
  sandbox.write("stdin", input);
  const std::string binary = programPath(program).string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string in = sandbox.path("stdin").string();
  const std::string out = sandbox.path("stdout").string();
  const std::string err = sandbox.path("stderr").string();
  const pid_t child = fork();
  if (child == 0) {
    const int input_ = open(in.c_str(), O_RDONLY);
    const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input_ < 0 || output < 0 || error < 0) _exit(127);
    dup2(input_, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.standardOutput = sandbox.read("stdout").value_or("");
  run.standardError = sandbox.read("stderr").value_or("");
  return run;
}

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& input = "") {
  return runProgram("real6", arguments, input);
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) result.push_back(word);
  return result;
}

struct ExpressionCase {
  const char* name;
  std::string expression;
  std::string result;
};

const ExpressionCase expressionCases[] = {
    {"CompareLess", "cmp 810000000080 000000000000", "less"},
    {"CompareEqualZeros", "cmp 001234567800 000000000000", "equal"},
    {"CompareGreater", "cmp 820000000000 810000000000", "greater"},
    {"AddTenthAndFifth", "add 7DCDCCCCCC4C 7ECDCCCCCC4C", "7F9A99999919"},
    {"LowerCaseOperands", "add 7dcdcccccc4c 7ecdcccccc4c", "7F9A99999919"},
    {"AddOverflow", "add FFFFFFFFFF7F FFFFFFFFFF7F", "overflow"},
    {"SubtractKeepsEightBits", "sub 840000000020 771CF0F96104", "8431F0DCFB1F"},
    {"SubtractSelf", "sub 7DCDCCCCCC4C 7DCDCCCCCC4C", "000000000000"},
    {"MultiplyShortWay", "mul 90000000FF1F 7DCDCCCCCC4C", "8C656666FE7F"},
    {"MultiplyFullWay", "mul 81CDCCCCCC0C 81CDCCCCCC0C", "8115AE47E11A"},
    {"MultiplyOverflow", "mul FFFFFFFFFF7F 820000000000", "overflow"},
    {"MultiplyRoundsUpToTheSmallest", "mul 400100000000 41FEFFFFFF7F", "010000000000"},
    {"DivideOneByThree", "div 810000000000 820000000040", "7FABAAAAAA2A"},
    {"DivideByZero", "div 810000000000 000000000000", "zero-divisor"},
    {"ZeroOverZero", "div 000000000000 000000000000", "zero-divisor"},
    {"DivideOverflow", "div FFFFFFFFFF7F 800000000000", "overflow"},
    {"TenTimesMinusTenth", "mul10 7DCDCCCCCCCC", "810000000000"},
    {"TenTimesLargest", "mul10 FFFFFFFFFF7F", "overflow"},
    {"ScaleByTenToThe38", "scale 810000000000 38", "FFB550997616"},
    {"ScaleByTenToTheMinus38", "scale 810000000000 -38", "0254EDDCC759"},
    {"ScaleOverflow", "scale 820000000000 38", "failed"},
    {"ScaleCountOutOfRange", "scale 810000000000 39", "failed"},
    {"ScaleCountBeyondSixteenBits", "scale 000000000000 100000", "failed"},
    {"IntegerHundredThousand", "int 100000", "910000005043"},
    {"IntegerSmallest", "int -2147483648", "A00000000080"},
    {"IntegerWithPlus", "int +1", "810000000000"},
    {"TruncateMinusTwoAndAHalf", "trunc 8200000000A0", "-2"},
    {"RoundMinusTwoAndAHalf", "round 8200000000A0", "-3"},
    {"TruncateTwoPower31", "trunc A00000000000", "out-of-range"},
    {"RoundJustBelowTwoPower31", "round 9F00FFFFFF7F", "out-of-range"},
    {"TruncateJustBelowTwoPower31", "trunc 9F00FFFFFF7F", "2147483647"},
    {"ShowTenth", "show 7DCDCCCCCC4C",
     "7DCDCCCCCC4C sign + exponent 7D (2^-4) fraction 4CCCCCCCCD value "
     "0.1000000000000227373675443232059478759765625"},
    {"ShowMinusTwoAndAHalf", "show 8200000000A0",
     "8200000000A0 sign - exponent 82 (2^1) fraction 2000000000 value -2.5"},
    {"ShowOddZero", "show 0012345678FF",
     "0012345678FF sign - exponent 00 (zero) fraction 7F78563412 value 0"},
    {"ShowLargest", "show FFFFFFFFFF7F",
     "FFFFFFFFFF7F sign + exponent FF (2^126) fraction 7FFFFFFFFF value "
     "170141183460314489226776631181521715200"},
    {"ShowSmallest", "show 010000000000",
     "010000000000 sign + exponent 01 (2^-128) fraction 0000000000 value "
     "0.00000000000000000000000000000000000000293873587705571876992184134305561419454666389193021880377"
     "187926569604314863681793212890625"},
    // Reals in text: a token read from a file, the digits, the text and
    // the field of a real.
    {"ReadExponent", "read 1e38", "FFB550997616"},
    {"ReadThirtyEightZeros", "read 1" + std::string(38, '0'), "FFB650997616"},
    {"ReadTwoScalings", "read 1e-38", "0253EDDCC759"},
    {"ReadSmallNegative", "read -.5e-3", "768D976E1283"},
    {"ReadMinusZero", "read -0", "000000000000"},
    {"ReadFirst64BytesOnly", "read " + std::string(63, '0') + "7x", "830000000060"},
    {"ReadMalformed", "read 1.5x", "error 106"},
    {"ReadExponentAlone", "read E5", "error 106"},
    {"ReadBeyondLargest", "read 1.8e38", "error 106"},
    {"DigitsOfEighth", "digits 7E0000000000", "125000000000 -1"},
    {"DigitsOfZero", "digits 000000000000", "000000000000 0"},
    {"DigitsCutNotRounded", "digits 9B00A4A2796B", "123456789124 8"},
    {"DigitsIgnoreTheSign", "digits 82BE9F1A2FDD", "345599999999 0"},
    {"DigitsOfSmallest", "digits 010000000000", "293873587705 -39"},
    {"FormatRoundsHalfAway", "format 7E0000000000 2", "\"0.13\""},
    {"FormatElevenDigits", "format 82BE9F1A2FDD -11", "\"-3.4560000000E+00\""},
    {"FormatDecimalsLimited", "format 82BE9F1A2FDD 30", "\"-3.45600000000\""},
    {"FormatLargest", "format FFFFFFFFFF7F 2", "\"17014118346" + std::string(28, '0') + ".00\""},
    {"WriteInWidth", "write 82333333332B 8 2", "\"    2.67\""},
    {"WriteNegativeInWidth", "write 82BE9F1A2FDD 8 1", "\"    -3.5\""},
    {"WriteExponentFillsWidth", "write 87FED478E976 17 -1", "\" 1.2345600000E+02\""},
    {"WriteExponentTwoDigitsAtLeast", "write 87FED478E976 0 -1", "\" 1.2E+02\""},
    {"WriteZeroWithExponent", "write 000000000000 17 -1", "\" 0.0000000000E+00\""},
    {"WriteMostNegativeWidth", "write 7E0000000000 -32768 2", "\"0.13\""},
};

class ToolExpressions : public testing::TestWithParam<ExpressionCase> {};

TEST_P(ToolExpressions, WithArgumentsPrintOneLine) {
  const ExpressionCase& c = GetParam();
  const ToolRun run = runTool(words(c.expression));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, c.result + "\n");
  EXPECT_EQ(run.standardError, "");
}

TEST_P(ToolExpressions, InOneArgumentToo) {
  const ExpressionCase& c = GetParam();
  const ToolRun run = runTool({c.expression});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, c.result + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, ToolExpressions, testing::ValuesIn(expressionCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct MalformedCase {
  const char* name;
  const char* expression;
  const char* message;  // a part of the message
};

const MalformedCase malformedCases[] = {
    {"UnknownName", "pow 810000000000", "unknown expression 'pow'"},
    {"NameCaseMatters", "ADD 810000000000 810000000000", "unknown expression 'ADD'"},
    {"TooFewOperands", "add 810000000000", "2 operands expected: add X Y"},
    {"TooManyOperands", "show 810000000000 810000000000", "1 operand expected: show X"},
    {"ElevenDigits", "show 81000000000", "'81000000000' is not a real"},
    {"ThirteenDigits", "show 8100000000000", "'8100000000000' is not a real"},
    {"NotHexadecimal", "show 81000000000G", "'81000000000G' is not a real"},
    {"HexPrefix", "show 0x8100000000", "'0x8100000000' is not a real"},
    {"IntegerTooLarge", "int 2147483648", "'2147483648' is not a decimal 32-bit integer"},
    {"IntegerNotDecimal", "int 12x", "'12x' is not a decimal 32-bit integer"},
    {"IntegerTwoSigns", "int +-1", "'+-1' is not a decimal 32-bit integer"},
    {"CountNotDecimal", "scale 810000000000 1.5", "'1.5' is not a decimal 32-bit integer"},
    {"ReadWithoutToken", "read", "1 operand expected: read TOKEN"},
    {"ReadTwoTokens", "read 1 2", "1 operand expected: read TOKEN"},
    {"DigitsNotAReal", "digits 7E00", "'7E00' is not a real"},
    {"FormatPrecisionBeyond16Bits", "format 7E0000000000 40000",
     "'40000' is not a decimal 16-bit integer"},
    {"WriteWidthBeyond16Bits", "write 7E0000000000 -32769 2",
     "'-32769' is not a decimal 16-bit integer"},
    {"WriteWithoutDecimals", "write 7E0000000000 8", "3 operands expected: write X W D"},
};

class ToolMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(ToolMalformed, WithArgumentsEndsWithStatusTwoAndOneLine) {
  const MalformedCase& c = GetParam();
  const ToolRun run = runTool(words(c.expression));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

TEST_P(ToolMalformed, OnStandardInputGivesAnErrorLineAndGoesOn) {
  const MalformedCase& c = GetParam();
  const ToolRun run = runTool({}, std::string(c.expression) + "\nint 1\n");
  EXPECT_EQ(run.exitCode, 0);
  const std::string::size_type end = run.standardOutput.find('\n');
  ASSERT_NE(end, std::string::npos);
  const std::string first = run.standardOutput.substr(0, end);
  EXPECT_EQ(first.rfind("error: ", 0), 0u) << first;
  EXPECT_NE(first.find(c.message), std::string::npos) << first;
  EXPECT_EQ(run.standardOutput.substr(end + 1), "810000000000\n");
}

INSTANTIATE_TEST_SUITE_P(Expressions, ToolMalformed, testing::ValuesIn(malformedCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Tool, HelpListsEveryExpression) {
  const ToolRun run = runTool({"help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* name : {"cmp X Y", "add X Y", "sub X Y", "mul X Y", "div X Y", "mul10 X",
                           "scale X N", "int I", "trunc X", "round X", "show X", "read TOKEN",
                           "digits X", "format X P", "write X W D"}) {
    EXPECT_NE(run.standardOutput.find(std::string("  ") + name + " "), std::string::npos) << name;
  }
}

// The options every tool answers: help on standard output, the version.
struct OptionCase {
  const char* name;
  const char* program;
  const char* option;
  const char* output;  // a part of standard output
};

const OptionCase optionCases[] = {
    {"Real6Help", "real6", "--help", "  add X Y "},
    {"Real6ShortHelp", "real6", "-h", "  show X "},
    {"Real6Version", "real6", "--version", "real6 " BATCHSIX_VERSION "\n"},
    {"SortdepthHelp", "sortdepth", "--help", "usage: sortdepth DEPTH [starts|ends] [FILE]"},
    {"SortdepthShortHelp", "sortdepth", "-h", "usage: sortdepth DEPTH"},
    {"SortdepthVersion", "sortdepth", "--version", "sortdepth " BATCHSIX_VERSION "\n"},
};

class ToolOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(ToolOptions, PrintOnStandardOutputAndSucceed) {
  const OptionCase& c = GetParam();
  const ToolRun run = runProgram(c.program, {c.option});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.standardOutput.find(c.output), std::string::npos) << run.standardOutput;
  EXPECT_EQ(run.standardError, "");
}

INSTANTIATE_TEST_SUITE_P(Table, ToolOptions, testing::ValuesIn(optionCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Tool, NoExpressionInArgumentsIsMalformed) {
  const ToolRun run = runTool({" "});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.standardError, "real6: no expression\n");
}

TEST(Tool, StandardInputGivesOneLineForEachLine) {
  // Blanks and tabs between words, a carriage return before the line feed,
  // an empty line, and a last line without a line end.
  const ToolRun run = runTool({},
                              "add 7DCDCCCCCC4C 7ECDCCCCCC4C\r\n"
                              "\n"
                              "  cmp\t810000000000   820000000000  \n"
                              "help\n"
                              "trunc 8200000000A0");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput,
            "7F9A99999919\n"
            "error: no expression\n"
            "less\n"
            "expressions: cmp add sub mul div mul10 scale int trunc round show read digits format "
            "write\n"
            "-2\n");
  EXPECT_EQ(run.standardError, "");
}

TEST(Tool, EmptyStandardInputGivesNothing) {
  const ToolRun run = runTool({}, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "");
}

// Many random expressions, whose lines cross the blocks the tool reads,
// against the library's own results; a million of them take seconds.
TEST(Tool, ManyExpressionsFromStandardInput) {
  constexpr int count = 1000000;
  std::mt19937_64 random(4);
  std::string input;
  std::string expected;
  const auto hex = [](const rtl::Real6& x) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : x.bytes) {
      text += digits[byte >> 4];
      text += digits[byte & 15];
    }
    return text;
  };
  const auto draw = [&random] {
    const std::uint64_t bits = random();
    rtl::Real6 x;
    for (std::size_t i = 0; i < 6; ++i) x.bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return x;
  };
  for (int i = 0; i < count; ++i) {
    const rtl::Real6 x = draw();
    const rtl::Real6 y = draw();
    const bool adding = i % 2 == 0;
    input += (adding ? "add " : "mul ") + hex(x) + " " + hex(y) + "\n";
    const rtl::RealResult result = adding ? rtl::addReal(x, y) : rtl::multiplyReal(x, y);
    expected += (result.failure == rtl::RealFailure::none ? hex(result.value) : "overflow") + "\n";
  }
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run = runTool({}, input);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.standardOutput == expected) << "the results differ";
#ifndef BATCHSIX_SANITIZED
  EXPECT_LT(seconds, 20.0);
#else
  static_cast<void>(seconds);
#endif
}

}  // namespace
