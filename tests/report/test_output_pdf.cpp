// A whole report, frame and sections, laid out with the real fonts and written as a PDF: what poppler's
// tools read back is what a user sees on paper.
#include "FrameFixture.h"
#include "report/render/QtTextMetrics.h"
#include "report/render/RenderPDF.h"

#include "render/PdfTools.h"
#include "support/QtApp.h"

namespace frametest {
namespace {

using testsupport::FindWord;
using testsupport::PdfWord;

// A section of three lines, and one of 80 lines that goes on to a second page.
ReportSections ThreePageSections() {
    ReportSections sections;
    sections[rsSummary] = [](TReportBuilder& b, ReportWriter& w) {
        b.StartSection(w);
        for (int i = 0; i < 3; ++i) w.Println("short");
    };
    sections[rsPatientInfo] = [](TReportBuilder& b, ReportWriter& w) {
        b.StartSection(w);
        for (int i = 0; i < 80; ++i) {
            if (w.YPos() > b.Page.SectionBottom) b.ContinueOnNewPage(w);
            w.Println("long");
        }
    };
    return sections;
}

TEST_F(FrameTest, AThreePageReportOnLetterAndA4) {
    testsupport::EnsureQtApp();
    AddTest(3);
    QtTextMetrics real;
    const struct {
        PageSetup setup;
        const char* size;
        double width;  // points
    } papers[] = {{LetterPageSetup(), "612 x 792", 612}, {A4PageSetup(), "595 x 842", 595.276}};
    for (const auto& paper : papers) {
        SCOPED_TRACE(paper.size);
        MakeContext(1);
        builder = std::make_unique<TReportBuilder>(*context, real, paper.setup);
        const ReportDocument& d = Generate(FormatWithPages({1, 2}), ThreePageSections());
        const std::string pdf = dir.file("report.pdf");
        ASSERT_TRUE(RenderPDF(d, pdf));

        EXPECT_EQ(testsupport::PdfInfo(pdf, "Pages"), "3");
        EXPECT_EQ(testsupport::PdfInfo(pdf, "Creator"), "QuelvinPro");
        EXPECT_EQ(testsupport::PdfPageSize(pdf), paper.size);
        const std::vector<PdfWord> words = testsupport::PdfWords(pdf);
        // The footer's page count ends flush right at the same x on every page.
        const double footerRight = FindWord(words, "3\u00BB", 1).XMax;
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            const PdfWord& title = FindWord(words, "\u00ABT232\u00BB", page);
            EXPECT_NEAR((title.XMin + title.XMax) / 2, paper.width / 2, 1.0);
            const PdfWord& footer = FindWord(words, "\u00ABT238", page);
            EXPECT_NEAR(FindWord(words, std::to_string(page), page).YMin, footer.YMin, 0.5);
            EXPECT_NEAR(FindWord(words, "3\u00BB", page).XMax, footerRight, 0.5);
            // Below the 1-inch bottom margin's top.
            EXPECT_GT(footer.YMin, (paper.setup.PaperHeight - 1.0) * 72);
            for (const PdfWord& w : words)
                if (w.Page == page && (w.Text == "short" || w.Text == "long")) {
                    EXPECT_LT(w.YMax, (paper.setup.PaperHeight - 1.0) * 72 + 1);
                }
        }
        // Right text position: the section's right less the width of "X" in the body font.
        const double rightText =
            (paper.setup.PaperWidth - 0.5 - real.TextWidth("X", builder->Font.Body)) * 72;
        EXPECT_NEAR(footerRight, rightText, 0.5);
    }
}

}  // namespace
}  // namespace frametest
