// The hourly-average and comparison table of a study: rows by clock hour from the start hour, the single and
// the double layout, the summary rows, the graph slots and the title, on a study file of two tests made
// through the core.

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/Statistics.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/model/StudyComparison.h"
#include "graphs/model/StudyGraph.h"

#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::JuneReading;

namespace {

// Resource texts by number; the source installed by the fixture gives an empty string for any
// number not listed.
const std::map<int, std::string> kTexts = {
    {153, "mm/dd/yyyy"},     {330, "Date"},     {331, "Hourly Averages"},    {387, "%s\r%s\rDifference"},
    {388, "Both %s and %s"}, {389, "Study %s"}, {390, "Difference from %s"}, {391, "Awake"},
    {392, "Asleep"},         {393, "24 Hours"},
};

// Test 1 (A) begins 21:35 on June 3 and runs into June 4; test 2 (B) is of June 10, awake only. Hour 8 is
// only in B, 23 only in A, 10 and 21 in both.
std::vector<TBPRec> ReadingsA() {
    // The trailing comments follow from the first and third values of a reading over 1000, for
    // example 245 * 50 / 1000 = 12.25.
    return {
        JuneReading(3, 21, 35, 130, 85, 70), JuneReading(3, 21, 50, 120, 80, 62),
        JuneReading(3, 23, 10, 140, 90, 80), JuneReading(4, 6, 0, 110, 70, 60),
        JuneReading(4, 10, 0, 245, 80, 50),  // rate-pressure product 12.25
        JuneReading(4, 11, 0, 250, 80, 99),  // 24.75
        JuneReading(4, 12, 0, 200, 80, 60),  // 12
    };
}

std::vector<TBPRec> ReadingsB() {
    return {JuneReading(10, 8, 0, 120, 80, 70), JuneReading(10, 10, 30, 130, 80, 70),
            JuneReading(10, 21, 40, 150, 95, 90)};
}

class StudyComparisonTest : public ::testing::Test {
protected:
    // Both tests are saved into one study file; the study then reads test 1 (A) and the comparison
    // test 2 (B), and statistics are calculated for the study only once its test is chosen.
    StudyComparisonTest() {
        SetResourceTextSource([](int number) {
            const auto found = kTexts.find(number);
            return found == kTexts.end() ? std::string() : found->second;
        });
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        const std::string path = dir.file("study.qvp");
        const auto a = ReadingsA();
        const auto b = ReadingsB();
        study.Open(path);
        testsupport::SaveDownload(study, path, static_cast<int>(a.size()),
                                  [&](int i) { return a[static_cast<std::size_t>(i - 1)]; });
        testsupport::SaveDownload(study, path, static_cast<int>(b.size()),
                                  [&](int i) { return b[static_cast<std::size_t>(i - 1)]; });
        study.SetTestNumber(1);
        comparison.Open(path);
        comparison.SetTestNumber(2);
        statistics.Calculate(&study, &settings);
    }
    // Removes the text source so later tests don't get these texts.
    ~StudyComparisonTest() override { SetResourceTextSource({}); }

    TStudyComparison Build(int mode, bool sameTest = false) {
        if (sameTest) comparison.SetTestNumber(1);
        // A start hour of -1 lets the table take the hour in which the test begins, 21 for A;
        // GivenStartHour passes 7 instead.
        return BuildStudyComparison(study, comparison, statistics, settings, mode, -1);
    }
    // Hour rows begin at ComparisonFirstHourRow, which holds the start hour 21 (row 4 by the first
    // test): hour 8 goes to 4 + 11 = 15, hour 20 to 4 + 23 = 27.
    static int RowOfHour(int hour) { return ComparisonFirstHourRow + (hour - 21 + 24) % 24; }

    testsupport::TempDir dir;
    TConfigFile settings;
    TQuelvinProFile study;
    TQuelvinProFile comparison;
    TStatistics statistics;
};

TEST_F(StudyComparisonTest, AloneFromTheHourOfTheTestBegin) {
    const TStudyComparison t = Build(cmHourlyAverages);
    EXPECT_EQ(t.StartHour, 21);
    EXPECT_FALSE(t.Double);
    EXPECT_EQ(t.Cell(1, 0), "Hourly Averages");
    EXPECT_EQ(t.Cell(0, 4), "21:00 - 21:59");
    EXPECT_EQ(t.Cell(0, 5), "22:00 - 22:59");
    EXPECT_EQ(t.Cell(0, 7), "0:00 - 0:59");
    EXPECT_EQ(t.Cell(0, 27), "20:00 - 20:59");
    const TDateTime slot0 = EncodeDate(1956, 4, 14) + EncodeTime(21, 0, 0, 0);
    // Slot times lie on one fixed date: slot 24 is a day after slot 0, and EndTime reaches one
    // minute further.
    EXPECT_DOUBLE_EQ(t.SlotTimes[0], slot0);
    EXPECT_DOUBLE_EQ(t.SlotTimes[24], slot0 + 1);
    EXPECT_DOUBLE_EQ(t.StartTime, slot0);
    EXPECT_DOUBLE_EQ(t.EndTime, slot0 + 1 + EncodeTime(0, 1, 0, 0));
    // In the single layout every row below the header is one line, 21 high.
    for (int row = 1; row < ComparisonRows; ++row)
        EXPECT_EQ(t.RowHeights[static_cast<size_t>(row)], 21) << row;
    EXPECT_EQ(t.Title, "Study 06/03/2005");
    EXPECT_FALSE(t.PlaceholderThresholds);

    // Hour 21: two readings, means half to even (82.5 -> 82); an hour without readings shows its count 0.
    const std::vector<std::string> hour21 = {"21:00 - 21:59", "2", "125", "82", "66", "96", "42", "8.3"};
    // Hour 21 from readings 130/85/70 and 120/80/62: 125 and 66 as means, 45 and 40 give 42.5 and
    // so 42, 9.1 and 7.44 give 8.27 and so 8.3.
    for (int c = 0; c < ComparisonCols; ++c) EXPECT_EQ(t.Cell(c, 4), hour21[static_cast<size_t>(c)]) << c;
    // An hour without readings shows count 0 and leaves its other cells empty.
    EXPECT_EQ(t.Cell(1, RowOfHour(8)), "0");
    EXPECT_EQ(t.Cell(2, RowOfHour(8)), "");

    // Summaries: the study's valid counts and rounded means.
    EXPECT_EQ(t.Cell(0, 1), "24 Hours");
    // Every one of A's seven readings counts in the 24-hour row.
    EXPECT_EQ(t.Cell(1, 1), "7");
    EXPECT_EQ(t.Cell(0, 3), "Asleep");
    EXPECT_EQ(t.Cell(1, 3), "2");
    // The asleep readings are at 23:10 and 06:00: (140 + 110) / 2 = 125.
    EXPECT_EQ(t.Cell(2, 3), "125");
}

TEST_F(StudyComparisonTest, BothModesOnTheSameTestShowItAlone) {
    // When both sides name the same test, the double modes fall back to the single layout.
    for (int mode : {cmBothStudies, cmDifference}) {
        const TStudyComparison t = Build(mode, true);
        EXPECT_FALSE(t.Double) << mode;
        EXPECT_EQ(t.Cell(1, 0), "Hourly Averages") << mode;
        EXPECT_EQ(t.Cell(1, 4), "2") << mode;
    }
}

TEST_F(StudyComparisonTest, BothStudiesSideBySide) {
    const TStudyComparison t = Build(cmBothStudies);
    ASSERT_TRUE(t.Double);
    EXPECT_EQ(t.Cell(1, 0), "Date");
    EXPECT_EQ(t.Title, "Both 06/03/2005 and 06/10/2005");
    // Double cells stack A, B and A minus B joined by \r; "---" marks a side without the hour, and
    // the difference then is "---" too.
    const std::string dates = "06/03/2005\r06/10/2005\rDifference";

    struct Case {
        int hour;
        std::vector<std::string> cells;  // columns 1 to 7
        int32_t height;
    };
    const Case cases[] = {
        {8,
         {dates, "---\r120\r---", "---\r80\r---", "---\r70\r---", "---\r93\r---", "---\r40\r---",
          "---\r8.4\r---"},
         48},
        {23,
         {dates, "140\r---\r---", "90\r---\r---", "80\r---\r---", "107\r---\r---", "50\r---\r---",
          "11.2\r---\r---"},
         48},
        {21,
         {dates, "125\r150\r-25", "82\r95\r-13", "66\r90\r-24", "96\r113\r-17", "42\r55\r-13",
          "8.3\r13.5\r-5.2"},
         48},
        {3, {"", "", "", "", "", "", ""}, 21},
    };
    for (const Case& c : cases) {
        const int row = RowOfHour(c.hour);
        for (int column = 1; column < ComparisonCols; ++column)
            EXPECT_EQ(t.Cell(column, row), c.cells[static_cast<size_t>(column - 1)])
                << c.hour << " " << column;
        // A three-line row is 48 high; an hour with no reading in either test stays blank at 21.
        EXPECT_EQ(t.RowHeights[static_cast<size_t>(row)], c.height) << c.hour;
    }

    // Summary rows: B has no asleep reading, so that row stays empty.
    EXPECT_EQ(t.Cell(1, 1), dates);
    // 24-hour systolic: A gives 1195 / 7 = 170.7 and so 171, B gives 400 / 3 = 133.3 and so 133,
    // and 38 is the difference of the rounded means.
    EXPECT_EQ(t.Cell(2, 1), "171\r133\r38");
    EXPECT_EQ(t.RowHeights[1], 48);
    EXPECT_EQ(t.Cell(0, 3), "Asleep");
    for (int column = 1; column < ComparisonCols; ++column) EXPECT_EQ(t.Cell(column, 3), "") << column;

    // The graph gets both tests' hours.
    EXPECT_EQ(t.Slots[0][agSys][static_cast<size_t>(RowOfHour(21) - 4)], 125);
    EXPECT_EQ(t.Slots[1][agSys][static_cast<size_t>(RowOfHour(21) - 4)], 150);
    EXPECT_EQ(t.Slots[1][agHrt][static_cast<size_t>(RowOfHour(8) - 4)], 70);
    // Slots are indexed as [test][value][hour row - 4]; a test without readings in an hour gets 0
    // there.
    EXPECT_EQ(t.Slots[0][agSys][static_cast<size_t>(RowOfHour(8) - 4)], 0);
}

TEST_F(StudyComparisonTest, DifferenceKeepsTheThresholdsOffTheScale) {
    const TStudyComparison t = Build(cmDifference);
    EXPECT_TRUE(t.Double);
    EXPECT_TRUE(t.PlaceholderThresholds);
    EXPECT_EQ(t.Title, "Difference from 06/10/2005");

    TTimeGraph graph;
    ApplyStudyComparison(t, graph);
    // Placeholder thresholds set all four limits to 1000.
    SetStudyGraphThresholds(graph, study, settings, t.PlaceholderThresholds);
    EXPECT_EQ(graph.AwakeSysThreshold(), 1000);
    EXPECT_EQ(graph.AwakeDiaThreshold(), 1000);
    EXPECT_EQ(graph.AsleepSysThreshold(), 1000);
    EXPECT_EQ(graph.AsleepDiaThreshold(), 1000);
}

TEST(HourlyPrpValue, TenfoldHalfToEven) {
    // Ten times the value, rounded half to even: 12.25 gives 122.5 and so 122, 24.75 gives 247.5
    // and so 248, 1234.56 gives 12345.6 and so 12346.
    EXPECT_EQ(HourlyPrpValue(1234.56L), 12346);
    EXPECT_EQ(HourlyPrpValue(12.25L), 122);
    EXPECT_EQ(HourlyPrpValue(24.75L), 248);
    EXPECT_EQ(HourlyPrpValue(0), 0);
}

TEST_F(StudyComparisonTest, RatePressureProductOnTheGraphIsTenfoldHalfToEven) {
    const TStudyComparison t = Build(cmHourlyAverages);
    const size_t slot10 = static_cast<size_t>(RowOfHour(10) - 4);
    // Hours 10, 11 and 12 of A, whose readings carry the products in the comments of ReadingsA.
    EXPECT_EQ(t.Slots[0][agPRP][slot10], 122);
    EXPECT_EQ(t.Slots[0][agPRP][slot10 + 1], 248);
    EXPECT_EQ(t.Slots[0][agPRP][slot10 + 2], 120);
    // The table cells keep one decimal of the product, while the graph slots hold ten times the
    // value.
    EXPECT_EQ(t.Cell(7, RowOfHour(12)), "12.0");
    EXPECT_EQ(t.Cell(7, RowOfHour(11)), "24.8");

    TTimeGraph graph;
    // Starting the cursor at 1 shows that ApplyStudyComparison sets it back to 0.
    graph.SetTimeCursorStart(1);
    ApplyStudyComparison(t, graph);
    EXPECT_EQ(graph.ReadingCount(), HourlySlots);
    EXPECT_EQ(graph.TimeCursorStart(), 0);
    EXPECT_EQ(graph.MinPrs, 0);
    // The graph's pressure range is set to 0 to 200 whatever the readings are.
    EXPECT_EQ(graph.MaxPrs, 200);
    EXPECT_DOUBLE_EQ(graph.StartTime, t.StartTime);
    EXPECT_DOUBLE_EQ(graph.get_prs_time(24), t.SlotTimes[24]);
    EXPECT_EQ(graph.GetAvgPrp(0, static_cast<int>(slot10)), 122);
    EXPECT_EQ(graph.GetAvgSys(1, RowOfHour(8) - 4), 120);
}

TEST_F(StudyComparisonTest, GivenStartHour) {
    // With start hour 7 the rows run from 7:00 to 6:00, and slot 0 moves to 07:00 on the same
    // date.
    const TStudyComparison t = BuildStudyComparison(study, comparison, statistics, settings, 0, 7);
    EXPECT_EQ(t.Cell(0, 4), "7:00 - 7:59");
    EXPECT_EQ(t.Cell(0, 27), "6:00 - 6:59");
    EXPECT_DOUBLE_EQ(t.SlotTimes[0], EncodeDate(1956, 4, 14) + EncodeTime(7, 0, 0, 0));
}

}  // namespace
