// The histogram's plans as plain functions: the widened x ranges, the ticks and labels of both axes and
// the bars a bin table gives.
#include "report/pages/Histogram.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace quelvin;

namespace {

constexpr TColor kBelow = 0x00AA00;
constexpr TColor kAbove = 0x0000AA;

std::vector<int32_t> Values(const std::vector<HistogramTick>& ticks, bool major) {
    std::vector<int32_t> values;
    for (const HistogramTick& tick : ticks)
        if (tick.Major == major) values.push_back(tick.Value);
    return values;
}

}  // namespace

TEST(HistogramRangeTest, NarrowRangesWidenTo140FromAMultipleOf20) {
    struct Case {
        int32_t min, max;
        HistogramRange expected;
    };
    const Case cases[] = {
        {60, 130, {20, 160}},    // 60 - 35 = 25, down to 20
        {10, 20, {0, 140}},      // would start below 0
        {0, 0, {0, 140}},        // one value
        {90, 250, {90, 250}},    // wide enough
        {100, 240, {100, 240}},  // exactly 140
        {100, 230, {80, 220}},   // 100 - 5 = 95, down to 80
        {1000, 10, {60, 200}},   // no valid readings: the crossed extremes
        {150, 140, {60, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WidenHistogramRange(c.min, c.max), c.expected) << c.min << "-" << c.max;
}

TEST(HistogramTicksTest, MajorsEveryTenMinorsBetweenAndTheEndRules) {
    const std::vector<HistogramTick> x = HistogramTicks(20, 160, 1, 20, false);
    EXPECT_EQ(Values(x, true),
              (std::vector<int32_t>{20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}));
    EXPECT_EQ(Values(x, false),
              (std::vector<int32_t>{25, 35, 45, 55, 65, 75, 85, 95, 105, 115, 125, 135, 145, 155}));
    std::vector<int32_t> labelled;
    for (const HistogramTick& tick : x)
        if (tick.Labelled) labelled.push_back(tick.Value);
    EXPECT_EQ(labelled, (std::vector<int32_t>{20, 40, 60, 80, 100, 120, 140, 160}));

    // A minor tick on the far end: kept on the x axis (not right of the plot), dropped on the y axis (at the
    // top edge).
    EXPECT_EQ(Values(HistogramTicks(0, 15, 1, 20, false), false), (std::vector<int32_t>{5, 15}));
    EXPECT_EQ(Values(HistogramTicks(0, 15, 1, 10, true), false), (std::vector<int32_t>{5}));
    // Three minor ticks between two majors, in whole units.
    EXPECT_EQ(Values(HistogramTicks(0, 10, 3, 10, true), false), (std::vector<int32_t>{2, 5, 7}));
    // The vertical axis labels every major tick from 0.
    for (const HistogramTick& tick : HistogramTicks(0, 100, 1, 10, true))
        EXPECT_EQ(tick.Labelled, tick.Major) << tick.Value;
    EXPECT_TRUE(HistogramTicks(10, 0, 1, 10, true).empty());
}

TEST(HistogramLabelTest, DivisorOneIsTheIntegerOthersOneDecimal) {
    EXPECT_EQ(HistogramLabel(60, 1), "60");
    EXPECT_EQ(HistogramLabel(120, 10), "12.0");
    EXPECT_EQ(HistogramLabel(125, 10), "12.5");
    EXPECT_EQ(HistogramLabel(0, 10), "0.0");
}

TEST(HistogramBarsTest, PercentagesOfTheTotalFromBinXDivFive) {
    std::array<int32_t, 201> bins{};
    bins[13] = 300;  // values 66..70
    const std::vector<THistogramBar> bars = HistogramBars(bins, 300, 0, 140, 0, kBelow, kAbove);
    ASSERT_EQ(bars.size(), 28u);
    for (const THistogramBar& bar : bars) {
        EXPECT_EQ(bar.Value, bar.X == 65 ? 100 : 0) << bar.X;
        EXPECT_EQ(bar.Width, 5);
        EXPECT_EQ(bar.PenColor, 0);
        EXPECT_EQ(bar.BrushColor, HistogramBlue);  // no marker
        EXPECT_EQ(bar.Style, BrushStyle::Solid);
    }

    // Rounded half to even: 1 of 8 is 12.5 %, 3 of 8 37.5 %.
    bins = {};
    bins[20] = 1;
    bins[21] = 3;
    bins[22] = 4;
    const std::vector<THistogramBar> halves = HistogramBars(bins, 8, 100, 115, 0, kBelow, kAbove);
    ASSERT_EQ(halves.size(), 3u);
    EXPECT_EQ(halves[0].Value, 12);
    EXPECT_EQ(halves[1].Value, 38);
    EXPECT_EQ(halves[2].Value, 50);

    // No total: every bar 0.
    for (const THistogramBar& bar : HistogramBars(bins, 0, 100, 115, 0, kBelow, kAbove))
        EXPECT_EQ(bar.Value, 0);
}

TEST(HistogramBarsTest, BelowTheMarkerOneColourFromItsBinOnTheOther) {
    std::array<int32_t, 201> bins{};
    bins.fill(1);
    const std::vector<THistogramBar> bars = HistogramBars(bins, 201, 120, 150, 135, kBelow, kAbove);
    ASSERT_EQ(bars.size(), 6u);
    const TColor expected[] = {kBelow, kBelow, kBelow, kAbove, kAbove, kAbove};  // 120 .. 145
    for (std::size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(bars[i].BrushColor, expected[i]) << bars[i].X;
}

TEST(HistogramBarsTest, BinsPastTheTableCountAsEmpty) {
    std::array<int32_t, 201> bins{};
    bins[200] = 5;
    const std::vector<THistogramBar> bars = HistogramBars(bins, 10, 995, 1015, 0, kBelow, kAbove);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[1].X, 1000);
    EXPECT_EQ(bars[1].Value, 50);
    EXPECT_EQ(bars[2].Value, 0);  // bin 201 does not exist
    EXPECT_EQ(bars[3].Value, 0);
}
