// The hourly-average page and the comparison page: the hours from the test's begin, empty hours, the rules
// every four hours, the comparison grid's three lines per row continued over pages, the row a short page
// still takes, and the tables they ask the context for.

#include "TablesFixture.h"

#include "core/text/Format.h"
#include "report/ForwardingContext.h"
#include "report/pages/ReportPages.h"
#include "report/pages/TablePages.h"

namespace tablestest {
namespace {

// Passes everything to a headless context and notes the modes of the hourly tables asked for.
class RecordingContext final : public ForwardingReportContext {
public:
    using ForwardingReportContext::ForwardingReportContext;
    TStudyComparison HourlyTable(int mode) override {
        modes.push_back(mode);
        return ForwardingReportContext::HourlyTable(mode);
    }

    std::vector<int> modes;
};

// Readings every half hour from 22:15 on June 3 for a day, none from 03:00 to 03:59.
std::vector<TBPRec> FromQuarterPastTen() {
    std::vector<TBPRec> readings;
    for (int k = 0; k < 48; ++k) {
        const int minutes = 22 * 60 + 15 + 30 * k;
        const int hour = minutes / 60 % 24;
        if (hour == 3) continue;
        readings.push_back(testsupport::JuneReading(3 + minutes / (24 * 60), hour, minutes % 60,
                                                    static_cast<uint16_t>(120 + k), 80, 70));
    }
    return readings;
}

class HourlyPageTest : public TablesTest {};

TEST_F(HourlyPageTest, HoursFromTheBeginWithRulesEveryFourRows) {
    const int test = AddReadings(FromQuarterPastTen());
    MakeBuilder(test);
    ReportWriter& w = Start();
    PrintHourlyPage(*builder, w);
    const TStudyComparison table = context->HourlyTable(cmHourlyAverages);

    std::vector<TextItem> hours;
    for (const TextItem& t : ItemsOf<TextItem>(page->document, 1))
        if (t.Text.size() == 13 && t.Text.substr(2, 6) == ":00 - ") hours.push_back(t);
    ASSERT_EQ(hours.size(), 24u);
    for (int k = 0; k < 24; ++k) {
        const int h = (22 + k) % 24;
        const TextItem& item = hours[static_cast<std::size_t>(k)];
        EXPECT_EQ(item.Text, Format("%2.2d:00 - %2.2d:59", {h, h}));
        const std::vector<TextItem> row = Row(page->document, 1, item.Y);
        const auto& cells = table.Cells[static_cast<std::size_t>(ComparisonFirstHourRow + k)];
        if (h == 3) {
            ASSERT_EQ(row.size(), 2u);
            EXPECT_EQ(row[1].Text, "0");
            continue;
        }
        ASSERT_EQ(row.size(), 7u) << h;
        const std::vector<std::string> expected = {
            item.Text, cells[1], cells[2] + "/" + cells[3], cells[4], cells[5], cells[6], cells[7]};
        for (std::size_t c = 0; c < row.size(); ++c) EXPECT_EQ(row[c].Text, expected[c]) << h;
    }

    std::vector<int> ruled;
    for (const double y : Rules(page->document, 1))
        for (int k = 0; k < 24; ++k)
            if (std::abs(y - (hours[static_cast<std::size_t>(k)].Y - 0.75 * kLine)) < 1e-9)
                ruled.push_back(k + 1);
    EXPECT_EQ(ruled, (std::vector<int>{1, 5, 9, 13, 17, 21}));  // the header's, then after rows 4, ..., 20
}

class ComparisonPageTest : public TablesTest {
protected:
    void TwoTests() {
        AddReadings(Series(60));
        std::vector<TBPRec> later;
        for (int i = 0; i < 50; ++i) later.push_back(testsupport::VariedReading(i, 10, 25));
        AddReadings(later);
    }
};

// Lines 0.3 inch apart: the grid goes on over pages, three lines per row, each line the cells' line of
// that number.
TEST_F(ComparisonPageTest, ThreeLinesPerRowContinuedOverPages) {
    TwoTests();
    MakeContext(1, StudyReportOptions{2, cmBothStudies, {}});
    FixedWidthMetrics tall{kChar, 0.3};
    builder = std::make_unique<TReportBuilder>(*context, tall, LetterPageSetup());
    const ReportDocument& d = Generate(FormatWithPages({7}), ReportPages());
    const TStudyComparison table = context->HourlyTable(cmBothStudies);
    ASSERT_TRUE(table.Double);

    // Column 1 (the dates) of every grid row, line by line: what each cell holds split at CR.
    const double dateStop = builder->Page.LeftTextPos + 12 * builder->Page.SectionWidth / 100;
    std::vector<std::string> expected;
    for (int row = 1; row < ComparisonRows; ++row) {
        const std::string& cell = table.Cell(1, row);
        std::size_t from = 0;
        for (int line = 0; line < 3; ++line) {
            const std::size_t end = cell.find('\r', from);
            const std::string part = from > cell.size() ? "" : cell.substr(from, end - from);
            if (!part.empty()) expected.push_back(part);
            from = end == std::string::npos ? cell.size() + 1 : end + 1;
        }
    }
    std::vector<std::string> printed;
    int continued = 0;
    for (int p = 1; p <= d.PageCount(); ++p) {
        for (const TextItem& t : TextsAt(d, p, dateStop))
            if (!t.Font.Bold) printed.push_back(t.Text);
        continued += static_cast<int>(d.FindTexts(p, Tok("T334") + " " + Tok("T335")).size());
    }
    EXPECT_EQ(printed, expected);
    // Every row takes three lines: the hour cells (one line each) of a page lie three lines apart.
    int rows = 0;
    for (int p = 1; p <= d.PageCount(); ++p) {
        std::vector<double> hours;
        for (const TextItem& t : TextsAt(d, p, builder->Page.LeftTextPos)) {
            if (t.Font.Bold || t.Text.find("T237") != std::string::npos) continue;  // headings, footer
            if (!hours.empty()) {
                EXPECT_NEAR(t.Y - hours.back(), 3 * 0.3, 1e-9) << t.Text;
            }
            hours.push_back(t.Y);
        }
        rows += static_cast<int>(hours.size());
    }
    EXPECT_EQ(rows, ComparisonRows - 1);
    EXPECT_GE(continued, 2);
    EXPECT_EQ(continued, d.PageCount() - 1);
    EXPECT_EQ(TextCounts(d)[Tok("T334")], 1);
}

// A page just started takes one row even when only two lines are left below the headers; a page that is
// not fresh leaves the row to the next.
TEST_F(ComparisonPageTest, AFreshShortPageStillPrintsARow) {
    TwoTests();
    MakeContext(1, StudyReportOptions{2, cmBothStudies, {}});
    builder = std::make_unique<TReportBuilder>(*context, metrics, LetterPageSetup());
    const TStudyComparison table = context->HourlyTable(cmBothStudies);
    for (const bool fresh : {false, true}) {
        ReportWriter& w = Start();
        // Heading and two header rows, then room for two lines.
        w.SetSectionBottom(w.YPos() + 5.5 * kLine);
        int start = 1;
        PrintComparisonTable(*builder, w, table, start, fresh);
        EXPECT_EQ(start, fresh ? 2 : 1);
        EXPECT_EQ(page->document.FindTexts(1, Tok("T393")).size(), fresh ? 1u : 0u);
    }
}

// Paper so short that a continued page holds its heading, the header rows and fewer than three lines: each
// such page still takes a row, so the page ends and every grid row is printed once, in order.
TEST_F(ComparisonPageTest, PaperTooShortForARowStillEndsWithEveryRow) {
    TwoTests();
    MakeContext(1, StudyReportOptions{2, cmBothStudies, {}});
    const TStudyComparison table = context->HourlyTable(cmBothStudies);
    // The hour column's lines of every grid row, as the cells hold them.
    std::vector<std::string> expected;
    for (int row = 1; row < ComparisonRows; ++row) {
        const std::string& cell = table.Cell(0, row);
        for (std::size_t from = 0; from <= cell.size();) {
            const std::size_t end = std::min(cell.find('\r', from), cell.size());
            if (end > from) expected.push_back(cell.substr(from, end - from));
            from = end + 1;
        }
    }
    const double line = 0.3;
    FixedWidthMetrics tall{kChar, line};
    int shortPages = 0;
    for (const double height : {5.0, 5.3, 5.6}) {
        PageSetup paper = LetterPageSetup();
        paper.PaperHeight = height;
        builder = std::make_unique<TReportBuilder>(*context, tall, paper);
        const ReportDocument& d = Generate(FormatWithPages({7}), ReportPages());
        const double hourStop = builder->Page.LeftTextPos;  // the test language's first stop is at 0
        std::vector<std::string> printed;
        for (int p = 1; p <= d.PageCount(); ++p) {
            // Below the table's heading and not the footer (the frame has texts on the same stop).
            double heading = 1e9;
            for (const TextItem& t : ItemsOf<TextItem>(d, p))
                if (t.Text.rfind(Tok("T334"), 0) == 0) heading = std::min(heading, t.Y);
            for (const TextItem& t : TextsAt(d, p, hourStop))
                if (!t.Font.Bold && t.Y > heading && t.Text.find("T237") == std::string::npos)
                    printed.push_back(t.Text);
            // The table's box ends below the last row: past the section bottom when the page had room for
            // fewer than the row's three lines.
            if (p > 1)
                for (const RectItem& r : ItemsOf<RectItem>(d, p))
                    if (r.Rect.Bottom > builder->Page.SectionBottom - 0.65 * line + 1e-9 &&
                        r.Rect.Bottom < builder->Page.SectionBottom + 3 * line)
                        ++shortPages;
        }
        EXPECT_EQ(printed, expected) << height;
    }
    EXPECT_GT(shortPages, 0);
}

// The hourly page asks for the study alone, the comparison page for the mode shown; neither for another.
TEST_F(ComparisonPageTest, EachPageAsksForItsOwnMode) {
    TwoTests();
    for (const int mode : {cmBothStudies, cmDifference}) {
        MakeContext(1, StudyReportOptions{2, mode, {}});
        RecordingContext recording(*context);
        TReportBuilder b(recording, metrics, LetterPageSetup());
        TReportFormat hourly = FormatWithPages({6});
        b.SetReportFormat(&hourly);
        b.SetSections(ReportPages());
        ASSERT_TRUE(b.GenerateReport());
        ASSERT_FALSE(recording.modes.empty());
        EXPECT_EQ(recording.modes, std::vector<int>(recording.modes.size(), cmHourlyAverages));

        recording.modes.clear();
        TReportFormat comparison = FormatWithPages({7});
        b.SetReportFormat(&comparison);
        ASSERT_TRUE(b.GenerateReport());
        ASSERT_FALSE(recording.modes.empty());
        EXPECT_EQ(recording.modes, std::vector<int>(recording.modes.size(), mode));
    }
}

}  // namespace
}  // namespace tablestest
