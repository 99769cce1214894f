// The shipped English column tables with the fonts the PDF uses ("Arial" is Liberation Sans here): on
// Letter and on A4 the cells of a row of the widest values, and of the header rows, never overlap.

#include "TablesFixture.h"

#include "report/pages/TablePages.h"
#include "report/pages/TableRows.h"
#include "report/render/QtTextMetrics.h"

#include <QFontInfo>

namespace tablestest {
namespace {

class ColumnWidthTest : public TablesTest {
protected:
    ColumnWidthTest() { shipped = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll"); }

    // Every pair of texts on one baseline of page 1 whose boxes meet: "left | right".
    std::vector<std::string> Overlaps(const QtTextMetrics& real) const {
        std::vector<std::string> found;
        const std::vector<TextItem> texts = ItemsOf<TextItem>(page->document, 1);
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                if (std::abs(texts[i].Y - texts[j].Y) > 1e-9) continue;
                const ReportRect a = page->document.TextBox(texts[i], 1, real);
                const ReportRect b = page->document.TextBox(texts[j], 1, real);
                if (a.Left < b.Right && b.Left < a.Right)
                    found.push_back(texts[i].Text + " | " + texts[j].Text);
            }
        return found;
    }

    // The texts of page 1 whose boxes pass the section's left or right edge.
    std::vector<std::string> OutsideTheSection(const QtTextMetrics& real) const {
        std::vector<std::string> found;
        for (const TextItem& t : ItemsOf<TextItem>(page->document, 1)) {
            const ReportRect box = page->document.TextBox(t, 1, real);
            if (box.Left < page->writer.SectionLeft() - 1e-9 ||
                box.Right > page->writer.SectionRight() + 1e-9)
                found.push_back(t.Text);
        }
        return found;
    }

    std::unique_ptr<TResourceDLL> shipped;
};

TEST_F(ColumnWidthTest, WidestRowsFitOnLetterAndA4) {
    ASSERT_EQ(QFontInfo(ToQFont(ReportFont{})).family(), "Liberation Sans");

    TBPRec flagged = testsupport::JuneReading(3, 23, 59, 299, 199, 199);
    flagged.Flags = 15;
    const int test = AddReadings({flagged, testsupport::JuneReading(4, 0, 15, 141, 91, 60)});
    MakeContext(test);
    QtTextMetrics real;
    using tablerows::PrintCells;
    for (const PageSetup& setup : {LetterPageSetup(), A4PageSetup()}) {
        builder = std::make_unique<TReportBuilder>(*context, real, setup);
        // The readings table with its header rows, then its widest row on the same stops.
        {
            ReportWriter& w = Start(setup);
            int start = 1;
            PrintReadingsTable(*builder, w, start, true);
            PrintCells(w, {"1560rt-+", "23:59", "299/199", ">", "199", "199", "1,2,3,4", "", "Comment"});
            // The longest message a second-generation reading gets as its comment.
            PrintCells(w, {"1560rt-+", "23:59", "299/199", ">", "199", "199", "255", "",
                           "Event: reading cancelled by the patient"});
            PrintCells(w, {"1560rt-+", "23:59", "299/199", ">", "199", "199", "255", "", "Comment"});
            EXPECT_EQ(Overlaps(real), std::vector<std::string>{}) << "readings, paper " << setup.PaperWidth;
            EXPECT_EQ(OutsideTheSection(real), std::vector<std::string>{}) << setup.PaperWidth;
        }
        {
            ReportWriter& w = Start(setup);
            PrintHourlyPage(*builder, w);
            PrintCells(w, {"23:00 - 23:59", "99", "299/199", "199", "199", "199", "59.7"});
            EXPECT_EQ(Overlaps(real), std::vector<std::string>{}) << "hourly, paper " << setup.PaperWidth;
            EXPECT_EQ(OutsideTheSection(real), std::vector<std::string>{}) << setup.PaperWidth;
        }
        {
            ReportWriter& w = Start(setup);
            const TStudyComparison table = context->HourlyTable(cmHourlyAverages);
            int start = 1;
            PrintComparisonTable(*builder, w, table, start, true);
            PrintCells(w, {"23:00 - 23:59", "12/31/2005", "299", "199", "199", "199", "199", "59.7"});
            PrintCells(w, {"24 Hours", "Difference", "-199", "-199", "-199", "-199", "-199", "-59.7"});
            EXPECT_EQ(Overlaps(real), std::vector<std::string>{}) << "comparison, paper " << setup.PaperWidth;
            EXPECT_EQ(OutsideTheSection(real), std::vector<std::string>{}) << setup.PaperWidth;
        }
    }
}

}  // namespace
}  // namespace tablestest
