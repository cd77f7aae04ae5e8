// The frame: the report, the I/O check, the stack check and the handlers.
// The host layer's own rules are tested beside it (posix_host_test.cpp).
#include "rtl/runtime.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "halt_capture.h"
#include "rtl/textfile.h"
#include "scratch_directory.h"
#include "short_strings.h"

namespace {

using rtl_testing::runToHalt;

struct ReportCase {
  std::uint16_t number;
  rtl::Location where;
  const char* report;
  int exitCode;
};

class Report : public testing::TestWithParam<ReportCase> {};

TEST_P(Report, IsOneLineWithThreeDigitsAndUpperCaseHex) {
  const ReportCase& c = GetParam();
  const auto halted = runToHalt([&] { rtl::RunError(c.number, c.where); });
  EXPECT_EQ(halted.standardOutput, c.report);
  EXPECT_EQ(halted.exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, Report,
    testing::Values(ReportCase{2, {0x0000, 300}, "Runtime error 002 at 0000:012C.\r\n", 2},
                    ReportCase{5, {0x0001, 171}, "Runtime error 005 at 0001:00AB.\r\n", 5},
                    ReportCase{106, {0x0012, 0xFFFF}, "Runtime error 106 at 0012:FFFF.\r\n", 106},
                    ReportCase{202, {0xBEEF, 0x0A0B}, "Runtime error 202 at BEEF:0A0B.\r\n", 202},
                    // Only the low 8 bits of the number are printed and returned.
                    ReportCase{300, {0x0000, 1}, "Runtime error 044 at 0000:0001.\r\n", 44}),
    [](const auto& parameter) { return "Error" + std::to_string(parameter.param.number); });

TEST(Halt, ProgramEndsSilentlyWithItsCode) {
  EXPECT_EQ(runToHalt([] { rtl::haltProgram(0); }).standardOutput, "");
  EXPECT_EQ(runToHalt([] { rtl::haltProgram(0); }).exitCode, 0);
  EXPECT_EQ(runToHalt([] { rtl::haltProgram(7); }).exitCode, 7);
}

TEST(Halt, ErrorAtLocationZeroPrintsNoReport) {
  const auto halted = runToHalt([] { rtl::RunError(5, rtl::Location{}); });
  EXPECT_EQ(halted.standardOutput, "");
  EXPECT_EQ(halted.exitCode, 5);
}

TEST(CheckIo, DoesNothingWhileNoErrorIsPending) {
  const auto halted = runToHalt([] {
    rtl::IoResult = 0;
    for (int i = 0; i < 3; ++i) rtl::checkIo();
    rtl::haltProgram(0);  // reached only when no check ended the run
  });
  EXPECT_EQ(halted.exitCode, 0);
  EXPECT_EQ(halted.standardOutput, "");
}

TEST(CheckIo, EndsTheRunWithThePendingNumberAtTheCall) {
  const auto halted = runToHalt([] {
    rtl::IoResult = 4;
    rtl::checkIo();  // this line is the offset of the report
  });
  const int line = __LINE__ - 2;
  char expected[64];
  std::snprintf(expected, sizeof expected, "Runtime error 004 at 0000:%04X.\r\n", line);
  EXPECT_EQ(halted.standardOutput, expected);
  EXPECT_EQ(halted.exitCode, 4);
}

// The check with local bytes L passes when the free stack at the check
// exceeds L + 512 and fails when it equals it. The free stack at the check
// is what lies below the frame's placed bytes and the check's own 4-byte
// return address (a far call).
constexpr std::uint16_t checkCallBytes = 4;

rtl::FrameLayout leavingFreeAtCheck(std::uint16_t freeAtCheck, std::uint16_t locals) {
  const auto placed = static_cast<std::uint16_t>(rtl::freeStack() - checkCallBytes - freeAtCheck);
  return {placed, 0, 0, locals};
}

TEST(CheckStack, PassesWithOneByteMoreThanLocalsAndReserve) {
  for (const std::uint16_t locals :
       {std::uint16_t{0}, std::uint16_t{4}, std::uint16_t{512}, std::uint16_t{10000}}) {
    const std::uint16_t before = rtl::freeStack();
    {
      const auto frame =
          rtl::enterRoutine(leavingFreeAtCheck(static_cast<std::uint16_t>(locals + 513), locals));
      EXPECT_EQ(rtl::freeStack(), 513 + checkCallBytes);
    }
    EXPECT_EQ(rtl::freeStack(), before) << "the frame is released on return";
  }
}

TEST(CheckStack, FailsWhenFreeStackEqualsLocalsAndReserve) {
  for (const std::uint16_t locals :
       {std::uint16_t{0}, std::uint16_t{4}, std::uint16_t{512}, std::uint16_t{10000}}) {
    const auto halted = runToHalt([&] {
      const auto frame =
          rtl::enterRoutine(leavingFreeAtCheck(static_cast<std::uint16_t>(locals + 512), locals));
    });
    EXPECT_EQ(halted.exitCode, 202) << locals;
    EXPECT_EQ(halted.standardOutput.rfind("Runtime error 202 at 0000:", 0), 0u);
  }
}

TEST(CheckStack, LocalsThatDoNotFitSixteenBitsWithTheReserveAlwaysFail) {
  EXPECT_EQ(runToHalt([] { rtl::checkStack(65023); }).exitCode, 202);  // bigger than the stack
  EXPECT_EQ(runToHalt([] { rtl::checkStack(65024); }).exitCode, 202);
  EXPECT_EQ(runToHalt([] { rtl::checkStack(65535); }).exitCode, 202);
}

TEST(CheckStack, OnTheEmptyStackTheCheckCallLeaves16380Bytes) {
  ASSERT_EQ(rtl::freeStack(), 16384);
  rtl::checkStack(16384 - 4 - 513);  // the largest locals that pass
  const auto halted = runToHalt([] { rtl::checkStack(16384 - 4 - 512); });
  EXPECT_EQ(halted.exitCode, 202);
}

TEST(CheckStack, EachLevelOccupiesItsFrameUntilItReturns) {
  // A level of a nested routine: two 16-bit parameters, a near return, the
  // frame link and the enclosing link, 4 bytes of locals: 14 bytes.
  constexpr rtl::FrameLayout level{4, rtl::frame::nearReturn,
                                   rtl::frame::frameLink + rtl::frame::enclosingLink, 4};
  const std::uint16_t start = rtl::freeStack();
  {
    const auto outer = rtl::enterRoutine(level);
    EXPECT_EQ(rtl::freeStack(), start - 14);
    {
      const auto inner = rtl::enterRoutine(level);
      EXPECT_EQ(rtl::freeStack(), start - 28);
    }
    EXPECT_EQ(rtl::freeStack(), start - 14);
  }
  EXPECT_EQ(rtl::freeStack(), start);
}

#if !defined(_WIN32)  // the POSIX signals; Windows in win32_host_test.cpp
TEST(Handlers, DivisionFaultEndsWith200) {
  const auto halted = runToHalt([] {
    rtl::startRuntime();
    std::raise(SIGFPE);
  });
  EXPECT_EQ(halted.exitCode, 200);
  EXPECT_EQ(halted.standardOutput.rfind("Runtime error 200 at ", 0), 0u);
}

#endif

// A halt leaves in the program's open output file only the whole blocks of
// 128 bytes already written out; the last, partial block is lost.
class HaltWithOpenOutput : public testing::Test {
 protected:
  // Starts the run, writes 200 bytes to "output.txt" and then ends the
  // run the way given.
  rtl_testing::Halted writeThenEnd(void (*end)(rtl::TextFile&)) const {
    const std::string name = directory_.path("output.txt");
    return runToHalt([&] {
      rtl::startRuntime();
      static rtl::TextFile file;
      rtl::bindText(file, rtl_testing::fromString<255>(name));
      rtl::openWrite(file);
      for (int i = 0; i < 200; ++i) rtl::writeChar(file, 'x', 0);
      end(file);
    });
  }

  std::uintmax_t outputSize() const {
    return std::filesystem::file_size(directory_.path("output.txt"));
  }

  rtl_testing::ScratchDirectory directory_;
};

TEST_F(HaltWithOpenOutput, RunErrorKeepsOnlyWholeBlocks) {
  const auto halted = writeThenEnd([](rtl::TextFile&) { rtl::RunError(205); });
  EXPECT_EQ(halted.exitCode, 205);
  EXPECT_EQ(outputSize(), 128u);
}

#if !defined(_WIN32)
TEST_F(HaltWithOpenOutput, BreakTakesEffectInTheNextHostCallAndKeepsOnlyWholeBlocks) {
  const auto halted = writeThenEnd([](rtl::TextFile& file) {
    std::raise(SIGINT);    // noticed, but nothing happens outside a host call
    rtl::closeText(file);  // the write-out is the host call that ends the run
    rtl::haltProgram(0);
  });
  EXPECT_EQ(halted.exitCode, 255);
  EXPECT_EQ(halted.standardOutput, "");
  EXPECT_EQ(outputSize(), 128u);
}

#endif

}  // namespace
