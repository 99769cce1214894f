// The shipped language's column tables with real fonts: on Letter and on A4, no two cells of the summary
// table or of a statistics table overlap, with the widest values a test gives.

#include "../PagesFixture.h"

#include "report/render/QtTextMetrics.h"

#include <sstream>

namespace pagestest {
namespace {

class ColumnTablesTest : public PicturePagesTest {
protected:
    ColumnTablesTest() {
        language.reset();
        language = LoadResourceDLL(SHIPPED_LANG);
    }

    // 300 readings 5 minutes apart, every one above the thresholds and swinging widely: three-digit means,
    // two-digit deviations, loads of 100 %, four-digit periods.
    int AddWideTest() {
        return AddReadingsTest(300, [](int i) {
            const bool high = i % 2 == 0;
            return testsupport::ReadingAfterEight(3, (i - 1) * 5, high ? 299 : 150, high ? 199 : 100,
                                                  high ? 199 : 100);
        });
    }

    // Every pair of text boxes on one baseline that overlap, as lines of text.
    std::string Overlaps(const ReportDocument& document, const TextMetrics& measures) {
        std::ostringstream out;
        for (int page = 1; page <= document.PageCount(); ++page) {
            const std::vector<TextItem> texts = AllTexts(document, page);
            for (std::size_t i = 0; i < texts.size(); ++i)
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    if (std::abs(texts[i].Y - texts[j].Y) > 1e-6) continue;
                    const ReportRect a = document.TextBox(texts[i], page, measures);
                    const ReportRect b = document.TextBox(texts[j], page, measures);
                    if (a.Right > b.Left + 1e-6 && b.Right > a.Left + 1e-6)
                        out << "page " << page << ": \"" << texts[i].Text << "\" [" << a.Left << ", "
                            << a.Right << "] and \"" << texts[j].Text << "\" [" << b.Left << ", " << b.Right
                            << "]\n";
                }
        }
        return out.str();
    }
};

TEST_F(ColumnTablesTest, WidestCellsNeverOverlapOnLetterAndA4) {
    const int test = AddWideTest();
    settings.SetEnableWhiteCoatAnalysis(true);
    settings.SetEnableAASI(true);
    QtTextMetrics real;
    for (const PageSetup& setup : {LetterPageSetup(), A4PageSetup()}) {
        MakePagesBuilder(test, {}, setup, &real);
        const ReportDocument& document = GeneratePages({1, 3});
        EXPECT_GE(document.PageCount(), 2);
        // The summary table's widest cells are there to be measured.
        EXPECT_FALSE(TextsWith(document, 1, "(24:55)").empty());
        EXPECT_FALSE(TextsWith(document, 1, "100").empty());
        EXPECT_EQ(Overlaps(document, real), "") << setup.PaperWidth << " x " << setup.PaperHeight;
    }
}

}  // namespace
}  // namespace pagestest
