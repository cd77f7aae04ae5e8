// Integer division of a program: quotients cut towards zero, remainders
// with the dividend's sign, and the divisions no processor can make ending
// the run with 200 at the line of the call, on every host alike.
#include "rtl/division.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "halt_capture.h"

namespace {

template <class Integer>
struct DivisionCase {
  Integer dividend;
  Integer divisor;
  Integer quotient;
  Integer remainder;
};

constexpr std::int16_t min16 = -32768;
constexpr std::int16_t max16 = 32767;
constexpr std::int32_t min32 = INT32_MIN;
constexpr std::int32_t max32 = INT32_MAX;

const DivisionCase<std::int16_t> cases16[] = {
    {7, 2, 3, 1},          {7, -2, -3, 1},         {-7, 2, -3, -1},          {-7, -2, 3, -1},
    {0, 5, 0, 0},          {6, 3, 2, 0},           {max16, -1, -max16, 0},   {min16, 1, min16, 0},
    {min16, 2, -16384, 0}, {min16, max16, -1, -1}, {max16, min16, 0, max16},
};

const DivisionCase<std::int32_t> cases32[] = {
    {7, 2, 3, 1},           {7, -2, -3, 1},
    {-7, 2, -3, -1},        {-7, -2, 3, -1},
    {100000, 7, 14285, 5},  {max32, -1, -max32, 0},
    {min32, 1, min32, 0},   {min32, 2, -1073741824, 0},
    {min32, max32, -1, -1}, {max32, min32, 0, max32},
};

TEST(IntegerDivision, CutsTheQuotientTowardsZero) {
  for (const auto& c : cases16) {
    EXPECT_EQ(rtl::divide(c.dividend, c.divisor), c.quotient) << c.dividend << " div " << c.divisor;
    EXPECT_EQ(rtl::remainder(c.dividend, c.divisor), c.remainder)
        << c.dividend << " mod " << c.divisor;
  }
  for (const auto& c : cases32) {
    EXPECT_EQ(rtl::divide(c.dividend, c.divisor), c.quotient) << c.dividend << " div " << c.divisor;
    EXPECT_EQ(rtl::remainder(c.dividend, c.divisor), c.remainder)
        << c.dividend << " mod " << c.divisor;
  }
}

// The dividend's type is the division's: a divisor written as a plain
// number is taken in it.
TEST(IntegerDivision, TakesTheDivisorInTheDividendsType) {
  const std::int16_t small = -9;
  static_assert(std::is_same_v<decltype(rtl::divide(small, 4)), std::int16_t>);
  static_assert(std::is_same_v<decltype(rtl::remainder(std::int32_t{70000}, small)), std::int32_t>);
  EXPECT_EQ(rtl::divide(small, 4), -2);
  EXPECT_EQ(rtl::remainder(std::int32_t{70000}, small), 7);
}

// Operands the compiler cannot see through, as a program's are.
volatile std::int16_t zero16 = 0;
volatile std::int32_t zero32 = 0;
volatile std::int16_t minusOne16 = -1;
volatile std::int32_t minusOne32 = -1;

// Each call stands on the line recorded beside it.
const rtl_testing::HaltingCall haltCases[] = {
    {"ByZero16", [] { rtl::divide(std::int16_t{7}, zero16); }, 200, __LINE__},
    {"ByZero32", [] { rtl::divide(std::int32_t{7}, zero32); }, 200, __LINE__},
    {"ZeroByZero", [] { rtl::divide(std::int16_t{0}, zero16); }, 200, __LINE__},
    {"RemainderByZero16", [] { rtl::remainder(std::int16_t{7}, zero16); }, 200, __LINE__},
    {"RemainderByZero32", [] { rtl::remainder(std::int32_t{-7}, zero32); }, 200, __LINE__},
    {"SmallestByMinusOne16", [] { rtl::divide(min16, minusOne16); }, 200, __LINE__},
    {"SmallestByMinusOne32", [] { rtl::divide(min32, minusOne32); }, 200, __LINE__},
    {"RemainderOfSmallestByMinusOne16", [] { rtl::remainder(min16, minusOne16); }, 200, __LINE__},
    {"RemainderOfSmallestByMinusOne32", [] { rtl::remainder(min32, minusOne32); }, 200, __LINE__},
};

class IntegerDivisionFault : public testing::TestWithParam<rtl_testing::HaltingCall> {};

TEST_P(IntegerDivisionFault, EndsWith200AtTheCall) {
  const rtl_testing::HaltingCall& c = GetParam();
  const auto halted = rtl_testing::runToHalt(c.call);
  EXPECT_EQ(halted.standardOutput,
            rtl_testing::haltReport(c.errorNumber, 0x0000, static_cast<unsigned>(c.line)));
  EXPECT_EQ(halted.exitCode, c.errorNumber);
}

INSTANTIATE_TEST_SUITE_P(Divisions, IntegerDivisionFault, testing::ValuesIn(haltCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
