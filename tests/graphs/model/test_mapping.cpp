// Times to columns and back, pressures to rows and back, and the mapping's failures: a column that cannot be
// placed is -1 (never a loop without end; this program runs under a short time-out), a broken divisor raises.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GraphFixtures.h"
#include "core/text/Exceptions.h"

using namespace quelvin;
using namespace graphtest;

TEST(TimeGraphMapping, PlotWidthAndXToTime) {
    TTimeGraph graph;
    graph.Width = 120;
    graph.StartTime = At(2000, 4, 1, 0);
    graph.EndTime = graph.StartTime + 1;
    EXPECT_EQ(graph.PlotWidth(), 100);
    EXPECT_EQ(graph.XToTime(50), graph.StartTime + 0.5);
    EXPECT_EQ(graph.XToTime(0), graph.StartTime);
    EXPECT_EQ(graph.XToTime(100), graph.EndTime);
}

TEST(TimeGraphMapping, SampleGraphColumns) {
    TTimeGraph graph;
    MakeSample(graph);
    struct Case {
        TDateTime t;
        int32_t column;
    } cases[] = {
        {At(2000, 4, 1, 10), 32},   // 31.67 rounds to 32
        {At(2000, 4, 1, 18), 159},  // 158.33 rounds to 158, whose time is earlier: one step right
        {At(2000, 4, 1, 22), 222},
        {At(2000, 4, 2, 7), 365},  // 364.17, then a step
        {At(2000, 4, 1, 9), 16},
        {At(2000, 4, 1, 8), 0},
        {graph.EndTime, 380},
        {0, -1},
        {0.5, -1},
        {800001, -1},
        {std::nan(""), -1},
        {std::numeric_limits<double>::infinity(), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(graph.TimeToX(c.t), c.column) << c.t;
}

// Every column's own time maps back to that column.
TEST(TimeGraphMapping, ColumnsRoundTrip) {
    TTimeGraph graph;
    MakeSample(graph);
    for (int32_t x = 0; x <= graph.PlotWidth(); ++x) EXPECT_EQ(graph.TimeToX(graph.XToTime(x)), x) << x;
}

// Half-way times round to the even column, then step right while that column's time is still earlier.
TEST(TimeGraphMapping, HalfwayRoundsEvenThenStepsRight) {
    TTimeGraph graph;
    MakeDayGraph(graph);
    EXPECT_EQ(graph.TimeToX(DayZero + 2.5), 3);  // 2 is even but earlier: one step
    EXPECT_EQ(graph.TimeToX(DayZero + 3.5), 4);  // 4 is even and not earlier
    EXPECT_EQ(graph.TimeToX(DayZero + 3), 3);
    EXPECT_EQ(graph.TimeToX(DayZero + 150), 150);  // past the end: columns are not clamped
    EXPECT_EQ(graph.TimeToX(DayZero - 2), -2);
}

// A graph too narrow, a span empty or reversed, or a column beyond 32 bits: -1, at once.
TEST(TimeGraphMapping, UnplaceableTimesGiveMinusOne) {
    struct Case {
        const char* what;
        int32_t width;
        TDateTime start, end, t;
    } cases[] = {
        {"width 20", 20, DayZero, DayZero + 1, DayZero + 0.5},
        {"width 15", 15, DayZero, DayZero + 1, DayZero + 0.5},
        {"width 0", 0, DayZero, DayZero + 1, DayZero + 0.5},
        {"end = start", 400, DayZero, DayZero, DayZero},
        {"end < start", 400, DayZero + 1, DayZero, DayZero + 0.5},
        {"column overflows", std::numeric_limits<int32_t>::max(), 1, 1 + 1e-9, 800000},
        {"start not finite", 400, -std::numeric_limits<double>::infinity(), DayZero, DayZero},
    };
    for (const Case& c : cases) {
        TTimeGraph graph;
        graph.Width = c.width;
        graph.StartTime = c.start;
        graph.EndTime = c.end;
        EXPECT_EQ(graph.TimeToX(c.t), -1) << c.what;
    }
}

TEST(TimeGraphMapping, SamplePressureRows) {
    TTimeGraph graph;
    MakeSample(graph);
    struct Case {
        int32_t p, row;
    } cases[] = {
        {180, 28}, {140, 83}, {120, 110}, {90, 152}, {80, 166}, {55, 200}, {200, 0}, {210, -14}, {50, 207},
    };
    for (const Case& c : cases) EXPECT_EQ(graph.PressureToY(c.p), c.row) << c.p;
    EXPECT_EQ(graph.YToPressure(200), 55);
    EXPECT_EQ(graph.YToPressure(0), 200);
    EXPECT_EQ(graph.YToPressure(100), 128);  // 127.5 rounds to even
    EXPECT_EQ(graph.YToPressure(83), 140);
}

TEST(TimeGraphMapping, BrokenDivisorsRaise) {
    TTimeGraph graph;
    MakeSample(graph);
    graph.MaxPrs = graph.MinPrs;
    EXPECT_THROW(graph.PressureToY(100), Exception);

    MakeSample(graph);
    graph.Height = 0;
    EXPECT_THROW(graph.YToPressure(10), Exception);

    MakeSample(graph);
    graph.Width = 20;
    EXPECT_THROW(graph.XToTime(10), Exception);

    // A row or pressure beyond 32 bits raises instead of wrapping.
    MakeSample(graph);
    graph.Height = std::numeric_limits<int32_t>::max();
    graph.MinPrs = 0;
    graph.MaxPrs = 1;
    EXPECT_THROW(graph.PressureToY(std::numeric_limits<int32_t>::min()), Exception);
    graph.MaxPrs = std::numeric_limits<int32_t>::max();
    graph.MinPrs = std::numeric_limits<int32_t>::min();
    graph.Height = 1;
    EXPECT_THROW(graph.YToPressure(-1), Exception);

    // A span so large that the column's time is not finite.
    MakeSample(graph);
    graph.StartTime = -std::numeric_limits<double>::max();
    graph.EndTime = std::numeric_limits<double>::max();
    EXPECT_THROW(graph.XToTime(std::numeric_limits<int32_t>::max()), Exception);
}

TEST(TimeGraphMapping, ReadingXAndMakePoints) {
    TTimeGraph graph;
    MakeSample(graph);
    EXPECT_EQ(graph.ReadingX(0), 32);
    EXPECT_EQ(graph.ReadingX(6), 0);
    EXPECT_EQ(graph.ReadingX(-1), 0);

    graph.set_tag(1, 2);
    const std::vector<TPoint> valid = graph.MakePoints(graph.ReadingSys(), graph.ReadingTimes(), true);
    ASSERT_EQ(valid.size(), 5u);
    EXPECT_EQ(valid[0], (TPoint{32, 28}));
    EXPECT_EQ(valid[1].x, graph.ReadingX(2));
    EXPECT_EQ(graph.MakePoints(graph.ReadingSys(), graph.ReadingTimes(), false).size(), 6u);
}

// The readings' columns are placed once and kept: a new span, width, reading time, reading count or copied
// readings places them again, so that every later set of points is what TimeToX gives.
TEST(TimeGraphMapping, PointsFollowEveryChangeOfTheMapping) {
    TTimeGraph graph;
    MakeSample(graph);
    const auto expectPlaced = [&graph](const char* after) {
        SCOPED_TRACE(after);
        const std::vector<TPoint> points = graph.MakePoints(graph.ReadingSys(), graph.ReadingTimes(), false);
        ASSERT_EQ(points.size(), graph.ReadingTimes().size());
        for (std::size_t j = 0; j < points.size(); ++j)
            EXPECT_EQ(points[j].x, graph.TimeToX(graph.ReadingTimes()[j])) << j;
    };
    expectPlaced("the first points");
    graph.EndTime += 0.25;
    expectPlaced("a longer span");
    graph.StartTime -= 0.125;
    expectPlaced("an earlier start");
    graph.Width += 37;
    expectPlaced("a wider graph");
    graph.set_prs_time(0, graph.get_prs_time(0) + 0.1);
    expectPlaced("a reading's new time");
    TTimeGraph other;
    MakeSample(other);
    other.set_prs_time(1, other.get_prs_time(1) + 0.05);
    graph.CopyFrom(other);
    expectPlaced("readings copied from another graph");
    graph.SetReadingCount(2);
    graph.set_prs_time(0, graph.StartTime + 0.2);
    graph.set_prs_time(1, graph.StartTime + 0.3);
    expectPlaced("fewer readings");
}
