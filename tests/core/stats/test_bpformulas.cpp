/*
 * Checks the arithmetic helpers for pressure figures: rounding to a multiple, and MAP, RPP and PP.
 */
#include "core/stats/BPFormulas.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quelvin;

namespace {

// A negative b rounds down to its multiple. A positive b moves up to the next multiple, even from
// an exact one (150 gives 160). A zero b returns a unchanged.
TEST(BPFormulas, RoundToMultiple) {
    struct Case {
        int32_t a, b, expected;
    } cases[] = {
        {150, -10, 150},
        {157, -10, 150},
        {150, 10, 160},
        {151, 10, 160},
        {7, 0, 7},
        {1000, -10, 1000},
        {0, 10, 10},
        {-7, -10, 0},
        {-7, 10, 10},
        {std::numeric_limits<int32_t>::max(), 10, std::numeric_limits<int32_t>::max()},
        {5, std::numeric_limits<int32_t>::min(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToMultiple(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(BPFormulas, MapRppAndPp) {
    // (120 + 2·80) / 3 = 93.33, rounded to nearest. RPP is sys·hr/1000, for example 120·75 gives
    // 9.0. PP is sys − dia and may be negative.
    EXPECT_EQ(CalcMAP(120, 80), 93);  // 93.33
    EXPECT_EQ(CalcMAP(121, 80), 94);  // 93.67
    EXPECT_EQ(CalcMAP(0, 0), 0);
    EXPECT_DOUBLE_EQ(CalcRPP(120, 75), 9.0);
    EXPECT_DOUBLE_EQ(CalcRPP(135, 71), 9.585);
    EXPECT_EQ(CalcPP(120, 80), 40);
    EXPECT_EQ(CalcPP(60, 80), -20);
}

}  // namespace
