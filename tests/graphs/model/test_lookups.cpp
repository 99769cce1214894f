// The reading nearest to a column: by time among all readings, among one kind, and under the time cursor.

#include <gtest/gtest.h>

#include "GraphFixtures.h"

using namespace quelvin;
using namespace graphtest;

namespace {

// Readings on days 10, 20, 30 and 40 of a graph whose column x is day x.
void MakeReadings(TTimeGraph& graph) {
    MakeDayGraph(graph);
    graph.SetReadingCount(4);
    for (int32_t i = 0; i < 4; ++i) graph.set_prs_time(i, DayZero + 10 * (i + 1));
}

}  // namespace

TEST(TimeGraphLookups, NearestReading) {
    TTimeGraph graph;
    MakeReadings(graph);
    struct Case {
        int32_t x, reading;
    } cases[] = {
        {100, 3},                    // at EndTime: the last reading
        {130, 3},                    // past it
        {20, 1},                     // a reading's own time
        {40, 3},  {10, 0}, {15, 0},  // a tie: the earlier
        {25, 1},  {26, 2}, {34, 2}, {36, 3}, {0, 0}, {-50, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(graph.NearestReading(c.x), c.reading) << c.x;

    TTimeGraph one;
    MakeDayGraph(one);
    one.SetReadingCount(1);
    one.set_prs_time(0, DayZero + 50);
    EXPECT_EQ(one.NearestReading(10), 0);
    EXPECT_EQ(one.NearestReading(90), 0);
}

TEST(TimeGraphLookups, NearestReadingOfKind) {
    TTimeGraph graph;
    MakeReadings(graph);
    graph.set_tag(1, 1);  // excluded
    graph.set_tag(3, 4);
    struct Case {
        int32_t x;
        bool taggedOnly, validOnly;
        int32_t reading;
    } cases[] = {
        {20, false, true, 2},  // 0 and 2 lie 10 days away: the later wins
        {12, false, true, 0},  {40, false, true, 2}, {0, true, false, 1},
        {38, true, false, 3},  {24, true, false, 1}, {15, true, true, 0},  // both: NearestReading
        {15, false, false, 1},  // neither: all readings, the later on a tie
    };
    for (const Case& c : cases) {
        EXPECT_EQ(graph.NearestReadingOfKind(c.x, c.taggedOnly, c.validOnly), c.reading)
            << c.x << " tagged " << c.taggedOnly << " valid " << c.validOnly;
    }

    for (int32_t i = 0; i < 4; ++i) graph.set_tag(i, 1);
    EXPECT_EQ(graph.NearestReadingOfKind(35, false, true), 0);  // none valid
    for (int32_t i = 0; i < 4; ++i) graph.set_tag(i, 0);
    EXPECT_EQ(graph.NearestReadingOfKind(35, true, false), 0);  // none tagged
}

TEST(TimeGraphLookups, CursorReading) {
    TTimeGraph graph;
    MakeReadings(graph);
    EXPECT_EQ(graph.CursorReading(), -1);
    graph.SetTimeCursorStart(DayZero + 29);
    EXPECT_EQ(graph.CursorReading(), 2);
    graph.SetTimeCursorStart(0);
    EXPECT_EQ(graph.CursorReading(), -1);
}

// A graph 20 pixels wide or less has no plot column: the cursor takes the reading nearest to its own time
// instead of dividing by a plot width of 0 (or placing itself on a negative one).
TEST(TimeGraphLookups, CursorReadingWithoutAPlotColumn) {
    struct Case {
        int32_t width;
        TDateTime cursor;
        int32_t reading;
    } cases[] = {
        {20, DayZero + 29, 2},  {20, DayZero + 11, 0}, {20, DayZero + 25, 1},  // a tie: the earlier
        {20, DayZero + 200, 3},                                                // past the end: the last
        {19, DayZero + 29, 2},  {0, DayZero + 36, 3},  {-5, DayZero + 14, 0},
    };
    for (const Case& c : cases) {
        TTimeGraph graph;
        MakeReadings(graph);
        graph.Width = c.width;
        graph.SetTimeCursorStart(c.cursor);
        int32_t reading = -2;
        EXPECT_NO_THROW(reading = graph.CursorReading()) << c.width;
        EXPECT_EQ(reading, c.reading) << c.width << " at day " << c.cursor - DayZero;
    }
    // With one column more the answer is the column's, as before.
    TTimeGraph graph;
    MakeReadings(graph);
    graph.Width = 21;
    graph.SetTimeCursorStart(DayZero + 29);
    EXPECT_NO_THROW(graph.CursorReading());
}

// Without readings every look-up answers -1 instead of reading an empty array.
TEST(TimeGraphLookups, NoReadings) {
    TTimeGraph graph;
    MakeReadings(graph);
    graph.SetTimeCursorStart(DayZero + 29);
    graph.SetReadingCount(0);
    EXPECT_EQ(graph.NearestReading(20), -1);
    EXPECT_EQ(graph.NearestReading(200), -1);
    EXPECT_EQ(graph.NearestReadingOfKind(20, true, false), -1);
    EXPECT_EQ(graph.NearestReadingOfKind(20, false, true), -1);
    EXPECT_EQ(graph.NearestReadingOfKind(20, true, true), -1);
    EXPECT_EQ(graph.CursorReading(), -1);
}
