// The threshold step line that SetThresholds builds, and the awake and asleep periods GetPeriod reads off it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GraphFixtures.h"

using namespace quelvin;
using namespace graphtest;

namespace {

constexpr TDateTime D = 36617;  // 2000-04-01

// Hours past 23 roll into whole days, as TDateTime counts days with the time of day as the
// fraction: H(31) is 07:00 plus one day.
TDateTime H(int hours, int minutes = 0) {
    return EncodeTime(hours % 24, minutes, 0, 0) + hours / 24;
}

struct Point {
    TDateTime time;
    int32_t sys, dia;
};

// Reads back every point of the threshold line through the public getters.
std::vector<Point> StepLine(const TTimeGraph& graph) {
    std::vector<Point> points;
    for (int32_t i = 0; i < graph.ThresholdCount(); ++i) {
        points.push_back({graph.GetThresholdTime(i), graph.GetThresholdSys(i), graph.GetThresholdDia(i)});
    }
    return points;
}

// Times are sums of day fractions, so they are compared within 1e-9 of a day; the limits are
// integers and must match exactly.
void ExpectLine(const TTimeGraph& graph, const std::vector<Point>& expected) {
    const std::vector<Point> actual = StepLine(graph);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].time, expected[i].time, 1e-9) << "point " << i;
        EXPECT_EQ(actual[i].sys, expected[i].sys) << "point " << i;
        EXPECT_EQ(actual[i].dia, expected[i].dia) << "point " << i;
    }
}

// Awake 135/85, asleep 120/75, wake 07:00, sleep 22:00.
void Build(TTimeGraph& graph, TDateTime start, TDateTime end, TDateTime wake = H(7),
           TDateTime sleep = H(22)) {
    // The span is set first because SetThresholds builds the line from StartTime and EndTime as
    // they stand when it is called.
    graph.StartTime = start;
    graph.EndTime = end;
    graph.SetThresholds(135, 85, 120, 75, wake, sleep);
}

}  // namespace

// Start 10:00, end 12:00 the next day: starts awake, 15 points, ten of them at the end.
TEST(TimeGraphStepLine, WorkedExample) {
    TTimeGraph graph;
    Build(graph, D + H(10), D + 1 + H(12));
    // The span of 26 hours holds one whole day, so 5 + 10 = 15 points: the start, 22:00 awake then
    // asleep, 07:00 asleep then awake.
    std::vector<Point> expected = {
        {D + H(10), 135, 85},    {D + H(22), 135, 85},    {D + H(22), 120, 75},
        {D + 1 + H(7), 120, 75}, {D + 1 + H(7), 135, 85},
    };
    for (int i = 0; i < 10; ++i) expected.push_back({D + 1 + H(12), 135, 85});
    ExpectLine(graph, expected);
}

TEST(TimeGraphStepLine, PointCountFollowsWholeDays) {
    // The count is 10 + 5 for each whole day in the span: 23 hours hold no whole day and give 10,
    // 36 hours hold one and give 15, 72 hours hold three and give 25.
    struct Case {
        TDateTime hours;
        int32_t points;
    } cases[] = {{0, 10}, {23, 10}, {24, 15}, {36, 15}, {72, 25}};
    for (const Case& c : cases) {
        TTimeGraph graph;
        // Dividing by 24 turns hours into days; TDateTime is floating, so 23 hours stays 23/24 of
        // a day.
        Build(graph, D + H(8), D + H(8) + c.hours / 24);
        EXPECT_EQ(graph.ThresholdCount(), c.points) << c.hours << " hours";
    }
}

// Equal wake and sleep times: starts awake and steps to asleep and back at one moment each day.
TEST(TimeGraphStepLine, EqualWakeAndSleep) {
    TTimeGraph graph;
    Build(graph, D + H(10), D + 1 + H(10), H(7), H(7));
    // With wake and sleep both at 07:00, both pairs of switch points fall at that one moment,
    // first awake to asleep and then asleep to awake.
    std::vector<Point> expected = {
        {D + H(10), 135, 85},    {D + 1 + H(7), 135, 85}, {D + 1 + H(7), 120, 75},
        {D + 1 + H(7), 120, 75}, {D + 1 + H(7), 135, 85},
    };
    for (int i = 0; i < 10; ++i) expected.push_back({D + 1 + H(10), 135, 85});
    ExpectLine(graph, expected);
}

// A start at 23:30 lies asleep: the line opens with the asleep limits until 07:00.
TEST(TimeGraphStepLine, StartAsleep) {
    TTimeGraph graph;
    Build(graph, D + H(23, 30), D + 1 + H(23, 30));
    std::vector<Point> expected = {
        {D + H(23, 30), 120, 75}, {D + 1 + H(7), 120, 75},  {D + 1 + H(7), 135, 85},
        {D + 1 + H(22), 135, 85}, {D + 1 + H(22), 120, 75},
    };
    for (int i = 0; i < 10; ++i) expected.push_back({D + 1 + H(23, 30), 120, 75});
    ExpectLine(graph, expected);

    // Period 0 runs from the start of the line to its first switch, asleep in this case.
    TDateTime start = 0, end = 0;
    bool awake = true;
    ASSERT_TRUE(graph.GetPeriod(0, start, awake, end));
    EXPECT_FALSE(awake);
    EXPECT_EQ(start, D + H(23, 30));
    EXPECT_NEAR(end, D + 1 + H(7), 1e-9);
}

TEST(TimeGraphStepLine, SampleGraph) {
    TTimeGraph graph;
    MakeSample(graph);
    ASSERT_EQ(graph.ThresholdCount(), 15);  // 08:00 to 08:00 is one whole day
    // Columns are each point's x through TimeToX: the 22:00 and 07:00 switches map to 222 and 365,
    // the end point and its nine copies to 380.
    const std::vector<int32_t> columns = {0,   222, 222, 365, 365, 380, 380, 380,
                                          380, 380, 380, 380, 380, 380, 380};
    const std::vector<int32_t> sys = {140, 140, 120, 120, 140, 140, 140, 140,
                                      140, 140, 140, 140, 140, 140, 140};
    const std::vector<int32_t> dia = {90, 90, 80, 80, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90};
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(graph.TimeToX(graph.GetThresholdTime(i)), columns[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(graph.GetThresholdSys(i), sys[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(graph.GetThresholdDia(i), dia[static_cast<std::size_t>(i)]) << i;
    }
    // The last copy sits exactly on EndTime, not merely near it.
    EXPECT_EQ(graph.GetThresholdTime(14), graph.EndTime);
}

// Each step time is its first day's time plus whole days: a 40-day test keeps its switches on the minute.
TEST(TimeGraphStepLine, LongTestKeepsItsTimes) {
    TTimeGraph graph;
    Build(graph, D + H(8), D + 40 + H(8));
    // 10 + 5 * 40 = 210 points.
    ASSERT_EQ(graph.ThresholdCount(), 5 * 42);
    for (int32_t day = 0; day < 40; ++day) {
        // Exact equality: a later day's switch is the first day's switch plus a whole number of
        // days, so no rounding drift builds up over the test.
        EXPECT_EQ(graph.GetThresholdTime(1 + 4 * day), graph.GetThresholdTime(1) + day) << day;
        EXPECT_EQ(graph.GetThresholdTime(3 + 4 * day), graph.GetThresholdTime(3) + day) << day;
    }
}

// A reversed or damaged span builds no line but keeps the limits and the times of day.
TEST(TimeGraphStepLine, BrokenSpansBuildNoLine) {
    struct Case {
        const char* what;
        TDateTime start, end;
    } cases[] = {
        {"reversed by 3 days", D + 3, D}, {"reversed by an hour", D + H(1), D},
        {"20000 days", D, D + 20000},     {"end not finite", D, std::numeric_limits<double>::infinity()},
        {"end NaN", D, std::nan("")},
    };
    for (const Case& c : cases) {
        TTimeGraph graph;
        // A nonzero count beforehand shows that SetThresholds clears the line instead of leaving
        // the old one.
        graph.SetThresholdCount(7);
        graph.StartTime = c.start;
        graph.EndTime = c.end;
        // The sleep time is given two days back to show that only its time of day is kept.
        graph.SetThresholds(135, 85, 120, 75, D + H(6, 30), D - 2 + H(23));
        EXPECT_EQ(graph.ThresholdCount(), 0) << c.what;
        EXPECT_EQ(graph.AwakeSysThreshold(), 135);
        EXPECT_EQ(graph.AwakeDiaThreshold(), 85);
        EXPECT_EQ(graph.AsleepSysThreshold(), 120);
        EXPECT_EQ(graph.AsleepDiaThreshold(), 75);
        EXPECT_NEAR(graph.WakeTimeOfDay(), H(6, 30), 1e-9);
        EXPECT_NEAR(graph.SleepTimeOfDay(), H(23), 1e-9);
    }
    TTimeGraph longest;
    // 10000 days still build 10 + 5 * 10000 points, while 20000 days above build none.
    Build(longest, D, D + 10000);
    EXPECT_EQ(longest.ThresholdCount(), 5 * 10002);
}

TEST(TimeGraphPeriods, SampleGraph) {
    TTimeGraph graph;
    MakeSample(graph);
    struct Case {
        int32_t n;
        bool found;
        TDateTime start;
        bool awake;
        TDateTime end;
    } cases[] = {
        {0, true, D + H(8), true, D + H(22)},
        {1, true, D + H(22), false, D + 1 + H(7)},
        {2, true, D + 1 + H(7), true, D + 1 + H(8)},
        {3, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Outputs begin at -1 and at the opposite of the expected flag, so an output left unset
        // fails; when no period is found, start is still written as 0.
        TDateTime start = -1, end = -1;
        bool awake = !c.awake;
        ASSERT_EQ(graph.GetPeriod(c.n, start, awake, end), c.found) << c.n;
        EXPECT_NEAR(start, c.start, 1e-9) << c.n;
        if (c.found) {
            EXPECT_EQ(awake, c.awake) << c.n;
            EXPECT_NEAR(end, c.end, 1e-9) << c.n;
        }
    }
}
