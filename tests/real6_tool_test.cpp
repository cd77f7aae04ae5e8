// The real6 tool as its users run it: the built binary with arguments, and
// with expressions on standard input.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batchsix_version.h"
#include "program_run.h"
#include "rtl/real6.h"
#include "rtl/realtext.h"
#include "rtl/rterror.h"
#include "rtl/textfile.h"
#include "tool_run.h"

namespace {

using testing_support::caseName;
using testing_support::programPath;
using testing_support::runToolIn;
using testing_support::Sandbox;
using testing_support::ToolRun;
using testing_support::ToolStreams;

// Runs a tool in the work directory `files` (for the files an expression
// names).
ToolRun runIn(const Sandbox& files, const std::string& program,
              const std::vector<std::string>& arguments, const std::string& input = "") {
  // The input text goes into the first stream field. The other two name a path to read standard
  // input from and a path to write standard output to;
  // FailedStandardStreamsEndWithAMessageAndStatusTwo needs those and therefore calls runToolIn
  // itself.
  return runToolIn(files, program, arguments, {input, "", ""});
}

// Each call gets a work directory of its own, which goes away with the local Sandbox on return. A
// test that gives the tool files, or looks at what it left behind, has to keep a Sandbox itself
// and call runIn.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& input = "") {
  const Sandbox files;
  return runIn(files, program, arguments, input);
}

// With an empty argument list the tool takes its expressions from standard input, one a line; with
// arguments it evaluates the one expression they make. The tests choose the mode by which of the
// two parameters they fill.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& input = "") {
  return runProgram("real6", arguments, input);
}

// A refused run: status 2, nothing on standard output, and the message
// within what standard error says.
void expectRefused(const ToolRun& run, const char* message) {
  EXPECT_EQ(run.exitCode, 2);
  // A refusal has to come before the first byte of output. This matters for decode of a long file
  // with a piece at its end: the whole records in front of the piece must not have been printed
  // already.
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_NE(run.standardError.find(message), std::string::npos) << run.standardError;
}

// Splits at runs of white space, with no quoting, so a file name that holds a blank cannot pass
// through here. A line of blanks gives an empty list, which would make the tool read standard
// input instead.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) result.push_back(word);
  return result;
}

// A real as the tool writes it: x and the 12 digits of the stored bytes.
std::string hexOf(const rtl::Real6& x) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "x";
  for (const std::uint8_t byte : x.bytes) {
    // Bytes go out in stored order, byte 0 first, and each gives its high four bits before its low
    // four: 0x7D becomes '7' and then 'D'. realOfHex reads the same order back.
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// Takes the 13 characters hexOf writes and passes over the mark without looking at it. There is no
// check of the operand here: std::stoul throws where a pair does not begin as a number, so this is
// for literals of the tests.
rtl::Real6 realOfHex(const std::string& hex) {
  rtl::Real6 x;
  for (std::size_t i = 0; i < 6; ++i) {
    // Byte i sits at characters 1 + 2i and 2 + 2i: for x8200000000A0, i = 0 takes "82" and i = 5
    // takes "A0" from characters 11 and 12.
    x.bytes[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(1 + 2 * i, 2), nullptr, 16));
  }
  return x;
}

// One row serves two tests: one splits the expression into arguments with words, the other passes
// it whole. The result is held without its line end, which the tests add before they compare the
// complete output.
struct ExpressionCase {
  const char* name;
  std::string expression;
  std::string result;
};

// The stored bytes are the exponent in byte 0, then the fraction from its low byte to its high
// byte, with the sign in the top bit of byte 5. Exponent 81 stands for 2^0. So x8200000000A0 has
// exponent 2^1 and A0 = sign 80 + fraction 20; 20/80 in hexadecimal is 0.25, which gives -(1.25 *
// 2) = -2.5.
const ExpressionCase expressionCases[] = {
    {"CompareLess", "cmp x810000000080 x000000000000", "less"},
    {"CompareEqualZeros", "cmp x001234567800 x000000000000", "equal"},
    {"CompareGreater", "cmp x820000000000 x810000000000", "greater"},
    {"AddTenthAndFifth", "add x7DCDCCCCCC4C x7ECDCCCCCC4C", "x7F9A99999919"},
    {"LowerCaseOperands", "add x7dcdcccccc4c x7ecdcccccc4c", "x7F9A99999919"},
    {"UpperCaseMark", "add X7DCDCCCCCC4C 0.2", "x7F9A99999919"},
    {"AddOverflow", "add xFFFFFFFFFF7F xFFFFFFFFFF7F", "overflow"},
    {"SubtractKeepsEightBits", "sub x840000000020 x771CF0F96104", "x8431F0DCFB1F"},
    {"SubtractSelf", "sub x7DCDCCCCCC4C x7DCDCCCCCC4C", "x000000000000"},
    {"MultiplyShortWay", "mul x90000000FF1F x7DCDCCCCCC4C", "x8C656666FE7F"},
    {"MultiplyFullWay", "mul x81CDCCCCCC0C x81CDCCCCCC0C", "x8115AE47E11A"},
    {"MultiplyOverflow", "mul xFFFFFFFFFF7F x820000000000", "overflow"},
    {"MultiplyRoundsUpToTheSmallest", "mul x400100000000 x41FEFFFFFF7F", "x010000000000"},
    {"DivideOneByThree", "div x810000000000 x820000000040", "x7FABAAAAAA2A"},
    {"DivideByZero", "div x810000000000 x000000000000", "zero-divisor"},
    {"ZeroOverZero", "div x000000000000 x000000000000", "zero-divisor"},
    {"DivideOverflow", "div xFFFFFFFFFF7F x800000000000", "overflow"},
    {"TenTimesMinusTenth", "mul10 x7DCDCCCCCCCC", "x810000000000"},
    {"TenTimesLargest", "mul10 xFFFFFFFFFF7F", "overflow"},
    {"ScaleByTenToThe38", "scale x810000000000 38", "xFFB550997616"},
    {"ScaleByTenToTheMinus38", "scale x810000000000 -38", "x0254EDDCC759"},
    {"ScaleOverflow", "scale x820000000000 38", "failed"},
    {"ScaleCountOutOfRange", "scale x810000000000 39", "failed"},
    {"ScaleCountBeyondSixteenBits", "scale x000000000000 100000", "failed"},
    {"IntegerHundredThousand", "int 100000", "x910000005043"},
    {"IntegerSmallest", "int -2147483648", "xA00000000080"},
    {"IntegerWithPlus", "int +1", "x810000000000"},
    {"TruncateMinusTwoAndAHalf", "trunc x8200000000A0", "-2"},
    {"RoundMinusTwoAndAHalf", "round x8200000000A0", "-3"},
    {"TruncateTwoPower31", "trunc xA00000000000", "out-of-range"},
    {"RoundJustBelowTwoPower31", "round x9F00FFFFFF7F", "out-of-range"},
    {"TruncateJustBelowTwoPower31", "trunc x9F00FFFFFF7F", "2147483647"},
    {"ShowTenth", "show x7DCDCCCCCC4C",
     "x7DCDCCCCCC4C sign + exponent 7D (2^-4) fraction 4CCCCCCCCD value "
     "0.1000000000000227373675443232059478759765625"},
    {"ShowMinusTwoAndAHalf", "show x8200000000A0",
     "x8200000000A0 sign - exponent 82 (2^1) fraction 2000000000 value -2.5"},
    {"ShowOddZero", "show x0012345678FF",
     "x0012345678FF sign - exponent 00 (zero) fraction 7F78563412 value 0"},
    {"ShowLargest", "show xFFFFFFFFFF7F",
     "xFFFFFFFFFF7F sign + exponent FF (2^126) fraction 7FFFFFFFFF value "
     "170141183460314489226776631181521715200"},
    {"ShowSmallest", "show x010000000000",
     "x010000000000 sign + exponent 01 (2^-128) fraction 0000000000 value "
     "0.00000000000000000000000000000000000000293873587705571876992184134305561419454666389193021880377"
     "187926569604314863681793212890625"},
    // Reals in text: a token read from a file, the digits, the text and
    // the field of a real.
    {"ReadExponent", "read 1e38", "xFFB550997616"},
    {"ReadThirtyEightZeros", "read 1" + std::string(38, '0'), "xFFB650997616"},
    {"ReadTwoScalings", "read 1e-38", "x0253EDDCC759"},
    {"ReadSmallNegative", "read -.5e-3", "x768D976E1283"},
    {"ReadMinusZero", "read -0", "x000000000000"},
    {"ReadFirst64BytesOnly", "read " + std::string(63, '0') + "7x", "x830000000060"},
    {"ReadMalformed", "read 1.5x", "error 106"},
    {"ReadExponentAlone", "read E5", "error 106"},
    {"ReadBeyondLargest", "read 1.8e38", "error 106"},
    {"DigitsOfEighth", "digits x7E0000000000", "125000000000 -1"},
    {"DigitsOfZero", "digits x000000000000", "000000000000 0"},
    {"DigitsCutNotRounded", "digits x9B00A4A2796B", "123456789124 8"},
    {"DigitsIgnoreTheSign", "digits x82BE9F1A2FDD", "345599999999 0"},
    {"DigitsOfSmallest", "digits x010000000000", "293873587705 -39"},
    {"FormatRoundsHalfAway", "format x7E0000000000 2", "\"0.13\""},
    {"FormatElevenDigits", "format x82BE9F1A2FDD -11", "\"-3.4560000000E+00\""},
    {"FormatDecimalsLimited", "format x82BE9F1A2FDD 30", "\"-3.45600000000\""},
    {"FormatLargest", "format xFFFFFFFFFF7F 2", "\"17014118346" + std::string(28, '0') + ".00\""},
    {"WriteInWidth", "write x82333333332B 8 2", "\"    2.67\""},
    {"WriteNegativeInWidth", "write x82BE9F1A2FDD 8 1", "\"    -3.5\""},
    {"WriteExponentFillsWidth", "write x87FED478E976 17 -1", "\" 1.2345600000E+02\""},
    {"WriteExponentTwoDigitsAtLeast", "write x87FED478E976 0 -1", "\" 1.2E+02\""},
    {"WriteZeroWithExponent", "write x000000000000 17 -1", "\" 0.0000000000E+00\""},
    {"WriteMostNegativeWidth", "write x7E0000000000 -32768 2", "\"0.13\""},
};

class ToolExpressions : public testing::TestWithParam<ExpressionCase> {};

// Words such as overflow, zero-divisor, failed and out-of-range are results, not errors: those
// rows too must end with status 0 and leave standard error empty.
TEST_P(ToolExpressions, WithArgumentsPrintOneLine) {
  const ExpressionCase& c = GetParam();
  const ToolRun run = runTool(words(c.expression));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, c.result + "\n");
  EXPECT_EQ(run.standardError, "");
}

// The tool has to split a single argument at its blanks itself and come to the same line as with
// separate arguments.
TEST_P(ToolExpressions, InOneArgumentToo) {
  const ExpressionCase& c = GetParam();
  const ToolRun run = runTool({c.expression});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, c.result + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, ToolExpressions, testing::ValuesIn(expressionCases),
                         caseName<ExpressionCase>);

// The message is a part of the text, since the same row is looked for in two places: on standard
// error behind the program name when given as arguments, and behind "error: " on standard output
// when given as a line.
struct MalformedCase {
  const char* name;
  const char* expression;
  const char* message;  // a part of the message
};

// Limits are probed one step outside: 2147483648 for 32 bits and -32769 for 16 bits. 1e39 fails by
// its exponent and 1.8e38 by its value, as the largest real is about 1.7014118346e38. Twelve
// characters without the x mark, such as 81000000000G, are taken for a decimal and refused as one.
const MalformedCase malformedCases[] = {
    {"UnknownName", "pow x810000000000", "unknown expression 'pow'"},
    {"NameCaseMatters", "ADD x810000000000 x810000000000", "unknown expression 'ADD'"},
    {"TooFewOperands", "add x810000000000", "2 operands expected: add X Y"},
    {"TooManyOperands", "show x810000000000 x810000000000", "1 operand expected: show X"},
    {"TwelveBytesNeitherHexNorDecimal", "show 81000000000G", "'81000000000G' is not a real"},
    {"HexPrefix", "show 0x8100000000", "'0x8100000000' is not a real"},
    {"DecimalMalformed", "add 1.5x 1", "'1.5x' is not a real"},
    {"DecimalTwoPoints", "add 1 1..2", "'1..2' is not a real"},
    {"DecimalComma", "mul 1,5 2", "'1,5' is not a real"},
    {"DecimalExponentAlone", "show E5", "'E5' is not a real"},
    {"DecimalExponentBeyond38", "show 1e39", "'1e39' is not a real"},
    {"DecimalBeyondLargest", "show 1.8e38", "'1.8e38' is not a real"},
    {"DecimalTwoSigns", "show --1", "'--1' is not a real"},
    {"DecimalLoneSign", "show -", "'-' is not a real"},
    {"IntegerTooLarge", "int 2147483648", "'2147483648' is not a decimal 32-bit integer"},
    {"IntegerNotDecimal", "int 12x", "'12x' is not a decimal 32-bit integer"},
    {"IntegerTwoSigns", "int +-1", "'+-1' is not a decimal 32-bit integer"},
    {"CountNotDecimal", "scale x810000000000 1.5", "'1.5' is not a decimal 32-bit integer"},
    {"ReadWithoutToken", "read", "1 operand expected: read TOKEN"},
    {"ReadTwoTokens", "read 1 2", "1 operand expected: read TOKEN"},
    {"DigitsNotAReal", "digits 7E0G", "'7E0G' is not a real"},
    {"HelpOfAnUnknownName", "help pow", "unknown expression 'pow'"},
    {"HelpOfTwoNames", "help add mul", "help takes one expression name at most"},
    {"FormatPrecisionBeyond16Bits", "format x7E0000000000 40000",
     "'40000' is not a decimal 16-bit integer"},
    {"WriteWidthBeyond16Bits", "write x7E0000000000 -32769 2",
     "'-32769' is not a decimal 16-bit integer"},
    {"WriteWithoutDecimals", "write x7E0000000000 8", "3 operands expected: write X W D"},
};

class ToolMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(ToolMalformed, WithArgumentsEndsWithStatusTwoAndOneLine) {
  const MalformedCase& c = GetParam();
  const ToolRun run = runTool(words(c.expression));
  expectRefused(run, c.message);
  // The first line feed must also be the last character, so the message is exactly one line. For
  // an empty text both sides would be npos, find's result and 0 - 1 wrapped round, so this relies
  // on expectRefused having asked for the message.
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

TEST_P(ToolMalformed, OnStandardInputGivesAnErrorLineAndGoesOn) {
  const MalformedCase& c = GetParam();
  // The valid second line shows that the run goes on after the failure. The status then is 1, for
  // a failed line, where the same expression given as arguments ends with 2.
  const ToolRun run = runTool({}, std::string(c.expression) + "\nint 1\n");
  EXPECT_EQ(run.exitCode, 1) << "a line failed";
  const std::string::size_type end = run.standardOutput.find('\n');
  // Has to stop the test here: with end at npos, end + 1 below would wrap to 0, and the comparison
  // of the rest would be made with the whole output.
  ASSERT_NE(end, std::string::npos);
  const std::string first = run.standardOutput.substr(0, end);
  // rfind with position 0 can match at the start alone, so this asks for a prefix and does not
  // search the rest of the line.
  EXPECT_EQ(first.rfind("error: ", 0), 0u) << first;
  EXPECT_NE(first.find(c.message), std::string::npos) << first;
  EXPECT_EQ(run.standardOutput.substr(end + 1), "x810000000000\n");
}

INSTANTIATE_TEST_SUITE_P(Expressions, ToolMalformed, testing::ValuesIn(malformedCases),
                         caseName<MalformedCase>);

TEST(Tool, HelpListsEveryExpression) {
  const ToolRun run = runTool({"help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* name :
       {"cmp X Y", "add X Y", "sub X Y", "mul X Y", "div X Y", "mul10 X", "scale X N", "int I",
        "trunc X", "round X", "show X", "read TOKEN", "digits X", "format X P", "write X W D",
        "decode FILE", "encode TEXT BINARY"}) {
    // The blanks around the name keep a match from beginning or ending inside a longer word, so
    // the entry for "mul X Y" has to be there in its own right beside that for "mul10 X".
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

// The version rows join the macro to the literals around it at compile time, so they follow a new
// version by themselves; BATCHSIX_VERSION has to stay a string literal for that.
const OptionCase optionCases[] = {
    {"Real6Help", "real6", "--help", "  add X Y "},
    {"Real6ShortHelp", "real6", "-h", "  show X "},
    {"Real6Version", "real6", "--version", "real6 " BATCHSIX_VERSION "\n"},
    {"SortdepthHelp", "sortdepth", "--help", "usage: sortdepth [--] DEPTH [starts|ends] [FILE]"},
    {"SortdepthShortHelp", "sortdepth", "-h", "usage: sortdepth [--] DEPTH"},
    {"SortdepthVersion", "sortdepth", "--version", "sortdepth " BATCHSIX_VERSION},
};

class ToolOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(ToolOptions, PrintOnStandardOutputAndSucceed) {
  const OptionCase& c = GetParam();
  const ToolRun run = runProgram(c.program, {c.option});
  EXPECT_EQ(run.exitCode, 0);
  // The text is searched, not compared, so the help may grow without a change here. The row that
  // ends in a line feed also pins that nothing follows the version on its line.
  EXPECT_NE(run.standardOutput.find(c.output), std::string::npos) << run.standardOutput;
  EXPECT_EQ(run.standardError, "");
}

INSTANTIATE_TEST_SUITE_P(Table, ToolOptions, testing::ValuesIn(optionCases), caseName<OptionCase>);

TEST(Tool, NoExpressionInArgumentsIsMalformed) {
  // Passed directly and not through words, which would drop the blank and leave no argument. One
  // blank argument still counts as arguments, so the tool answers with status 2 and does not turn
  // to standard input.
  const ToolRun run = runTool({" "});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.standardError, "real6: no expression\n");
}

// The help tells the rule of the operands, with arguments and on
// standard input alike.
TEST(Tool, HelpStatesTheOperandRuleAndTheExitStatus) {
  // Parts that contain a line feed pin the place where the help breaks its lines too: wrapping the
  // text anew makes this test fail although the wording is the same.
  const std::string help = runTool({"--help"}).standardOutput;
  for (const char* part :
       {"x7DCDCCCCCC4C  x and 12 hexadecimal digits", "any other word is a decimal number",
        "(123456789012 too)", "so a result is an operand of the same\nvalue",
        "1 when any line failed", "2 when standard\noutput could not be written"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

// The command line: "--" ends the options, options stand alone, help of
// one expression, and usage errors on standard error with status 2.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  int exitCode;
  std::string standardOutput;
  std::string standardError;
};

// Has to stand above commandLineCases: both are built at run time when the program starts, in the
// order they are written here, and the rows of the table copy this text into theirs.
const std::string realOperandHelp =
    "a real: x and 12 hexadecimal digits (the stored bytes), or a decimal number\n";

// The sums can be followed by hand: 1 + 2 = 3 is 1.5 * 2^1, so the exponent is 82 and byte 5 is
// 40, half of 80. In the same way -5 is -(1.25 * 2^2): exponent 83, and byte 5 is sign 80 +
// fraction 20 = A0.
const CommandLineCase commandLineCases[] = {
    {"DoubleDashEndsTheOptions", {"--", "add", "1", "2"}, "", 0, "x820000000040\n", ""},
    {"DoubleDashThenOneArgument", {"--", "add 1 2"}, "", 0, "x820000000040\n", ""},
    {"DoubleDashAloneReadsStandardInput", {"--"}, "int 1\n", 0, "x810000000000\n", ""},
    {"OptionAfterDoubleDashIsAWord",
     {"--", "--help"},
     "",
     2,
     "",
     "real6: unknown expression '--help' (real6 help lists them)\n"},
    {"UnknownOption",
     {"-x", "add", "1", "2"},
     "",
     2,
     "",
     "real6: unknown option '-x' (real6 help tells the usage)\n"},
    {"OptionStandsAlone",
     {"--version", "add"},
     "",
     2,
     "",
     "real6: '--version' stands alone (real6 help tells the usage)\n"},
    {"NegativeOperandIsNoOption", {"int", "-5"}, "", 0, "x8300000000A0\n", ""},
    {"HelpOfOneExpression",
     {"help", "add"},
     "",
     0,
     "real6 add X Y\n  X + Y: a real, or overflow\n  X       " + realOperandHelp + "  Y       " +
         realOperandHelp,
     ""},
    {"HelpOfOneExpressionInOneArgument",
     {"help scale"},
     "",
     0,
     "real6 scale X N\n  X * 10^N: a real, or failed (N outside -38..38, or overflow)\n"
     "  X       " +
         realOperandHelp + "  N       a decimal integer, -2147483648 to 2147483647\n",
     ""},
    {"HelpOfOneExpressionOnStandardInput",
     {},
     "help write\n",
     0,
     "real6 write X W D\n  the bytes written for X, width W and D decimals, in double quotes\n"
     "  X       " +
         realOperandHelp +
         "  W       a decimal integer, -32768 to 32767\n"
         "  D       a decimal integer, -32768 to 32767\n",
     ""},
    {"HelpOfAnUnknownExpression",
     {"help", "pow"},
     "",
     2,
     "",
     "real6: unknown expression 'pow' (real6 help lists them)\n"},
    {"HelpOfTwoExpressions",
     {"help", "add", "mul"},
     "",
     2,
     "",
     "real6: help takes one expression name at most\n"},
    // Every line is answered; the status tells whether one failed.
    {"EveryLineValid",
     {},
     "int 1\nhelp\n\tadd 1 2\n",
     0,
     "x810000000000\nexpressions: cmp add sub mul div mul10 scale int trunc round show read "
     "digits format write decode encode\nx820000000040\n",
     ""},
    {"OneLineFailedAmongValidOnes",
     {},
     "int 1\npow 2\nint 2\n",
     1,
     "x810000000000\nerror: unknown expression 'pow' (real6 help lists them)\nx820000000000\n",
     ""},
    {"ALineWithAFailedFile", {}, "decode absent.bin\nint 1\n", 1, "", ""},
};

class ToolCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(ToolCommandLine, GivesItsOutputMessageAndStatus) {
  const CommandLineCase& c = GetParam();
  const ToolRun run = runTool(c.arguments, c.input);
  EXPECT_EQ(run.exitCode, c.exitCode);
  // Marks the row with the absent file: the message ends with the host's own reason, so its start
  // alone is compared. Another row that expects status 1 has to give its full output, or it would
  // land here and be held against absent.bin.
  if (c.standardOutput.empty() && c.exitCode == 1) {
    EXPECT_EQ(run.standardOutput.rfind("error: cannot open 'absent.bin': ", 0), 0u)
        << run.standardOutput;
  } else {
    EXPECT_EQ(run.standardOutput, c.standardOutput);
  }
  // With expressions on standard input a failed line is reported among the results, so standard
  // error stays empty even where the status is 1.
  EXPECT_EQ(run.standardError, c.standardError);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolCommandLine, testing::ValuesIn(commandLineCases),
                         caseName<CommandLineCase>);

// A word named in a message is cut to its first 64 bytes, and its bytes
// that do not print are shown by their values, so that no message floods
// or drives the terminal.
TEST(Tool, MessagesQuoteWordsCutAndEscaped) {
  // The end of the message comes after the quoted word however long that was, so a comparison of
  // the whole text shows both that the word was cut and that nothing behind it was lost.
  const std::string rest =
      " is not a real: x and 12 hexadecimal digits (the stored bytes, byte 0 first), or a "
      "decimal number\n";
  struct Case {
    std::string word;
    std::string quoted;
  };
  // 64 bytes exactly are quoted whole, without the three points; they follow just where something
  // was cut. The literal with the control bytes is written in two pieces because a hexadecimal
  // escape takes in every hexadecimal digit behind it: \x01b would be read as one character.
  for (const Case& c : std::vector<Case>{
           {std::string(20000, 'y'), "'" + std::string(64, 'y') + "'..."},
           {std::string(64, 'y'), "'" + std::string(64, 'y') + "'"},
           {"a\x01"
            "b\x1b[2J\x7f\xff",
            "'a\\x01b\\x1B[2J\\x7F\\xFF'"},
           {std::string(70, '\x9b'), "'" +
                                         [] {
                                           std::string escaped;
                                           // The limit counts bytes of the word, not the
                                           // characters shown: 64 bytes of 9B are shown as four
                                           // characters each, 256 in all, and the remaining 6 of
                                           // the 70 give way to the three points.
                                           for (int i = 0; i < 64; ++i) escaped += "\\x9B";
                                           return escaped;
                                         }() +
                                         "'..."},
       }) {
    const ToolRun run = runTool({"show", c.word});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.standardError, "real6: " + c.quoted + rest);
  }
  // A line of a megabyte on standard input: one short line answers it.
  const ToolRun line = runTool({}, "show " + std::string(1 << 20, 'y') + "\n");
  // 1 << 20 is 1048576 bytes, well under the 16777216 at which a line is refused for its length,
  // so the line is still taken apart and the answer is about its operand.
  EXPECT_EQ(line.standardOutput, "error: '" + std::string(64, 'y') + "'..." + rest);
  const ToolRun unknown = runTool({std::string(100, 'q'), "1"});
  EXPECT_EQ(unknown.standardError, "real6: unknown expression '" + std::string(64, 'q') +
                                       "'... (real6 help lists them)\n");
}

// read and write work on a file held in memory: nothing in the current
// folder is read, made or changed, even a file of the name they use.
TEST(Tool, TextExpressionsTouchNoFileOfTheFolder) {
  const Sandbox files;
  // A decoy: if read or write went through a real file of this name, either the results below
  // would change or these bytes would.
  files.write("real6.txt", "9\r\n");
  const ToolRun run = runIn(files, "real6", {}, "read 1.5\nwrite 2.675 8 2\nread 7\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "x810000000040\n\"    2.67\"\nx830000000060\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(files.directory())) {
    names.push_back(entry.path().filename().string());
  }
  // One name is expected, so the order in which the directory is listed, which the standard leaves
  // open, does not matter. A temporary file left by the tool would show up as a second name.
  EXPECT_EQ(names, std::vector<std::string>{"real6.txt"});
  EXPECT_EQ(files.read("real6.txt"), std::optional<std::string>("9\r\n"));
}

// Every real in a result is spelt as an operand of the same value: the
// results of every kind of expression that gives a real, fed back to
// show (which prints the operand's bytes) and to cmp against the same
// expression's decimal operands; and an integer result read as a real is
// the real equal to it.
TEST(Tool, EveryResultReadBackIsTheSameValue) {
  std::vector<std::string> expressions = {"add 0.1 0.2",
                                          "sub 0.1 0.1",
                                          "sub 0 1e-38",
                                          "mul -0.1 0.3",
                                          "div 1 3",
                                          "div -1 7",
                                          "mul10 -0.1",
                                          "scale 1 -38",
                                          "scale 1.7 38",
                                          "int -2147483648",
                                          "int 0",
                                          "int 2147483647",
                                          "read 1e-38",
                                          "read -.5e-3",
                                          "read 1.7014118346e38",
                                          "read 2.9e-39",
                                          "read -0",
                                          "add x000000000080 x0012345678FF",
                                          "sub xFFFFFFFFFF7F x010000000000",
                                          "mul x010000000000 x810000000000",
                                          "div x010000000000 x820000000000",
                                          "trunc 2147483647.5",
                                          "round -2147483647.5",
                                          "trunc -0.9",
                                          "round 0.5",
                                          "round -2.5"};
  // The seed is fixed and the standard defines the sequence of this generator, so a failure comes
  // back with the same operands on each run and each platform.
  std::mt19937_64 random(14);
  const char* operations[] = {"add", "sub", "mul", "div"};
  for (int i = 0; i < 400; ++i) {
    rtl::Real6 x;
    rtl::Real6 y;
    const std::uint64_t bits = random();
    // x takes the low 48 bits of the number, the lowest byte first, so every bit pattern can
    // occur: zeros with other bits set, both signs and the extreme exponents.
    for (std::size_t b = 0; b < 6; ++b) {
      x.bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
      y.bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b + 16) ^ bits >> 40);
    }
    expressions.push_back(std::string(operations[i % 4]) + " " + hexOf(x) + " " + hexOf(y));
  }
  std::string input;
  for (const std::string& e : expressions) input += e + "\n";
  const ToolRun first = runTool({}, input);
  // Status 0 is expected although some of the random operands overflow or divide by zero: those
  // answers are results, and no line counts as failed because of them.
  ASSERT_EQ(first.exitCode, 0) << first.standardOutput;
  std::istringstream lines(first.standardOutput);
  std::vector<std::string> results;
  std::string again;
  for (std::string line; std::getline(lines, line);) {
    // These words are no numbers and cannot be given back as operands. They are left out of
    // results too, so that results and the second run's lines stay in step.
    if (line == "overflow" || line == "zero-divisor" || line == "out-of-range") continue;
    results.push_back(line);
    again += "show " + line + "\n";
    // An integer result asks two lines of the second run, a real just one. The loop that reads the
    // answers has to take the same number of lines for each, or every later comparison is shifted.
    if (line[0] != 'x') again += "int " + line + "\n";  // an integer
  }
  // Guards against a test that passes because nearly everything was dropped: of the 426
  // expressions, more than 213 must have left a result to read back.
  ASSERT_GT(results.size(), expressions.size() / 2);
  const ToolRun second = runTool({}, again);
  ASSERT_EQ(second.exitCode, 0) << second.standardOutput;
  std::istringstream shown(second.standardOutput);
  for (const std::string& result : results) {
    std::string line;
    ASSERT_TRUE(std::getline(shown, line));
    if (result[0] == 'x') {
      EXPECT_EQ(line.substr(0, result.size() + 1), result + " ") << line;
      continue;
    }
    std::string real;
    ASSERT_TRUE(std::getline(shown, real));
    // show gives the bytes of the integer read as a decimal, and int gives the bytes of the
    // integer converted; the two must agree. For "round -2.5" the result is -3, and both lines
    // begin with x8200000000C0: 3 is 1.5 * 2^1, and C0 is sign 80 + fraction 40.
    EXPECT_EQ(line.substr(0, 14), real + " ") << result << " read as a decimal";
  }
}

// Twelve digits are a decimal number like any other: the same value as
// the same digits with a point after them, which were always a decimal.
TEST(Tool, TwelveDigitDecimalsAreDecimals) {
  for (const auto& [twelve, pointed] : std::vector<std::pair<std::string, std::string>>{
           {"add 100000000000 1", "add 100000000000. 1"},
           {"format 549755813888 2", "format 549755813888. 2"},
           {"sub 810000000000 1", "sub 810000000000. 1"},
           {"show 000000000001", "show 000000000001."},
           {"mul 999999999999 -1", "mul 999999999999. -1"},
           {"trunc 123456789012", "trunc 123456789012."},
       }) {
    const ToolRun run = runTool({twelve});
    EXPECT_EQ(run.exitCode, 0) << twelve << ": " << run.standardError;
    // The two spellings are compared with each other, so no expected value is needed for each
    // pair. The spelling with the point cannot be mistaken for bare digits.
    EXPECT_EQ(run.standardOutput, runTool({pointed}).standardOutput) << twelve;
  }
  // Eleven digits are kept when a real is written: 549755813888 is rounded to 54975581389 and
  // filled up with a zero, so the last two digits differ from the operand.
  EXPECT_EQ(runTool({"format 549755813888 2"}).standardOutput, "\"549755813890.00\"\n");
  EXPECT_EQ(runTool({"cmp 100000000000 1e11"}).standardOutput, "equal\n");
}

#if !defined(_WIN32)
// Standard output that cannot be written, and standard input that cannot
// be read: a message on standard error and status 2, in every mode.
TEST(Tool, FailedStandardStreamsEndWithAMessageAndStatusTwo) {
  // /dev/full is a Linux device on which every write fails for want of space, and the words after
  // the last colon are the system's own for that error.
  const std::string full = "real6: cannot write standard output: No space left on device\n";
  const Sandbox files;
  struct Case {
    std::vector<std::string> arguments;
    ToolStreams streams;
    std::string message;
  };
  // In the third row the line "pow" fails as well, which alone would mean status 1; the output
  // that could not be written takes precedence and makes it 2. The last row gives a directory as
  // standard input, which opens but cannot be read.
  for (const Case& c : std::vector<Case>{
           {{"add", "1", "2"}, {"", "", "/dev/full"}, full},
           {{"--help"}, {"", "", "/dev/full"}, full},
           {{}, {"int 1\npow\n", "", "/dev/full"}, full},
           {{},
            {"", files.directory().string(), ""},
            "real6: cannot read standard input: Is a directory\n"},
       }) {
    const ToolRun run = runToolIn(files, "real6", c.arguments, c.streams);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_EQ(run.standardError, c.message);
  }
}
#endif

// Five lines go in and five come out in the same order, the failed one included. help is shortened
// to one line here, while as an argument it prints an entry with the operands of every expression.
TEST(Tool, StandardInputGivesOneLineForEachLine) {
  // Blanks and tabs between words, a carriage return before the line feed,
  // an empty line, and a last line without a line end.
  const ToolRun run = runTool({},
                              "add x7DCDCCCCCC4C x7ECDCCCCCC4C\r\n"
                              "\n"
                              "  cmp\tx810000000000   x820000000000  \n"
                              "help\n"
                              "trunc x8200000000A0");
  EXPECT_EQ(run.exitCode, 1) << "the empty line is no expression";
  EXPECT_EQ(run.standardOutput,
            "x7F9A99999919\n"
            "error: no expression\n"
            "less\n"
            "expressions: cmp add sub mul div mul10 scale int trunc round show read digits format "
            "write decode encode\n"
            "-2\n");
  EXPECT_EQ(run.standardError, "");
}

// A line of more than 16 MiB is answered with one short error line, as
// soon as it is seen to be that long; its rest is passed over, and the
// lines after it are answered as ever.
TEST(Tool, LineLongerThanTheLongestIsAnsweredAndPassedOver) {
  // "show " and 2^24 letters make 16777221 bytes, 5 over the limit. The first end closes the line
  // right there; the second goes on for another mebibyte, all of which must be passed over without
  // a second error line.
  for (const std::string& end : {std::string("\n"), std::string(1 << 20, 'y') + "\n"}) {
    const ToolRun run =
        runTool({}, "add 1 1\nshow " + std::string(1 << 24, 'y') + end + "trunc 2.5\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardOutput, "x820000000000\nerror: a line longer than 16777216 bytes\n2\n");
  }
}

// No bytes at all are no line, so nothing is answered and the status is 0. A lone line feed, by
// contrast, is an empty line and gives "error: no expression".
TEST(Tool, EmptyStandardInputGivesNothing) {
  const ToolRun run = runTool({}, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "");
}

// Many random expressions, whose lines cross the blocks the tool reads,
// against the library's own results.
TEST(Tool, ManyExpressionsFromStandardInput) {
  constexpr int count = 1000000;
  std::mt19937_64 random(4);
  std::string input;
  std::string expected;
  // Captures the generator by reference, so each call moves the sequence on. One 64-bit number
  // gives one real, from its low 48 bits.
  const auto draw = [&random] {
    const std::uint64_t bits = random();
    rtl::Real6 x;
    for (std::size_t i = 0; i < 6; ++i) x.bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return x;
  };
  for (int i = 0; i < count; ++i) {
    // x and y are drawn in two statements on purpose of order: as arguments of one call they could
    // be drawn in either order, and the operands would depend on the compiler.
    const rtl::Real6 x = draw();
    const rtl::Real6 y = draw();
    const bool adding = i % 2 == 0;
    input.append(adding ? "add " : "mul ")
        .append(hexOf(x))
        .append(" ")
        .append(hexOf(y))
        .append("\n");
    // Overflow is the one failure expected of adding and multiplying, so anything other than none
    // is written as that word. The library runs in this process and the tool in its own.
    const rtl::RealResult result = adding ? rtl::addReal(x, y) : rtl::multiplyReal(x, y);
    expected +=
        (result.failure == rtl::RealFailure::none ? hexOf(result.value) : "overflow") + "\n";
  }
  const ToolRun run = runTool({}, input);
  EXPECT_EQ(run.exitCode, 0);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a failure, and they
  // hold up to 14 bytes for each of a million lines.
  EXPECT_TRUE(run.standardOutput == expected) << "the results differ";
}

// ---------------------------------------------------------------------------
// Decimal operands: read as a program reads them from its input.
// ---------------------------------------------------------------------------

// The six bytes a word gives as an operand: the start of what show prints.
struct DecimalCase {
  const char* name;
  std::string word;
  const char* bytes;
};

// The bytes belong to a spelling, not just to a value: 1e38 and 1 with 38 zeros differ in byte 1,
// B5 against B6. A $ after the exponent letter starts a hexadecimal exponent, so 1e$A is 1e10. In
// the row of 64 bytes, 63 zeros and the 7 fill the limit and the x behind them is not seen; 7 is
// 1.75 * 2^2, hence exponent 83 and byte 5 = 60.
const DecimalCase decimalCases[] = {
    {"PointFirst", ".5", "x800000000000"},
    {"PointLast", "5.", "x830000000020"},
    {"PlusPoint", "+.5", "x800000000000"},
    {"SmallNegative", "-.5e-3", "x768D976E1283"},
    {"Exponent", "1e5", "x910000005043"},
    {"ExponentSignedWithZero", "1E+05", "x910000005043"},
    {"HexadecimalExponent", "1e$A", "xA20000F90215"},
    {"MinusZero", "-0.0", "x000000000000"},
    {"PointAlone", ".", "x000000000000"},
    {"Tenth", "0.1", "x7DCDCCCCCC4C"},
    {"TwoPointSixSevenFive", "2.675", "x82333333332B"},
    {"MinusThreePointFourFiveSix", "-3.456", "x82BE9F1A2FDD"},
    {"TenToThe38", "1e38", "xFFB550997616"},
    {"ThirtyEightZeros", "1" + std::string(38, '0'), "xFFB650997616"},
    {"TenToTheMinus38", "1e-38", "x0253EDDCC759"},
    {"NearLargest", "1.7014118346e38", "xFFFEFFFFFF7F"},
    {"NearSmallest", "3e-39", "x01FF271EAB02"},
    {"UnderflowIsZero", "1e-63", "x000000000000"},
    {"OnlyTheFirst64BytesCount", std::string(63, '0') + "7x", "x830000000060"},
    {"ElevenDigits", "81000000000", "xA50050CFDF16"},
    // Twelve digits without the mark are a decimal like any other, whatever
    // the digits: with a point, a sign or an exponent letter or without.
    {"TwelveDecimalDigits", "123456789012", "xA5A0D0C8F465"},
    {"TwelveDigitsWithPoint", "123456789012.", "xA5A0D0C8F465"},
    {"TwelveDigitsWithSign", "+123456789012", "xA5A0D0C8F465"},
    {"TwelveDigitsOneHundredBillion", "100000000000", "xA50040B7433A"},
    {"TwelveDigitsTwoToThe39", "549755813888", "xA80000000000"},
    {"TwelveCharactersWithExponent", "1000000000E1", "xA20000F90215"},
    {"SignedWithExponent", "+1000000000E1", "xA20000F90215"},
};

// googletest puts the instances of this class under the name Table/ToolDecimals, so the plain
// tests called ToolDecimals below form a suite of their own and use no parameter.
class ToolDecimals : public testing::TestWithParam<DecimalCase> {};

TEST_P(ToolDecimals, GiveTheBytesTheReaderGives) {
  const DecimalCase& c = GetParam();
  const ToolRun run = runTool({"show", c.word});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  // 14 characters are the mark, 12 digits and the blank after them; the blank shows that the bytes
  // end there. On an empty output substr gives an empty text, so the comparison fails without
  // throwing.
  EXPECT_EQ(run.standardOutput.substr(0, 14), std::string(c.bytes) + " ");
}

INSTANTIATE_TEST_SUITE_P(Table, ToolDecimals, testing::ValuesIn(decimalCases),
                         caseName<DecimalCase>);

TEST(ToolDecimals, AddTenthAndFifthIsThreeTenths) {
  EXPECT_EQ(runTool({"add", "0.1", "0.2"}).standardOutput, "x7F9A99999919\n");
  // The sum of 0.1 and 0.2 and the decimal 0.3 come to the same six bytes here, so cmp can say
  // equal without a tolerance.
  EXPECT_EQ(runTool({"cmp 0.3 x7F9A99999919"}).standardOutput, "equal\n");
  EXPECT_EQ(runTool({"format", "-3.456", "2"}).standardOutput, "\"-3.46\"\n");
}

// Every byte in every one of the thirteen places of a word of the stored
// bytes: the mark in either case and hexadecimal digits in either case keep
// it the stored bytes; any other byte makes it a decimal, which the
// library's parser reads ("+10000000000" for the mark, "10000000000." and
// ".10000000000" for a digit) or refuses, and a control byte always ends
// it. The digits are taken eight bytes at a time, so every place and
// every byte matters.
TEST(ToolDecimals, EveryByteInEveryPlaceOfTheStoredBytes) {
  // One place is changed at a time and the other twelve keep these characters. The words go
  // through standard input because one of the bytes is 0, which would end a command-line argument
  // but is an ordinary byte in a stream.
  const std::string base = "x810000000000";
  std::string expressions;
  std::vector<std::string> expected;
  for (std::size_t place = 0; place < base.size(); ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      // Bytes that end a line or a word on standard input.
      if (byte == '\n' || byte == '\r' || byte == ' ' || byte == '\t') continue;
      std::string word = base;
      word[place] = static_cast<char>(byte);
      expressions += "show " + word + "\n";
      const char c = static_cast<char>(byte);
      // Place 0 accepts the mark alone and the other places accept digits alone: an x in place 5
      // or a 7 in place 0 takes the word out of the stored-bytes form.
      const bool kept =
          place == 0 ? c == 'x' || c == 'X'
                     : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
      if (kept) {
        std::string upper = word;
        // The tool prints its digits in capitals, whatever case they were given in. The detour
        // through unsigned char is needed because std::toupper is undefined for negative values
        // other than EOF.
        for (char& u : upper) u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
        // The mark is the exception to the capitals: it is printed as a small x, and the loop
        // above has just turned it into X.
        upper[0] = 'x';
        expected.push_back(upper);
      } else {
        const rtl::ParsedReal parsed =
            rtl::parseReal(reinterpret_cast<const std::uint8_t*>(word.data()), word.size());
        // The parser must have used up the whole word: with characters left over, it read just a
        // number at the front. Bytes up to the blank are ruled out beforehand, without regard to
        // what the parser makes of them.
        const bool read = byte > ' ' && !parsed.failed && parsed.charactersLeft == 0;
        expected.push_back(read ? hexOf(parsed.value) : "error");
      }
    }
  }
  const ToolRun run = runTool({}, expressions);
  std::istringstream lines(run.standardOutput);
  std::size_t decimals = 0;
  // Answers are matched to words by position alone, so a missing line has to end the test at once;
  // otherwise each later word would be held against its neighbour's answer.
  for (const std::string& result : expected) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    if (result == "error") {
      EXPECT_EQ(line.rfind("error: '", 0), 0u) << line;
    } else {
      EXPECT_EQ(line.substr(0, 14), result + " ") << line;
      if (result.substr(1) != base.substr(1)) ++decimals;
    }
  }
  EXPECT_GT(decimals, 0u) << "some words are decimals";
}

// Binds the file variable to a file name of at most 79 bytes.
void bindTo(rtl::TextFile& file, const std::string& name) {
  // A fatal assertion leaves this function and not the test that called it, which goes on with a
  // file that was not bound. It also needs a function returning void.
  ASSERT_LT(name.size(), 80u) << name;
  rtl::Text255 text;
  text.setLength(static_cast<std::uint8_t>(name.size()));
  // The characters of a Text255 are counted from 1, so character i of the name goes to i + 1.
  for (std::size_t i = 0; i < name.size(); ++i) text[i + 1] = static_cast<std::uint8_t>(name[i]);
  rtl::bindText(file, text);
}

// Random tokens of the reader's syntax and near it (signs, points, digits,
// exponents, stray letters), each a line of a file: what readReal and
// skipLine make of each line, in this process, is what the tool must make
// of the same word as an operand, or it must refuse the word.
TEST(ToolDecimals, AgreeWithTheLibrarysReaderOnRandomTokens) {
  std::mt19937 random(11);
  // Needs at least one character to choose from: for an empty text, size() - 1 would wrap to the
  // largest value. How the distribution turns numbers into choices is up to the standard library,
  // so the tokens can differ between platforms in spite of the fixed seed.
  const auto pick = [&random](std::string_view from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  // Both ends are included, so count(3) == 0 holds once in four times, count(2) != 0 twice in
  // three, and a loop from count(14) adds 0 to 14 digits.
  const auto count = [&random](int most) {
    return std::uniform_int_distribution<int>(0, most)(random);
  };
  std::vector<std::string> tokens;
  while (tokens.size() < 3000) {
    std::string token;
    if (count(3) == 0) token += pick("+-");
    for (int i = count(14); i > 0; --i) token += pick("0123456789");
    if (count(2) != 0) token += '.';
    for (int i = count(14); i > 0; --i) token += pick("0123456789");
    if (count(2) == 0) {
      token += pick("eE");
      if (count(1) == 0) token += pick("+-");
      if (count(6) == 0) token += '$';
      for (int i = count(3); i > 0; --i) token += pick("0123456789");
    }
    if (count(20) == 0)
      token.insert(static_cast<std::size_t>(count(static_cast<int>(token.size()))), 1,
                   pick("x.,+e"));
    // Twelve digits are a decimal too: many of them.
    if (count(8) == 0) token = std::to_string(random() % 900000000000 + 100000000000);
    // An empty token would make a "show" without an operand, which is refused with another message
    // than the one expected below. Since the loop counts the tokens kept, skipping one still
    // leaves 3000.
    if (token.empty()) continue;
    tokens.push_back(token);
  }

  const Sandbox files;
  std::string text;
  std::string expressions;
  // Both texts are built in one pass, so line i of the file and line i of the tool's input hold
  // the same token.
  for (const std::string& token : tokens) {
    text += token + "\r\n";
    expressions += "show " + token + "\n";
  }
  files.write("tokens.txt", text);
  rtl::TextFile file{};
  bindTo(file, files.path("tokens.txt").string());
  // IoResult is shared by the whole process, so it is cleared first: an error left by earlier work
  // would otherwise look like a failure to open this file.
  rtl::IoResult = 0;
  rtl::openRead(file);
  ASSERT_EQ(rtl::IoResult, 0);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const rtl::Real6 value = rtl::readReal(file);
    // The error has to be noted before it is cleared, and cleared before skipLine, so that neither
    // the skip nor the next readReal starts with an old error. The skip then drops whatever a
    // refused token left unread and keeps the loop at one token a line.
    expected.push_back(rtl::IoResult == 0 ? hexOf(value) : "error");
    rtl::IoResult = 0;
    rtl::skipLine(file);
  }
  rtl::closeText(file);
  // Leaves no error behind for the other tests that run in this process and use the same variable.
  rtl::IoResult = 0;

  const ToolRun run = runTool({}, expressions);
  std::istringstream lines(run.standardOutput);
  std::size_t refused = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << "no line for " << tokens[i];
    if (expected[i] == "error") {
      ++refused;
      // The whole line can be compared because a token has at most 37 characters, all of them
      // printable: the message neither cuts nor escapes it.
      EXPECT_EQ(line, "error: '" + tokens[i] +
                          "' is not a real: x and 12 hexadecimal digits (the stored bytes, byte 0 "
                          "first), or a decimal number");
    } else {
      EXPECT_EQ(line.substr(0, 13), expected[i]) << tokens[i];
    }
  }
  // Both outcomes are well represented.
  EXPECT_GT(refused, tokens.size() / 10);
  // Of 3000 tokens, more than 300 and fewer than 2700 must be refused. If a change to the token
  // mix made nearly all of them valid or invalid, agreement would show little.
  EXPECT_LT(refused, tokens.size() * 9 / 10);
}

// ---------------------------------------------------------------------------
// Files of six-byte records.
// ---------------------------------------------------------------------------

std::string recordsOf(const std::vector<rtl::Real6>& values) {
  std::string bytes;
  // The length 6 is given because a record may hold zero bytes, at which a plain character pointer
  // would end. Records follow each other without separators.
  for (const rtl::Real6& x : values) bytes.append(reinterpret_cast<const char*>(x.bytes.data()), 6);
  return bytes;
}

// The line decode gives a record: the hex digits, a blank and the field
// writeReal writes with width 17 in exponent notation.
std::string decodedLine(const rtl::Real6& x) {
  // A negative precision asks for exponent notation, here with 11 digits. The field has 17
  // characters with a blank or a minus in front, so a positive real is preceded by two blanks in
  // the line and a negative one by a blank and its sign.
  const rtl::RealText text = rtl::formatReal(x, -11);
  return hexOf(x) + " " +
         std::string(reinterpret_cast<const char*>(text.characters()), text.length()) + "\n";
}

// Every kind of record: zeros with and without other bits, the extremes,
// both signs, and many random ones.
std::vector<rtl::Real6> sampleRecords() {
  // 10 chosen records and 5000 random ones, 30060 bytes. The all-zero record has to stay first:
  // DecodeGivesALineForEachRecord compares the first line of a second run with the line of a zero.
  std::vector<rtl::Real6> values;
  for (const char* hex :
       {"x000000000000", "x0012345678FF", "x810000000000", "x810000000080", "x7DCDCCCCCC4C",
        "xFFFFFFFFFF7F", "xFFFFFFFFFFFF", "x010000000000", "x010000000080", "x82333333332B"}) {
    values.push_back(realOfHex(hex));
  }
  std::mt19937_64 random(6);
  for (int i = 0; i < 5000; ++i) {
    const std::uint64_t bits = random();
    rtl::Real6 x;
    for (std::size_t b = 0; b < 6; ++b) x.bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
    values.push_back(x);
  }
  return values;
}

TEST(ToolRecords, DecodeGivesALineForEachRecord) {
  const std::vector<rtl::Real6> values = sampleRecords();
  std::string expected;
  for (const rtl::Real6& x : values) expected += decodedLine(x);
  const Sandbox files;
  files.write("reals.bin", recordsOf(values));
  const ToolRun run = runIn(files, "real6", {"decode", "reals.bin"});
  EXPECT_EQ(run.exitCode, 0);
  // Shows the first 200 characters on a failure, about six lines, where EXPECT_EQ would print some
  // 160000 on each side.
  EXPECT_TRUE(run.standardOutput == expected) << run.standardOutput.substr(0, 200);
  EXPECT_EQ(run.standardError, "");
  // The same expression as a single argument. 32 characters are exactly the first line: 13 for the
  // digits, a blank, the field of 17 and the line feed.
  EXPECT_EQ(runIn(files, "real6", {"decode reals.bin"}).standardOutput.substr(0, 32),
            "x000000000000  0.0000000000E+00\n");
}

TEST(ToolRecords, EncodeOfTheDecodedDigitsGivesBackEveryRecord) {
  const std::vector<rtl::Real6> values = sampleRecords();
  // Kept to compare with at the end. Bytes and not values are compared, so a zero such as
  // x0012345678FF has to come back with all its other bits.
  const std::string bytes = recordsOf(values);
  const Sandbox files;
  files.write("reals.bin", bytes);
  const ToolRun decoded = runIn(files, "real6", {"decode", "reals.bin"});
  ASSERT_EQ(decoded.exitCode, 0);
  // The first column, in lower case for half of the lines and with the
  // mark in upper case for a quarter, blanks around.
  std::istringstream lines(decoded.standardOutput);
  std::string text;
  int number = 0;
  for (std::string line; std::getline(lines, line); ++number) {
    std::string hex = line.substr(0, 13);
    if (number % 2 == 1) {
      for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (number % 4 == 3) hex[0] = 'X';
    // The variations have periods 4, 3 and 5, so every combination of letter case, blanks in front
    // and line end occurs within 60 lines. The capital X falls on lines whose digits were made
    // small just before.
    text += (number % 3 == 0 ? " \t" : "") + hex + (number % 5 == 0 ? "  \r\n" : "\n");
  }
  files.write("reals.txt", text);
  const ToolRun run = runIn(files, "real6", {"encode", "reals.txt", "again.bin"});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, std::to_string(values.size()) + " records\n");
  EXPECT_TRUE(files.read("again.bin") == bytes);
}

TEST(ToolRecords, EncodeReadsDecimalsAsTheReaderDoes) {
  const Sandbox files;
  // Mixes CR LF with bare line feeds and leaves the last line without an end; all seven must
  // count. The twelve digits occur with and without a point and must give the same record.
  files.write("reals.txt", "0.1\r\n-2.5\n  1e38\t\n2.675\n123456789012.\n.5\n123456789012");
  const ToolRun run = runIn(files, "real6", {"encode reals.txt reals.bin"});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "7 records\n");
  std::vector<rtl::Real6> expected;
  for (const char* hex : {"x7DCDCCCCCC4C", "x8200000000A0", "xFFB550997616", "x82333333332B",
                          "xA5A0D0C8F465", "x800000000000", "xA5A0D0C8F465"}) {
    expected.push_back(realOfHex(hex));
  }
  EXPECT_TRUE(files.read("reals.bin") == recordsOf(expected));
}

TEST(ToolRecords, EmptyFilesHoldNoRecords) {
  const Sandbox files;
  files.write("empty.txt", "");
  files.write("empty.bin", "");
  // No lines are no error: the count is reported as 0 and the file is still made, with no bytes in
  // it.
  EXPECT_EQ(runIn(files, "real6", {"encode", "empty.txt", "new.bin"}).standardOutput,
            "0 records\n");
  EXPECT_EQ(files.read("new.bin"), std::optional<std::string>(""));
  const ToolRun run = runIn(files, "real6", {"decode", "empty.bin"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "");
}

TEST(ToolRecords, NamesWithBlanksAsArgumentsOfTheirOwn) {
  const Sandbox files;
  files.write("my reals.txt", "1\n");
  // Names with blanks work because each is an argument of its own; given as one argument, the
  // expression would be split at every blank and have too many operands.
  const ToolRun run = runIn(files, "real6", {"encode", "my reals.txt", "my reals.bin"});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(runIn(files, "real6", {"decode", "my reals.bin"}).standardOutput,
            "x810000000000  1.0000000000E+00\n");
}

// A text with a bad line: encode names the line, exits with 2 and leaves
// no BINARY behind (and no file of its own), nor changes one that exists.
// count lines of 0.1 (more than one block of the reader), then the line.
std::string manyLinesThen(int count, const std::string& line) {
  // The good lines are 14 bytes each, so 10000 of them are 140000 bytes, and the line added last
  // has the number count + 1: 10001 in the table.
  std::string text;
  for (int i = 0; i < count; ++i) text += "x7DCDCCCCCC4C\n";
  return text + line + "\n";
}

struct BadTextCase {
  const char* name;
  std::string text;
  const char* message;
};

// Lines are counted from 1, and CR LF ends one line, not two. Lines without a real are errors here
// and are not skipped. The last row has 2^24 + 1 letters, one byte more than the longest line
// allowed.
const BadTextCase badTextCases[] = {
    {"NotAReal", "1\n2\n1.5x\n4\n", "'reals.txt' line 3: '1.5x' is not a real"},
    {"TwoReals", "1 2\n", "'reals.txt' line 1: one real a line, not 2 words"},
    {"EmptyLine", "1\n\n3\n", "'reals.txt' line 2: no real"},
    {"BlankLine", "1\r\n \t\r\n", "'reals.txt' line 2: no real"},
    {"ElevenHexDigits", "x7DCDCCCCCC4\n", "line 1: 'x7DCDCCCCCC4' is not a real"},
    {"TwelveHexDigitsWithoutTheMark", "x7DCDCCCCCC4C\n7DCDCCCCCC4C\n",
     "line 2: '7DCDCCCCCC4C' is not a real"},
    {"BeyondLargest", "1\n1.8e38\n", "line 2: '1.8e38' is not a real"},
    {"LastLineWithoutLineEnd", "1\n2\nx", "'reals.txt' line 3: 'x' is not a real"},
    {"BadLineAfterManyBlocks", manyLinesThen(10000, "bad"), "'reals.txt' line 10001: 'bad' is not"},
    // A line longer than the reader holds is refused as soon as it is seen
    // to be, without the rest of it.
    {"LineLongerThanTheLongest", "1\n" + std::string((1 << 24) + 1, 'y') + "\n2\n",
     "'reals.txt' line 2: longer than 16777216 bytes"},
};

class ToolBadText : public testing::TestWithParam<BadTextCase> {};

TEST_P(ToolBadText, LeavesNoBinaryBehind) {
  const BadTextCase& c = GetParam();
  const Sandbox files;
  files.write("reals.txt", c.text);
  const ToolRun run = runIn(files, "real6", {"encode", "reals.txt", "reals.bin"});
  expectRefused(run, c.message);
  EXPECT_EQ(run.standardError.rfind("real6: ", 0), 0u) << run.standardError;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(files.directory())) {
    names.push_back(entry.path().filename().string());
  }
  // Neither reals.bin nor a temporary file may be left, even where thousands of good lines came
  // before the bad one.
  EXPECT_EQ(names, std::vector<std::string>{"reals.txt"});

  // An existing BINARY keeps its bytes.
  files.write("reals.bin", "old bytes");
  // The same failure once more, now with a BINARY in place: it must not have been emptied or
  // replaced by the time the bad line is found.
  EXPECT_EQ(runIn(files, "real6", {"encode", "reals.txt", "reals.bin"}).exitCode, 2);
  EXPECT_EQ(files.read("reals.bin"), std::optional<std::string>("old bytes"));
}

INSTANTIATE_TEST_SUITE_P(Table, ToolBadText, testing::ValuesIn(badTextCases),
                         caseName<BadTextCase>);

// A file that is no whole number of records: decode refuses it whole,
// naming the record cut short.
struct BadSizeCase {
  const char* name;
  std::size_t size;
  const char* message;
};

// The record named is size / 6 + 1 and what it has is size % 6: 7 bytes give record 2 with 1 byte,
// and 60004 give record 10001 with 4. The message says "byte" for one and "bytes" for more in its
// last part.
const BadSizeCase badSizeCases[] = {
    {"OneByte", 1,
     "'reals.bin' holds 1 bytes, not a whole number of 6-byte records: record 1 "
     "has only 1 byte"},
    {"FiveBytes", 5, "record 1 has only 5 bytes"},
    {"SevenBytes", 7,
     "holds 7 bytes, not a whole number of 6-byte records: record 2 has only 1 byte"},
    {"ManyRecordsAndAPiece", 6 * 10000 + 4, "record 10001 has only 4 bytes"},
};

class ToolBadSize : public testing::TestWithParam<BadSizeCase> {};

TEST_P(ToolBadSize, IsRefusedBeforeAnyLine) {
  const BadSizeCase& c = GetParam();
  const Sandbox files;
  files.write("reals.bin", std::string(c.size, '\x81'));
  const ToolRun run = runIn(files, "real6", {"decode", "reals.bin"});
  // Asks for an empty standard output too, so in the row with 10000 whole records the size must be
  // judged before the first of them is printed.
  expectRefused(run, c.message);
  EXPECT_EQ(run.standardError.rfind("real6: 'reals.bin' holds ", 0), 0u) << run.standardError;
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

INSTANTIATE_TEST_SUITE_P(Table, ToolBadSize, testing::ValuesIn(badSizeCases),
                         caseName<BadSizeCase>);

TEST(ToolRecords, FilesThatCannotBeUsedAreNamed) {
  const Sandbox files;
  files.write("reals.txt", "1\n");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // The messages are compared whole, with the reason the system gives, hence the separate rows for
  // each host. On the other hosts the directory "." can be opened and fails at the first read, so
  // the message says "cannot read" and not "cannot open".
  for (const Case& c : std::vector<Case> {
         {{"decode", "absent.bin"}, "real6: cannot open 'absent.bin': No such file or directory\n"},
             {{"encode", "absent.txt", "reals.bin"},
              "real6: cannot open 'absent.txt': No such file or directory\n"},
    // The reasons in each host's own words.
#if defined(_WIN32)
             {{"decode", "."}, "real6: cannot open '.': Permission denied\n"},
             {{"encode", "reals.txt", "absent/reals.bin"},
              "real6: cannot write 'absent/reals.bin': Path not found\n"},
             {{"encode", "reals.txt", "."}, "real6: cannot write '.': Access denied\n"},
#else
           {{"decode", "."}, "real6: cannot read '.': Is a directory\n"},
           {{"encode", "reals.txt", "absent/reals.bin"},
            "real6: cannot write 'absent/reals.bin': No such file or directory\n"},
           {{"encode", "reals.txt", "."}, "real6: cannot write '.': Is a directory\n"},
#endif
       }) {
    const ToolRun run = runIn(files, "real6", c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_EQ(run.standardError, c.message);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(files.directory())) {
    names.push_back(entry.path().filename().string());
  }
  // The failed encodes had a good text to read, yet nothing may remain of their output, not even a
  // file under another name.
  EXPECT_EQ(names, std::vector<std::string>{"reals.txt"});
}

TEST(ToolRecords, OnStandardInputAFailureIsALineAndTheRunGoesOn) {
  const Sandbox files;
  files.write("two.bin", recordsOf({realOfHex("x810000000000"), realOfHex("x8200000000A0")}));
  files.write("bad.txt", "1\nx\n");
  // Three expressions give four lines, because decode answers with one for each record. The failed
  // encode between the two others costs the run its status 0 but not the answer to the last line.
  const ToolRun run = runIn(files, "real6", {}, "decode two.bin\nencode bad.txt out.bin\nint 1\n");
  EXPECT_EQ(run.exitCode, 1) << "a line failed";
  EXPECT_EQ(run.standardOutput,
            "x810000000000  1.0000000000E+00\n"
            "x8200000000A0 -2.5000000000E+00\n"
            "error: 'bad.txt' line 2: 'x' is not a real: x and 12 hexadecimal digits (the stored "
            "bytes, byte 0 first), or a decimal number\n"
            "x810000000000\n");
  // The first line of bad.txt was a good real, so there was a record to write before the failure;
  // it must not have reached a file of this name.
  EXPECT_FALSE(files.exists("out.bin"));
}

}  // namespace
