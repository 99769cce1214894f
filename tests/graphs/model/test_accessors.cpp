// The readings' and step points' index checks, SetReadingCount, the hourly accessors and CopyFrom.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GraphFixtures.h"
#include "core/text/Exceptions.h"

using namespace quelvin;
using namespace graphtest;

namespace {

// One accessor call paired with the exact message it must raise for a bad index; onReadings says
// whether ReadingCount or ThresholdCount bounds that index.
struct Operation {
    const char* text;
    bool onReadings;  // else on the step points
    std::function<void(TTimeGraph&, int32_t)> run;
};

// The reading accessors name themselves in their messages, while the step-point accessors all
// share "Index out of range", so each entry carries its own text.
const Operation kOperations[] = {
    {"set_sys index out of range.", true, [](TTimeGraph& g, int32_t i) { g.set_sys(i, 9); }},
    {"get_sys index out of range.", true, [](TTimeGraph& g, int32_t i) { (void)g.get_sys(i); }},
    {"set_dia index out of range.", true, [](TTimeGraph& g, int32_t i) { g.set_dia(i, 9); }},
    {"get_dia index out of range.", true, [](TTimeGraph& g, int32_t i) { (void)g.get_dia(i); }},
    {"set_hrt index out of range.", true, [](TTimeGraph& g, int32_t i) { g.set_hrt(i, 9); }},
    {"get_hrt index out of range.", true, [](TTimeGraph& g, int32_t i) { (void)g.get_hrt(i); }},
    {"set_tag index out of range.", true, [](TTimeGraph& g, int32_t i) { g.set_tag(i, 9); }},
    {"get_tag index out of range.", true, [](TTimeGraph& g, int32_t i) { (void)g.get_tag(i); }},
    {"set_prs_time index out of range.", true, [](TTimeGraph& g, int32_t i) { g.set_prs_time(i, 9); }},
    {"get_prs_time index out of range.", true, [](TTimeGraph& g, int32_t i) { (void)g.get_prs_time(i); }},
    {"Index out of range", false, [](TTimeGraph& g, int32_t i) { g.SetThresholdTime(i, 40000); }},
    {"Index out of range", false, [](TTimeGraph& g, int32_t i) { (void)g.GetThresholdTime(i); }},
    {"Index out of range", false, [](TTimeGraph& g, int32_t i) { g.SetThresholdSys(i, 9); }},
    {"Index out of range", false, [](TTimeGraph& g, int32_t i) { (void)g.GetThresholdSys(i); }},
    {"Index out of range", false, [](TTimeGraph& g, int32_t i) { g.SetThresholdDia(i, 9); }},
    {"Index out of range", false, [](TTimeGraph& g, int32_t i) { (void)g.GetThresholdDia(i); }},
};

// Runs the call and returns the message of the Exception it raised, or a marker no expected
// message equals; any other exception type passes through and fails the test.
std::string Raised(const std::function<void()>& run) {
    try {
        run();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

// Every value of the graph's arrays, to see that a refused call changed nothing.
std::string Arrays(const TTimeGraph& g) {
    // Joins every reading as sys/dia/hrt/tag/time and every step point as time/sys/dia, so one
    // string comparison covers all arrays.
    std::string text;
    for (int32_t i = 0; i < g.ReadingCount(); ++i) {
        text += std::to_string(g.get_sys(i)) + "/" + std::to_string(g.get_dia(i)) + "/" +
                std::to_string(g.get_hrt(i)) + "/" + std::to_string(g.get_tag(i)) + "/" +
                std::to_string(g.get_prs_time(i)) + " ";
    }
    for (int32_t i = 0; i < g.ThresholdCount(); ++i) {
        text += std::to_string(g.GetThresholdTime(i)) + "/" + std::to_string(g.GetThresholdSys(i)) + "/" +
                std::to_string(g.GetThresholdDia(i)) + " ";
    }
    return text;
}

}  // namespace

// Each operation gets a fresh graph with 3 readings and 2 step points, so one refused call cannot
// leak into the next.
TEST(TimeGraphAccessors, IndexChecks) {
    for (const Operation& op : kOperations) {
        TTimeGraph graph;
        graph.SetReadingCount(3);
        graph.SetThresholdCount(2);
        for (int32_t i = 0; i < 3; ++i) graph.set_sys(i, 100 + i);
        // A non-zero step-point time gives the snapshot something a stray write would visibly
        // change.
        graph.SetThresholdTime(1, 40000.25);
        const std::string before = Arrays(graph);
        const int32_t count = op.onReadings ? graph.ReadingCount() : graph.ThresholdCount();
        // For readings the indices are 3, -1 and 1003; for step points they are 2, -1 and 1002.
        for (int32_t index : {count, -1, count + 1000}) {
            EXPECT_EQ(Raised([&] { op.run(graph, index); }), op.text) << op.text << " at " << index;
        }
        // The setters write 9, so a refused call that wrote anyway would change the snapshot.
        EXPECT_EQ(Arrays(graph), before) << op.text;
        // The last valid index, 2 or 1, must pass; this write comes after the snapshot comparison,
        // so it cannot spoil it.
        EXPECT_EQ(Raised([&] { op.run(graph, count - 1); }), "(nothing raised)") << op.text;
    }
}

// The date is checked before the index: 0.5 raises "Date out of range" whatever the index.
TEST(TimeGraphAccessors, ThresholdTimeRange) {
    TTimeGraph graph;
    graph.SetThresholdCount(2);
    // Indices 2 and -1 are out of range, yet the date message is the one expected, so the date is
    // checked first.
    for (int32_t index : {0, 1, 2, -1}) {
        EXPECT_EQ(Raised([&] { graph.SetThresholdTime(index, 0.5); }), "Date out of range") << index;
        EXPECT_EQ(Raised([&] { graph.SetThresholdTime(index, 800000.5); }), "Date out of range") << index;
        EXPECT_EQ(Raised([&] { graph.SetThresholdTime(index, -3); }), "Date out of range") << index;
    }
    // 0, 1 and 800000 are accepted, while 0.5, -3 and 800000.5 were refused above.
    graph.SetThresholdTime(0, 0);
    graph.SetThresholdTime(0, 1);
    graph.SetThresholdTime(1, 800000);
    EXPECT_EQ(graph.GetThresholdTime(1), 800000);
    // With an accepted date, index 2 of a count of 2 now gets the index message.
    EXPECT_EQ(Raised([&] { graph.SetThresholdTime(2, 1); }), "Index out of range");
}

TEST(TimeGraphAccessors, SetReadingCountClears) {
    TTimeGraph graph;
    graph.SetReadingCount(2);
    graph.set_sys(1, 120);
    graph.set_dia(1, 80);
    graph.set_hrt(1, 60);
    graph.set_tag(1, 3);
    graph.set_prs_time(1, 40000);
    // Setting the same count again still zeroes index 1, so an unchanged count does not keep the
    // old values.
    graph.SetReadingCount(2);
    EXPECT_EQ(graph.ReadingCount(), 2);
    EXPECT_EQ(graph.get_sys(1), 0);
    EXPECT_EQ(graph.get_dia(1), 0);
    EXPECT_EQ(graph.get_hrt(1), 0);
    EXPECT_EQ(graph.get_tag(1), 0);
    EXPECT_EQ(graph.get_prs_time(1), 0);
    // A count of 0 leaves the time array empty, not merely zeroed.
    graph.SetReadingCount(0);
    EXPECT_EQ(graph.ReadingCount(), 0);
    EXPECT_TRUE(graph.ReadingTimes().empty());
}

TEST(TimeGraphAccessors, HourlyValues) {
    TTimeGraph graph;
    // Arguments are study, hour and value; hours 0, 23 and 24 are all written and read back.
    graph.SetAvgSys(0, 0, 1);
    graph.SetAvgDia(1, 24, 2);
    graph.SetAvgHrt(0, 12, 3);
    graph.SetAvgPP(1, 5, 4);
    graph.SetAvgMap(0, 23, 5);
    graph.SetAvgPrp(1, 1, 6);
    EXPECT_EQ(graph.GetAvgSys(0, 0), 1);
    EXPECT_EQ(graph.GetAvgDia(1, 24), 2);
    EXPECT_EQ(graph.GetAvgHrt(0, 12), 3);
    EXPECT_EQ(graph.GetAvgPP(1, 5), 4);
    EXPECT_EQ(graph.GetAvgMap(0, 23), 5);
    EXPECT_EQ(graph.GetAvgPrp(1, 1), 6);
    // HourlyValues reads the same store as the GetAvg getters, indexed by hour.
    EXPECT_EQ(graph.HourlyValues(agMAP, 0)[23], 5);
    EXPECT_EQ(graph.HourlyValues(agPRP, 1)[1], 6);
    // Unwritten study and hour pairs read 0, so a write to one kind or study reaches no other.
    EXPECT_EQ(graph.GetAvgSys(1, 0), 0);  // studies and kinds are apart
    EXPECT_EQ(graph.GetAvgDia(0, 24), 0);
}

TEST(TimeGraphAccessors, CopyFrom) {
    TTimeGraph source;
    MakeSample(source);
    source.Left = 7;
    source.Top = 9;
    source.BandDivisor = 3;
    source.Colors[5] = 12345;
    source.SetAvgHrt(1, 24, 77);
    source.set_tag(2, 1);
    source.AvgGraphLines = {agSys, agPRP};

    // The copy first gets its own curves, limits, times of day and cursor, so the checks below can
    // show that CopyFrom keeps them.
    TTimeGraph copy;
    copy.AvgGraphLines = {agDia};
    copy.SetThresholds(1, 2, 3, 4, 0.25, 0.75);
    copy.StartTime = 40000;
    copy.EndTime = 40001;
    copy.Width = 120;
    // The cursor column depends on the StartTime, EndTime and Width set just above, so it is read
    // before the copy replaces them.
    copy.SetTimeCursorStart(40000.5);
    ASSERT_TRUE(copy.TimeCursor());
    const int32_t cursorColumn = copy.CursorColumn();

    copy.CopyFrom(source);
    EXPECT_EQ(copy.Colors, source.Colors);
    EXPECT_EQ(copy.ReadingSys(), source.ReadingSys());
    EXPECT_EQ(copy.ReadingDia(), source.ReadingDia());
    EXPECT_EQ(copy.ReadingHrt(), source.ReadingHrt());
    EXPECT_EQ(copy.ReadingTags(), source.ReadingTags());
    EXPECT_EQ(copy.ReadingTimes(), source.ReadingTimes());
    EXPECT_EQ(copy.ThresholdTimes(), source.ThresholdTimes());
    EXPECT_EQ(copy.ThresholdSys(), source.ThresholdSys());
    EXPECT_EQ(copy.ThresholdDia(), source.ThresholdDia());
    EXPECT_EQ(copy.GetAvgHrt(1, 24), 77);
    // Width and Height come from MakeSample; MaxPrs 200, MinPrs 55 and WhiteCoat are what
    // FillSampleGraph sets.
    EXPECT_EQ(copy.Width, 400);
    EXPECT_EQ(copy.Height, 200);
    EXPECT_EQ(copy.Left, 7);
    EXPECT_EQ(copy.Top, 9);
    EXPECT_EQ(copy.MaxPrs, 200);
    EXPECT_EQ(copy.MinPrs, 55);
    EXPECT_EQ(copy.StartTime, source.StartTime);
    EXPECT_EQ(copy.EndTime, source.EndTime);
    EXPECT_EQ(copy.BandDivisor, 3);
    EXPECT_TRUE(copy.WhiteCoat);
    // Not taken: the hourly curves to draw, the cursor, the limits and the times of day.
    EXPECT_EQ(copy.AvgGraphLines, TAvgGraph({agDia}));
    EXPECT_EQ(copy.TimeCursorStart(), 40000.5);
    // The column read before the copy still holds, although Width and the times came from the
    // source.
    EXPECT_EQ(copy.CursorColumn(), cursorColumn);
    EXPECT_EQ(copy.AwakeSysThreshold(), 1);
    EXPECT_EQ(copy.AsleepDiaThreshold(), 4);
    EXPECT_EQ(copy.WakeTimeOfDay(), 0.25);
    EXPECT_EQ(copy.SleepTimeOfDay(), 0.75);
}

// A test without readings shows an empty graph, and so does its copy on the report.
TEST(TimeGraphAccessors, CopyOfEmptyGraphHasNoReadings) {
    // The first copy brings 6 readings, so the second copy must drop them rather than leave the
    // report as it was.
    TTimeGraph shown;
    MakeSample(shown);
    TTimeGraph report;
    report.CopyFrom(shown);
    ASSERT_EQ(report.ReadingCount(), 6);

    // Emptying the shown graph is what must carry over: the report's own 6 readings may not
    // survive.
    shown.SetReadingCount(0);
    report.CopyFrom(shown);
    EXPECT_EQ(report.ReadingCount(), 0);
    EXPECT_TRUE(report.ReadingSys().empty());
    EXPECT_TRUE(report.ReadingTags().empty());
}
