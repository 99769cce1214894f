// The statistics page and the caliper statistics page: titles with their bold markup, cells on the column
// stops, the load, dipping and AASI lines, tables kept whole on a page, and the caliper pages' headings.

#include "../PagesFixture.h"

#include "core/studyfile/Calipers.h"
#include "core/text/Format.h"

namespace pagestest {
namespace {

constexpr double kOrigin = 0.7;  // left text position + 0.1
constexpr double kSectionWidth = 7.5;
constexpr double kSectionBottom = 10.0;

// The stops of the test language's "NUM_STATISTICS_TABLE_X": 0 22 36 50 64 78 92.
double Stop(int k) {
    static constexpr int values[] = {0, 22, 36, 50, 64, 78, 92};
    return kOrigin + values[k] * kSectionWidth / 100;
}

bool InFooter(const TextItem& t) {
    return HasToken(t.Text, 237) || HasToken(t.Text, 238) || HasToken(t.Text, 442);
}

class StatisticsPagesTest : public PagesTest {};

TEST_F(StatisticsPagesTest, WholeTestTableTitleCellsAndLines) {
    // 30 readings 20 minutes apart from 08:00: 08:00 to 17:40.
    const int test = AddSeries(30);
    MakePagesBuilder(test);
    const ReportDocument& document = GeneratePages({3});
    EXPECT_EQ(OneOf(document, 1, 462).Font.Size, 12);

    const TextItem title = OneOf(document, 1, 444);
    EXPECT_TRUE(title.Font.Bold);
    EXPECT_NEAR(title.X, kOrigin, 1e-9);
    const std::vector<TextItem> titleRow = Row(document, 1, title.Y);
    ASSERT_EQ(titleRow.size(), 2u);
    EXPECT_EQ(titleRow[1].Text, " 08:00 - 17:40 (09:40) 30/30 100%");
    EXPECT_FALSE(titleRow[1].Font.Bold);

    // The headings centred (mean, SD) and right-aligned (extremes) on stops 1 to 4.
    const double headings = title.Y + 1.2 * kLine;
    const std::vector<TextItem> heads = Row(document, 1, headings);
    ASSERT_EQ(heads.size(), 4u);
    const TextAlign aligns[] = {TextAlign::Center, TextAlign::Center, TextAlign::Right, TextAlign::Right};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(heads[static_cast<std::size_t>(k)].X, Stop(k + 1), 1e-9) << k;
        EXPECT_EQ(heads[static_cast<std::size_t>(k)].Align, aligns[k]) << k;
        EXPECT_TRUE(heads[static_cast<std::size_t>(k)].Font.Bold);
    }

    // The systolic row: its label with the markup, then mean, SD, maximum and minimum with their times.
    TStatValues sys;
    context->Statistics().GetSummary(svSys, scAll, sys);
    const std::vector<TextItem> row = Row(document, 1, headings + 2 * kLine);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0].Text, "SYS");
    EXPECT_TRUE(row[0].Font.Bold);
    EXPECT_NEAR(row[0].X, kOrigin, 1e-9);
    // Systolic 110 to 139: the mean 124.5 rounds half to even.
    EXPECT_EQ(sys.Mean, 124.5);
    EXPECT_EQ(row[1].Text, "124");
    EXPECT_EQ(row[2].Text, Format("+/- %.1f", {sys.SD}));
    // Readings rise by one from 110: the highest, 139, at 08:00 + 29 x 20 minutes.
    EXPECT_EQ(row[3].Text, "139 (17:40)");
    EXPECT_EQ(row[4].Text, "110 (08:00)");
    EXPECT_EQ(row[3].Align, TextAlign::Right);
    EXPECT_NEAR(row[4].X, Stop(4), 1e-9);

    // Load, dipping (no asleep readings) and AASI lines, boxed with the title.
    const TextItem load = TextsOf(document, 1, 439).front();
    EXPECT_NEAR(load.Y, headings + 2 * kLine + 6 * kLine, 1e-9);
    EXPECT_EQ(TextsOf(document, 1, 446).size(), 1u);
    EXPECT_NEAR(OneOf(document, 1, 481).Y, load.Y + kLine, 1e-9);
    const TextItem aasi = OneOf(document, 1, 508);
    EXPECT_NEAR(aasi.Y, load.Y + 2 * kLine, 1e-9);
    bool box = false;
    for (const RectItem& r : ItemsOf<RectItem>(document, 1))
        box = box || (std::abs(r.Rect.Top - (title.Y - 0.75 * kLine)) < 1e-9 &&
                      std::abs(r.Rect.Bottom - (aasi.Y + 0.2 * kLine)) < 1e-9);
    EXPECT_TRUE(box);
}

TEST_F(StatisticsPagesTest, PeriodTablesNameTheirPeriodsAndThresholds) {
    const int test = AddSeries(72);
    settings.SetEnableWhiteCoatAnalysis(true);
    settings.SetEnableAASI(false);
    MakePagesBuilder(test);
    const ReportDocument& document = GeneratePages({3});
    TStatistics& statistics = context->Statistics();
    auto titleRest = [&](int text) {
        const std::vector<TextItem> found = TextsOf(document, 1, text);
        EXPECT_EQ(found.size(), 1u) << text;
        const std::vector<TextItem> row = Row(document, 1, found.empty() ? 0 : found[0].Y);
        return row.size() == 2 ? row[1].Text : std::string();
    };
    auto counts = [&](int category) {
        return Format("%d/%d %d%%", {statistics.GetCategoryValidCount(category),
                                     statistics.GetCategoryReadingCount(category),
                                     statistics.GetCategorySuccessPercent(category)});
    };
    EXPECT_EQ(titleRest(450), " 07:00 - 22:00 " + counts(scAwake));
    EXPECT_EQ(titleRest(451), " 22:00 - 07:00 " + counts(scAsleep));
    EXPECT_EQ(titleRest(445), " 08:00 - 09:00 " + counts(scFirstHour));
    // Dips of the whole test with both periods; no AASI line when it is off.
    EXPECT_EQ(TextsWith(document, 1,
                        Format(T(447).substr(0, 5) + " %.1f%% %.1f%%",
                               {statistics.GetSysDipPercent(), statistics.GetDiaDipPercent()}))
                  .size(),
              1u);
    EXPECT_TRUE(TextsOf(document, 1, 508).empty());
    // Each period's own thresholds on its load line.
    TLoadRec sys, dia;
    statistics.GetLoad(svSys, scAsleep, sys);
    statistics.GetLoad(svDia, scAsleep, dia);
    const std::string asleepLoad =
        Format("\xABT449 %d%% %d %d%% %d\xBB", {sys.Percent, statistics.GetThreshold(svSys, scAsleep),
                                                dia.Percent, statistics.GetThreshold(svDia, scAsleep)});
    EXPECT_EQ(TextsWith(document, 1, asleepLoad).size(), 1u) << asleepLoad;
    EXPECT_EQ(TextsOf(document, 1, 448).size(), 1u);
    EXPECT_EQ(TextsOf(document, 1, 479).size(), 1u);
    // Every text of the section stays above the section bottom.
    for (int page = 1; page <= document.PageCount(); ++page)
        for (const TextItem& t : AllTexts(document, page))
            EXPECT_TRUE(InFooter(t) || t.Y <= kSectionBottom) << t.Text;
}

TEST_F(StatisticsPagesTest, PaperTooShortForATableGivesOnePagePerTable) {
    const int test = AddSeries(72);
    PageSetup stub = LetterPageSetup();
    stub.PaperHeight = 5;
    MakePagesBuilder(test, {}, stub);
    const ReportDocument& document = GeneratePages({3});
    // Three tables, each on a page of its own under the heading; no page with the heading alone.
    ASSERT_EQ(document.PageCount(), 3);
    EXPECT_EQ(PagesOf(document, 462), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(PagesOf(document, 335), (std::vector<int>{2, 3}));
    EXPECT_EQ(PagesOf(document, 444), std::vector<int>{1});
    EXPECT_EQ(PagesOf(document, 450), std::vector<int>{2});
    EXPECT_EQ(PagesOf(document, 451), std::vector<int>{3});
}

class CaliperPageTest : public PagesTest {
protected:
    // `count` calipers of two hours each from 08:00, the first with a long name.
    int AddCalipers(int count) {
        const int test = AddSeries(72);
        EditTest(test, [&](TQuelvinProFile& file) {
            TCalipersList list;
            const TDateTime begin = file.GetTestBeginDate();
            for (int i = 0; i < count; ++i) {
                TCalipersRec rec;
                rec.StartTime = begin + i / 24.0;
                rec.StopTime = rec.StartTime + 2 / 24.0;
                rec.Enabled = true;
                rec.Name = i == 0 ? "Morning window with a long name" : "Caliper " + std::to_string(i + 1);
                list.Add(rec);
            }
            file.SaveCalipers(list);
        });
        return test;
    }
};

TEST_F(CaliperPageTest, TablesGoOnOverPagesUnderTheContinuedHeading) {
    MakePagesBuilder(AddCalipers(10));
    const ReportDocument& document = GeneratePages({10});
    ASSERT_EQ(document.PageCount(), 3);
    EXPECT_EQ(PagesOf(document, 492), std::vector<int>{1});
    EXPECT_EQ(PagesOf(document, 493), (std::vector<int>{2, 3}));
    for (int page = 1; page <= 3; ++page) {
        // No dipping or AASI line; every table whole above the section bottom.
        EXPECT_TRUE(TextsOf(document, page, 441).empty());
        EXPECT_TRUE(TextsOf(document, page, 508).empty());
        for (const TextItem& t : AllTexts(document, page))
            EXPECT_TRUE(InFooter(t) || t.Y <= kSectionBottom) << page << ": " << t.Text;
    }
    int titles = 0;
    for (int i = 2; i <= 10; ++i)
        for (int page = 1; page <= 3; ++page)
            titles += static_cast<int>(TextsWith(document, page, "Caliper " + std::to_string(i)).size());
    EXPECT_EQ(titles, 9);
}

TEST_F(CaliperPageTest, TitleIsTheNameThenTheWholeTestTitlesRest) {
    MakePagesBuilder(AddCalipers(1));
    const ReportDocument& document = GeneratePages({10});
    const std::vector<TextItem> name = TextsWith(document, 1, "Morning");
    ASSERT_EQ(name.size(), 1u);
    // The first 20 characters ("Morning window with "), trimmed.
    EXPECT_EQ(name[0].Text, "Morning window with");
    EXPECT_TRUE(name[0].Font.Bold);
    EXPECT_NEAR(name[0].X, kOrigin, 1e-9);
    const std::vector<TextItem> row = Row(document, 1, name[0].Y);
    ASSERT_EQ(row.size(), 2u);
    int32_t readings = 0, valid = 0, percent = 0;
    TCalipersRec caliper;
    context->Calipers().GetItem(0, caliper);
    context->Statistics().GetWindowSuccess({caliper.StartTime, caliper.StopTime}, &context->Study(), readings,
                                           valid, percent);
    EXPECT_EQ(readings, 7);
    EXPECT_EQ(row[1].Text, Format(" 08:00 - 10:00 (02:00) %d/%d %d%%", {valid, readings, percent}));
    EXPECT_FALSE(row[1].Font.Bold);
    // The load line names both periods' thresholds.
    EXPECT_EQ(TextsOf(document, 1, 446).size(), 1u);
}

// A format that asks for the caliper page of a test without calipers gets the heading and one line
// saying so, on one page, rather than a bare heading.
TEST_F(CaliperPageTest, ATestWithoutCalipersSaysSoInOneLine) {
    MakePagesBuilder(AddCalipers(0));
    const ReportDocument& document = GeneratePages({10});
    ASSERT_EQ(document.PageCount(), 1);
    const std::vector<TextItem> heading = TextsOf(document, 1, 492);
    const std::vector<TextItem> none = TextsOf(document, 1, 516);
    ASSERT_EQ(heading.size(), 1u);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_GT(none[0].Y, heading[0].Y);
    EXPECT_FALSE(none[0].Font.Bold);
    EXPECT_TRUE(TextsOf(document, 1, 444).empty());
}

}  // namespace
}  // namespace pagestest
