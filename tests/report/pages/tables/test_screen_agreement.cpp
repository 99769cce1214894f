// The hourly-average and comparison pages print what the main window's hourly grid shows for the same
// study: the same counts and rounded averages on the hourly page, every line of every cell on the
// comparison page.

#include "../../../ui/MainWindowFixture.h"

#include "platform/TextCodec.h"
#include "report/ReportBuilder.h"
#include "report/document/TextMetrics.h"
#include "report/pages/ReportPages.h"
#include "ui/MainWindowReportContext.h"
#include "ui/widgets/ModelGrid.h"

#include "support/StudyBuilder.h"

#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <map>

using namespace quelvin;
using mainwintest::MainWindowTest;

namespace {

// Builds a study with two tests, shows it in the main window, and generates reports through the
// window's own report context, so the report and the hourly grid read the same data.
class ScreenAgreementTest : public MainWindowTest {
protected:
    ScreenAgreementTest() {
        // Any request for a comparison study switches the study to test 2 and returns 1, so the
        // compare button in the later test picks the second download.
        ComparisonPicker = [](TQuelvinProFile& study, TDateTime) {
            study.SetTestNumber(2);
            return 1;
        };
        window->resize(1100, 760);
        window->show();
        const std::string path = Path("two.qvp");
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        // Two tests with hours the other lacks, so the grid holds one-sided cells too.
        testsupport::SaveDownload(maker, path, 72,
                                  [](int i) { return testsupport::VariedReading(i - 1, 3, 20); });
        testsupport::SaveDownload(maker, path, 40,
                                  [](int i) { return testsupport::VariedReading(i - 1, 10, 45); });
        // Test 1 is opened for editing, and ShowStudy then fills the window's grids from it.
        EXPECT_EQ(TheStudyAccess().OpenForEdit(path, 1), StudyAccess::OpenResult::Opened);
        window->ShowStudy(StudyFile());
    }

    // The grid's cell as the report writes it.
    std::string GridCell(int column, int row) const {
        // The grid's text is converted to CP-1252, so it can be compared byte for byte with the
        // report's strings.
        return ToCp1252(window->GridHourlyAvgs()->Cell(column, row));
    }

    // The report of the given page flag through the window's own context.
    const ReportDocument& Report(int pageFlag) {
        // A new builder is made on each call, with fixed-width metrics (0.1 inch per character,
        // 0.15 inch per line) and Letter paper.
        builder = std::make_unique<TReportBuilder>(windowContext, metrics, LetterPageSetup());
        format.Name = "Agreement";
        // All page flags are cleared, then only the requested one is set; the flag number is
        // 1-based, so Report(6) sets index 5.
        format.PageFlags = {};
        format.PageFlags[static_cast<std::size_t>(pageFlag - 1)] = true;
        builder->SetReportFormat(&format);
        builder->SetSections(ReportPages());
        // A failed generation is recorded as a test failure, but the document is still returned.
        EXPECT_TRUE(builder->GenerateReport());
        return *builder->Document();
    }

    // The plain (not bold) texts of all pages by line: page, baseline, then left to right.
    static std::vector<std::vector<std::string>> Lines(const ReportDocument& d) {
        // The key rounds Y to millionths, so texts on one baseline group together despite
        // floating-point noise (Y 2.3500000001 gives 2350000); the map orders lines by page, then
        // by baseline.
        std::map<std::pair<int, long long>, std::vector<std::pair<double, std::string>>> byLine;
        for (int p = 1; p <= d.PageCount(); ++p)
            for (const ReportItem& item : d.Items(p))
                if (const TextItem* t = std::get_if<TextItem>(&item); t != nullptr && !t->Font.Bold)
                    byLine[{p, std::llround(t->Y * 1e6)}].emplace_back(t->X, t->Text);
        std::vector<std::vector<std::string>> lines;
        for (auto& [key, texts] : byLine) {
            // The pairs sort by X first, which puts the texts of a line in left-to-right order.
            std::sort(texts.begin(), texts.end());
            std::vector<std::string> line;
            for (auto& [x, text] : texts) line.push_back(text);
            lines.push_back(line);
        }
        return lines;
    }

    MainWindowReportContext windowContext{*window};
    FixedWidthMetrics metrics{0.1, 0.15};
    TReportFormat format;
    std::unique_ptr<TReportBuilder> builder;
};

// Returns the line with the given index of a cell whose lines are split at CR, or an empty string
// when the cell has fewer lines. With "a\rb", index 1 gives "b", and index 2 stops when the second
// CR search fails.
std::string CellLine(const std::string& cell, int index) {
    std::size_t from = 0;
    for (int i = 0; i < index; ++i) {
        from = cell.find('\r', from);
        if (from == std::string::npos) return {};
        ++from;
    }
    // On the last line the search finds no CR, and npos minus from still reaches the end of the
    // cell.
    return cell.substr(from, cell.find('\r', from) - from);
}

TEST_F(ScreenAgreementTest, TheHourlyPageShowsTheGridsNumbers) {
    // Before any compare, the grid's mode must be hourly averages, the mode the hourly page asks
    // for.
    window->Form().PageControl->setCurrentWidget(window->Form().tabStudyComparison);
    ASSERT_EQ(window->Hourly().GetCompareMode(), cmHourlyAverages);
    ASSERT_FALSE(GridCell(0, ComparisonFirstHourRow).empty());
    const std::vector<std::vector<std::string>> lines = Lines(Report(6));
    int matched = 0;
    for (int row = ComparisonFirstHourRow; row < ComparisonRows; ++row) {
        const int hour = std::stoi(GridCell(0, row));
        char range[32];
        std::snprintf(range, sizeof range, "%2.2d:00 - %2.2d:59", hour, hour);
        std::vector<std::string> expected = {range, GridCell(1, row)};
        // An hour without readings has an empty systolic cell, and its report line then holds only
        // the range and the count.
        if (!GridCell(2, row).empty()) {
            expected.push_back(GridCell(2, row) + "/" + GridCell(3, row));
            for (int column = 4; column < ComparisonCols; ++column) expected.push_back(GridCell(column, row));
        }
        // A match needs the whole baseline to be equal, not just a few of its texts.
        const auto found = std::find(lines.begin(), lines.end(), expected);
        EXPECT_NE(found, lines.end()) << "hour " << hour;
        matched += found != lines.end();
    }
    EXPECT_EQ(matched, 24);
}

TEST_F(ScreenAgreementTest, TheComparisonPageShowsEveryLineOfTheGrid) {
    window->Form().PageControl->setCurrentWidget(window->Form().tabStudyComparison);
    // The click goes through ComparisonPicker, which puts the grid into the both-studies mode.
    window->Form().btGetCompStudy->click();
    ASSERT_EQ(window->Hourly().GetCompareMode(), cmBothStudies);
    const std::vector<std::vector<std::string>> lines = Lines(Report(7));
    // Every grid row's three lines, each the non-empty line parts of its cells left to right, in order.
    std::vector<std::vector<std::string>> expected;
    for (int row = 1; row < ComparisonRows; ++row)
        for (int line = 0; line < 3; ++line) {
            std::vector<std::string> parts;
            for (int column = 0; column < ComparisonCols; ++column) {
                const std::string part = CellLine(GridCell(column, row), line);
                if (!part.empty()) parts.push_back(part);
            }
            // A grid row with no text on this line adds nothing to the expected list.
            if (!parts.empty()) expected.push_back(parts);
        }
    // Each search starts after the last match, so the grid's lines must appear in order, while
    // headings and other lines may lie between them.
    auto from = lines.begin();
    for (const std::vector<std::string>& want : expected) {
        const auto found = std::find(from, lines.end(), want);
        ASSERT_NE(found, lines.end()) << want.front();
        from = found + 1;
    }
}

}  // namespace
