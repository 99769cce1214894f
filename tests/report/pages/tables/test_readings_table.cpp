// The readings graph page's two tables: rows of accepted and excluded readings continued over pages, the
// threshold marks, asleep markers, sight lines and the older model's two code columns.

#include "TablesFixture.h"

#include "core/studyfile/QuelvinProFile.h"
#include "report/pages/ReportPages.h"
#include "report/pages/TablePages.h"

#include <set>

namespace tablestest {
namespace {

// The test language's "NUM_BP_TABLE_X".
constexpr double kStops[] = {0, 8, 18, 30, 40, 50, 62, 74, 86};

class ReadingsTableTest : public TablesTest {
protected:
    double Stop(int number) const {
        return builder->Page.LeftTextPos + kStops[number - 1] * builder->Page.SectionWidth / 100;
    }

    // The number cells of the readings tables on every page: page and text, in order.
    std::vector<std::pair<int, std::string>> NumberCells(const ReportDocument& d) const {
        std::vector<std::pair<int, std::string>> cells;
        for (int p = 1; p <= d.PageCount(); ++p)
            for (const TextItem& t : TextsAt(d, p, Stop(1)))
                if (t.Align == TextAlign::Center && !t.Font.Bold) cells.emplace_back(p, t.Text);
        return cells;
    }

    // The baselines of the rows printed on a loose page, from the number column.
    std::vector<double> RowBaselines() const {
        std::vector<double> ys;
        for (const TextItem& t : TextsAt(page->document, 1, Stop(1)))
            if (t.Align == TextAlign::Center && !t.Font.Bold) ys.push_back(t.Y);
        return ys;
    }

    std::string NumberText(int test, int n) {
        TQuelvinProFile file;
        file.Open(studyPath);
        file.SetTestNumber(test);
        return file.GetReadingText(n).Number;
    }
};

// Lines 0.5 inch apart leave room for about a dozen rows on a page.
TEST_F(ReadingsTableTest, LongTablesGoOnOverPagesWithEveryReadingOnce) {
    const int test = AddReadings(Series(40, {5, 15, 25, 35}));
    MakeContext(test);
    FixedWidthMetrics tall{kChar, 0.5};
    builder = std::make_unique<TReportBuilder>(*context, tall, LetterPageSetup());
    const ReportDocument& d = Generate(FormatWithPages({4, 5}), ReportPages());

    std::vector<std::string> accepted, excluded;
    for (int n = 1; n <= 40; ++n) (n % 10 == 5 ? excluded : accepted).push_back(NumberText(test, n));
    std::vector<std::string> expected = accepted;
    expected.insert(expected.end(), excluded.begin(), excluded.end());
    std::vector<std::string> printed;
    std::set<int> acceptedPages;
    for (const auto& [p, text] : NumberCells(d)) {
        printed.push_back(text);
        if (std::find(accepted.begin(), accepted.end(), text) != accepted.end()) acceptedPages.insert(p);
    }
    EXPECT_EQ(printed, expected);
    ASSERT_GE(acceptedPages.size(), 3u);

    // Each page of the accepted table after the first starts under its continued heading.
    const std::string continued = Tok("T271") + " " + Tok("T335");
    for (const int p : acceptedPages) {
        EXPECT_EQ(d.FindTexts(p, Tok("T271")).size(), 1u) << "page " << p;
        EXPECT_EQ(d.FindTexts(p, continued).size(), p == *acceptedPages.begin() ? 0u : 1u) << "page " << p;
    }
    EXPECT_EQ(TextCounts(d)[Tok("T272")], 1);
    EXPECT_EQ(TextCounts(d)[Tok("T398")], 0);
}

TEST_F(ReadingsTableTest, AnEmptyTableSaysSoUnderItsHeaders) {
    MakeBuilder(AddReadings(Series(3)));
    ReportWriter& w = Start();
    int start = 1;
    PrintReadingsTable(*builder, w, start, false);
    EXPECT_EQ(start, 0);
    const std::vector<std::string> texts = page->document.Texts(1);
    const auto at = [&texts](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) - texts.begin();
    };
    ASSERT_LT(at(Tok("T398")), static_cast<long>(texts.size()));
    EXPECT_LT(at(Tok("T272")), at(Tok("T276")));
    EXPECT_LT(at("(" + Tok("T265") + ")"), at(Tok("T398")));
    EXPECT_TRUE(RowBaselines().empty());
}

// Marks only for pressures strictly above the limits of the reading's period (defaults 140/90 awake,
// 120/80 asleep); the asleep readings carry a bar 0.08 inch wide midway between the first two stops.
TEST_F(ReadingsTableTest, ThresholdMarksAndAsleepMarkers) {
    const int test = AddReadings({
        testsupport::JuneReading(3, 8, 0, 140, 90),   // awake, on the limits
        testsupport::JuneReading(3, 9, 0, 141, 90),   // awake, above
        testsupport::JuneReading(3, 10, 0, 130, 91),  // awake, diastolic above
        testsupport::JuneReading(3, 23, 0, 125, 75),  // asleep, above 120
        testsupport::JuneReading(4, 1, 0, 120, 80),   // asleep, on the limits
    });
    MakeBuilder(test);
    ReportWriter& w = Start();
    int start = 1;
    PrintReadingsTable(*builder, w, start, true);
    const std::vector<double> rows = RowBaselines();
    ASSERT_EQ(rows.size(), 5u);
    const std::vector<std::string> marks = {"", ">", ">", ">", ""};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string mark;
        for (const TextItem& t : Row(page->document, 1, rows[i]))
            if (std::abs(t.X - Stop(4)) < 1e-9) mark = t.Text;
        EXPECT_EQ(mark, marks[i]) << "row " << i + 1;
    }

    std::vector<ReportRect> bars;
    for (const RectItem& r : ItemsOf<RectItem>(page->document, 1))
        if (r.Brush.Solid && r.Brush.Color == ReportBlack) bars.push_back(r.Rect);
    ASSERT_EQ(bars.size(), 2u);
    const double middle = (Stop(1) + Stop(2)) / 2;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const double baseline = rows[3 + k];
        EXPECT_NEAR(bars[k].Left, middle - 0.04, kTol);
        EXPECT_NEAR(bars[k].Right, middle + 0.04, kTol);
        EXPECT_NEAR(bars[k].Top, baseline - 0.8 * kLine, kTol);
        EXPECT_NEAR(bars[k].Bottom, baseline + 0.2 * kLine, kTol);
    }
    EXPECT_FALSE(w.Brush().Solid);
}

// A rule after every n rows, never after the last; none for 0. The header's rule is always there.
TEST_F(ReadingsTableTest, SightLinesEveryNRowsButNotAfterTheLast) {
    const int test = AddReadings(Series(10));
    struct Case {
        int count;
        std::vector<int> rulesAboveRows;  // 1-based rows with a rule 0.75 line above them
    };
    const std::vector<Case> cases = {
        {5, {1, 6}}, {3, {1, 4, 7, 10}}, {0, {1}}, {10, {1}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
    for (const Case& c : cases) {
        settings.SetSightLineCount(c.count);
        MakeBuilder(test);
        ReportWriter& w = Start();
        int start = 1;
        PrintReadingsTable(*builder, w, start, true);
        const std::vector<double> rows = RowBaselines();
        ASSERT_EQ(rows.size(), 10u);
        std::vector<int> ruled;
        for (const double y : Rules(page->document, 1))
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (std::abs(y - (rows[i] - 0.75 * kLine)) < 1e-9) ruled.push_back(static_cast<int>(i) + 1);
        EXPECT_EQ(ruled, c.rulesAboveRows) << "count " << c.count;
    }
}

// When only readings of the other kind follow a full page, the table ends there: no page with nothing but
// a continued heading and no rule after its last row.
TEST_F(ReadingsTableTest, NoContinuationWhenOnlyTheOtherKindFollows) {
    // How many rows a page takes from the top of the section.
    const int first = AddReadings(Series(200));
    MakeBuilder(first);
    ReportWriter& probe = Start();
    int start = 1;
    PrintReadingsTable(*builder, probe, start, true);
    ASSERT_GT(start, 1);
    const int perPage = start - 1;

    // The same page full of accepted readings, then only excluded ones.
    std::vector<TBPRec> readings = Series(perPage + 6);
    for (int i = perPage; i < perPage + 6; ++i) readings[static_cast<std::size_t>(i)].Status = bpsExcluded;
    settings.SetSightLineCount(perPage);
    MakeBuilder(AddReadings(readings));
    ReportWriter& w = Start();
    start = 1;
    PrintReadingsTable(*builder, w, start, true);
    EXPECT_EQ(start, 0);
    const std::vector<double> rows = RowBaselines();
    ASSERT_EQ(static_cast<int>(rows.size()), perPage);
    EXPECT_EQ(Rules(page->document, 1).size(), 1u);  // the header's only
}

TEST_F(ReadingsTableTest, TheOlderModelHasTwoCodeColumns) {
    TBPRec reading = testsupport::JuneReading(3, 8, 0);
    reading.ErrorBits = 1 | 8;
    const int older = AddOlderModelReadings({reading});
    const int second = AddReadings({testsupport::JuneReading(3, 8, 0)});
    struct Case {
        int test;
        std::vector<std::string> present, absent;
        std::string errorCell;
    };
    const std::vector<Case> cases = {
        {older, {Tok("T273"), Tok("T275")}, {Tok("T274")}, "1,3"},
        {second, {Tok("T274")}, {Tok("T273"), Tok("T275")}, ""},
    };
    for (const Case& c : cases) {
        MakeBuilder(c.test);
        ReportWriter& w = Start();
        int start = 1;
        PrintReadingsTable(*builder, w, start, true);
        for (const std::string& t : c.present) EXPECT_EQ(page->document.FindTexts(1, t).size(), 1u) << t;
        for (const std::string& t : c.absent) EXPECT_TRUE(page->document.FindTexts(1, t).empty()) << t;
        const std::vector<double> rows = RowBaselines();
        ASSERT_EQ(rows.size(), 1u);
        std::string error;
        for (const TextItem& t : Row(page->document, 1, rows[0]))
            if (std::abs(t.X - Stop(7)) < 1e-9) error = t.Text;
        EXPECT_EQ(error, c.errorCell);
    }
}

}  // namespace
}  // namespace tablestest
