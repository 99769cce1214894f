// The readings view's and the summary page's rules without widgets: marks, the exclusion switch, the graph
// type, comment choices, the graph's paging, the classifier's means, the
// guideline and the threshold labels.
#include "ui/review/ReadingsViewRules.h"
#include "ui/review/SummaryRules.h"

#include "core/stats/Statistics.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quelvin;

// Each row gives a status byte, its mark and whether the exclusion switch may change it. 0 and 1
// can be switched. 2 and 3 share the mark "!" and cannot be switched. An unknown value such as 9
// gets an empty mark and cannot be switched either.
TEST(ReadingsViewRules, MarksAndTheExclusionSwitch) {
    const struct {
        uint8_t status;
        const char* mark;
        bool toggles;
    } cases[] = {{0, "", true}, {1, "*", true}, {2, "!", false}, {3, "!", false}, {9, "", false}};
    for (const auto& c : cases) {
        // The byte is streamed through int so that a failure names the status as a number rather
        // than printing it as a character.
        EXPECT_STREQ(ReadingStatusMark(c.status), c.mark) << int(c.status);
        EXPECT_EQ(CanToggleReadingStatus(c.status), c.toggles) << int(c.status);
    }
}

TEST(ReadingsViewRules, GraphTypeTogglesBetweenLinesAndBars) {
    EXPECT_EQ(NextGraphType(1), 2);
    EXPECT_EQ(NextGraphType(2), 1);
    // Any value other than 1 or 2 leads to 1, whether negative, zero or large, so an unknown
    // stored type comes back as lines.
    for (int other : {0, 3, -1, 99}) EXPECT_EQ(NextGraphType(other), 1) << other;
}

TEST(ReadingsViewRules, CommentChoicesComeFromTheProfileElseTheLibrary) {
    const std::vector<std::string> library = {"Sleeping", "Walking"};
    // A non-empty profile list is used alone, not merged with the library's. The library's list is
    // taken only when the profile's list is empty.
    EXPECT_EQ(CommentChoicesOf({"Mine"}, library), std::vector<std::string>{"Mine"});
    EXPECT_EQ(CommentChoicesOf({}, library), library);
    EXPECT_TRUE(CommentChoicesOf({}, {}).empty());
}

// A graph of 5000 columns, one time unit each, in a box of 1000 pixels: pages of 990.
TEST(ReadingsViewRules, GraphScrollsByWholePagesOf99Percent) {
    const auto timeAt = [](int column) { return static_cast<TDateTime>(column); };
    // Pages are 990 pixels, 99% of 1000. From 0 toward 3500 the position steps to 990, 1980 and
    // then 2970. The box at 2970 spans 2970 to 3970 and holds 3500, so the scroll stops after
    // three whole pages.
    EXPECT_EQ(ScrolledGraphPosition(0, 4000, 1000, 3500, timeAt), 2970);
    // Going back from 2970 toward 100 takes three pages down to 0, whose box spans 0 to 1000.
    EXPECT_EQ(ScrolledGraphPosition(2970, 4000, 1000, 100, timeAt), 0);
    EXPECT_EQ(ScrolledGraphPosition(2970, 4000, 1000, 3000, timeAt), 2970);  // already in view
    EXPECT_EQ(ScrolledGraphPosition(0, 4000, 1000, 4500, timeAt), 3960);
    EXPECT_EQ(ScrolledGraphPosition(0, 4000, 1000, 9999, timeAt), 4000);  // stops at the end
    // In a box of 1 pixel the page is 0, so the position does not move, whatever the target.
    EXPECT_EQ(ScrolledGraphPosition(0, 4000, 1, 3500, timeAt), 0);        // a page of 0 pixels
    EXPECT_EQ(ScrolledGraphPosition(5, 4000, 1, 0, timeAt), 5);
    const auto failing = [](int column) -> TDateTime {
        if (column >= 1980) throw std::runtime_error("no time");
        return column;
    };
    // The time lookup fails from column 1980, the second page, onward. The result is the last page
    // reached, 990, and the exception does not reach the caller.
    EXPECT_EQ(ScrolledGraphPosition(0, 4000, 1000, 3500, failing), 990);
}

// Indices 0 to 5 map in pairs: even indices are systolic and odd ones diastolic. Index / 2 picks
// the all-day, awake or asleep category.
TEST(SummaryRules, ClassifierMeansComeFromTheSixSummaryCells) {
    const struct {
        int index, variable, category;
    } cells[] = {{0, svSys, scAll},   {1, svDia, scAll},    {2, svSys, scAwake},
                 {3, svDia, scAwake}, {4, svSys, scAsleep}, {5, svDia, scAsleep}};
    for (const auto& c : cells) {
        // Outputs start at -1 so that one left unwritten could not match.
        int variable = -1;
        int category = -1;
        ASSERT_TRUE(ClassifierMeanCell(c.index, variable, category)) << c.index;
        EXPECT_EQ(variable, c.variable) << c.index;
        EXPECT_EQ(category, c.category) << c.index;
    }
    int variable = 0;
    int category = 0;
    // Indices past either end return false.
    EXPECT_FALSE(ClassifierMeanCell(6, variable, category));
    EXPECT_FALSE(ClassifierMeanCell(-1, variable, category));
}

TEST(SummaryRules, GuidelinesAndTheirLegends) {
    // The first argument is taken when it is 0, 1 or 2. Otherwise the second argument is returned,
    // as with 5 and -1.
    EXPECT_EQ(GuidelineOfIndex(2, 1), 2);
    EXPECT_EQ(GuidelineOfIndex(0, 1), 0);
    EXPECT_EQ(GuidelineOfIndex(5, 1), 1);
    EXPECT_EQ(GuidelineOfIndex(-1, 2), 2);
    EXPECT_STREQ(LegendOfGuideline(1).Layout, "TxtJNC7");
    EXPECT_EQ(LegendOfGuideline(1).MethodText, 475);
    EXPECT_STREQ(LegendOfGuideline(2).Layout, "TxtESH");
    EXPECT_EQ(LegendOfGuideline(2).MethodText, 476);
    EXPECT_EQ(LegendOfGuideline(0).MethodText, 0);
    EXPECT_STREQ(LegendOfGuideline(0).Layout, "");
}

TEST(SummaryRules, ThresholdLabelsByStandard) {
    const ThresholdLimits study{130, 80, 115, 70};
    const struct {
        int standard, text;
        ThresholdLimits limits;
    } cases[] = {{1, 504, {135, 85, 120, 75}},
                 {2, 505, {135, 85, 120, 70}},
                 {3, 506, study},
                 {0, 507, study},
                 {7, 507, study}};
    // Standards 1 and 2 have fixed limits that ignore the study's, and they differ only in the
    // last limit (75 against 70). Standard 3 and any unknown value use the study's own limits.
    // Unknown values, such as 0 and 7, share text 507.
    for (const auto& c : cases) {
        const ThresholdLabelPlan plan = ThresholdLabelsFor(c.standard, study);
        EXPECT_EQ(plan.StandardText, c.text) << c.standard;
        EXPECT_EQ(plan.Limits, c.limits) << c.standard;
    }
    // The study's standard counts only with the study's own thresholds.
    EXPECT_EQ(ThresholdStandardOf(true, 3, 1), 3);
    // With the first argument false, the second is ignored and the third is returned.
    EXPECT_EQ(ThresholdStandardOf(false, 3, 1), 1);
}

}  // namespace
