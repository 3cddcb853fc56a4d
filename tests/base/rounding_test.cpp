/*
 * Checks RoundHalfEven, Trunc and TruncScaled, which turn doubles into ints. RoundHalfEven rounds
 * to the nearest integer and sends exact halves to the even neighbour, whatever the floating-point
 * rounding mode. All three give INT_MAX or INT_MIN outside the int range, including infinity, and
 * 0 for NaN. Worked cases tie the rounding to size rules such as crop offsets, borders and
 * centring.
 */
#include "base/rounding.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>

namespace lumora {
namespace {

using test::CaseName;

// One case: a name for the failure message, the input double and the expected int.
struct RoundCase {
  const char* Name;
  double Value;
  int Expected;
};
LUMORA_PRINT_CASE(RoundCase)

class GeometryRoundHalfEven : public testing::TestWithParam<RoundCase> {};

TEST_P(GeometryRoundHalfEven, RoundsToNearestWithHalvesToEven) {
  EXPECT_EQ(RoundHalfEven(GetParam().Value), GetParam().Expected) << GetParam().Name;
}

// Traces of the size rules: 1001 * 10 / 100 = 100.1 gives 100. 1001 * 50 / 100 = 500.5 ties to the
// even 500. 5 * 1010 / 100 = 50.5 gives 50. 50 * 99 / 100 = 49.5 ties up to the even 50. (301 -
// 100) / 2 = 100.5 gives 100. -10 * 5.12 = -51.2 gives -51.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeometryRoundHalfEven,
    testing::Values(
        RoundCase{"half below even", 2.5, 2}, RoundCase{"half above odd", 3.5, 4},
        RoundCase{"zero point five", 0.5, 0}, RoundCase{"one point five", 1.5, 2},
        RoundCase{"negative half", -0.5, 0}, RoundCase{"negative two and a half", -2.5, -2},
        RoundCase{"negative three and a half", -3.5, -4}, RoundCase{"below half", 2.4999, 2},
        RoundCase{"above half", 2.5001, 3}, RoundCase{"negative above half", -2.5001, -3},
        // floor(x + 0.5) gets this one wrong: the addition rounds up to exactly 1.
        RoundCase{"largest double below a half", 0.49999999999999994, 0},
        RoundCase{"large even half", 1e9 + 0.5, 1000000000},
        RoundCase{"large odd half", 1e9 + 1.5, 1000000002},
        // Worked examples of the size rules.
        RoundCase{"manual crop offset 10 % of 1001", 1001 * 10 / 100.0, 100},
        RoundCase{"manual crop width 50 % of 1001", 1001 * 50 / 100.0, 500},
        RoundCase{"border 5 % of 1010", 5 * 1010 / 100.0, 50},
        RoundCase{"50 % of 101", 50 * 101 / 100.0, 50},
        RoundCase{"50 % of 99", 50 * 99 / 100.0, 50},
        RoundCase{"centring 301 - 100", (301 - 100) / 2.0, 100},
        RoundCase{"exposure 1 / 0.004", 1 / 0.004, 250},
        RoundCase{"negative brightness times 5.12", -10 * 5.12, -51},
        RoundCase{"int max", 2147483647.0, INT_MAX},
        RoundCase{"int max with a fraction", 2147483647.4, INT_MAX},
        RoundCase{"above int range", 3e9, INT_MAX}, RoundCase{"below int range", -3e9, INT_MIN},
        RoundCase{"int min", -2147483648.0, INT_MIN}, RoundCase{"infinity", HUGE_VAL, INT_MAX},
        RoundCase{"not a number", std::nan(""), 0}),
    CaseName<RoundCase>);

// Each mode other than the default is set, the four values are rounded, and the saved mode is
// restored before any expectation runs. This keeps a failing check from leaving the process in a
// changed mode.
TEST(GeometryRoundHalfEvenMode, IgnoresTheFloatingPointRoundingMode) {
  const int Saved = std::fegetround();
  for (int Mode : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(Mode), 0);
    // The values are volatile so the compiler cannot fold the calls at build time; they run under
    // the mode just set.
    volatile double Half = 2.5, OddHalf = 3.5, Negative = -2.5, Near = 2.6;
    const int A = RoundHalfEven(Half), B = RoundHalfEven(OddHalf), C = RoundHalfEven(Negative),
              D = RoundHalfEven(Near);
    std::fesetround(Saved);
    EXPECT_EQ(A, 2) << "mode " << Mode;
    EXPECT_EQ(B, 4) << "mode " << Mode;
    EXPECT_EQ(C, -2) << "mode " << Mode;
    EXPECT_EQ(D, 3) << "mode " << Mode;
  }
}

class GeometryTrunc : public testing::TestWithParam<RoundCase> {};

TEST_P(GeometryTrunc, CutsTowardsZero) {
  EXPECT_EQ(Trunc(GetParam().Value), GetParam().Expected) << GetParam().Name;
}

// Truncation drops the fraction towards zero: 200.5 gives 200 and -1.7 gives -1. Out-of-range and
// NaN inputs follow the same limits as RoundHalfEven.
INSTANTIATE_TEST_SUITE_P(Cases, GeometryTrunc,
                         testing::Values(RoundCase{"just below an integer", 999.9999999, 999},
                                         RoundCase{"a half", 200.5, 200},
                                         RoundCase{"negative", -1.7, -1},
                                         RoundCase{"negative half", -0.5, 0},
                                         RoundCase{"centring 401 / 2", 401 / 2.0, 200},
                                         RoundCase{"above int range", 1e12, INT_MAX},
                                         RoundCase{"below int range", -1e12, INT_MIN},
                                         RoundCase{"not a number", std::nan(""), 0}),
                         CaseName<RoundCase>);

// 1000 / 3000.0 is stored as a double slightly below one third. TruncScaled must keep 3000 times
// that value below 1000, so it truncates to 999 and is not rounded up to exactly 1000. 4000 times
// the same scale is 1333.33 and gives 1333, and a product of 1e10 gives INT_MAX.
TEST(GeometryTruncScaled, KeepsAScaleJustBelowOneThirdBelowOneThird) {
  const double Scale = 1000 / 3000.0;
  EXPECT_EQ(TruncScaled(3000, Scale), 999);
  EXPECT_EQ(TruncScaled(4000, Scale), 1333);
  EXPECT_EQ(TruncScaled(4000, 0.25), 1000);
  EXPECT_EQ(TruncScaled(-3000, Scale), -999);
  EXPECT_EQ(TruncScaled(1e10, 1.0), INT_MAX);
}

}  // namespace
}  // namespace lumora
