// Reports written as PDF files (and printed into one), read back with poppler's pdfinfo, pdftotext and
// pdfimages.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPrinter>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/text/Format.h"
#include "report/document/ReportWriter.h"
#include "report/render/QtTextMetrics.h"
#include "report/render/RenderPDF.h"
#include "report/render/RenderToPrinter.h"
#include "support/QtApp.h"
#include "support/TempDir.h"

#include "PdfTools.h"

using namespace quelvin;
using namespace testsupport;

namespace {

// A report of `pages` pages with the frame's margins and a right-aligned "page n of m" footer in the bottom
// margin; page k says "Body" and "k".
struct Report : testsupport::QtAppFirst {
    // Members are built in the order they are declared, so Document and Metrics must stay above
    // Writer, which takes both in its constructor.
    ReportDocument Document;
    QtTextMetrics Metrics;
    ReportWriter Writer;

    explicit Report(const PageSetup& setup, int pages = 1) : Document(setup), Writer(Document, Metrics) {
        // The handler sets each new page's frame, and the tests show it runs for page 1 as well.
        // The 0.5-inch margin puts "Body" at 36 points, and the 1-inch bottom margin holds the
        // footer below 720 points.
        Writer.SetNewPageHandler([](ReportWriter& w) {
            w.SetMargins(0.5, 0.5, 0.5, 1.0);
            w.SetFont("Arial", 8);
            w.GotoFooter();
            w.NewLine();
            w.NewLine();
            // The two macros stay as placeholders in the text and come back filled in the PDF:
            // page 2 reads "Page 2 of 3".
            w.PrintRight(
                Format("Page %s of %s", {ReportWriter::PageNumberMacro(), ReportWriter::PageCountMacro()}),
                w.SectionRight());
            // The footer's font and position must be undone here, or each page's body would start
            // at the footer in 8 points.
            w.SetFont("Arial", 9);
            w.Home();
        });
        Writer.BeginDocument();
        // Page 1 comes from BeginDocument. Each later page needs NewPage, which runs the handler
        // again before its "Body k" line.
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) Writer.NewPage();
            Writer.Println("Body " + std::to_string(page));
        }
    }
};

TEST(ReportPdf, PagesPaperAndCreator) {
    // These are the sizes in points at 72 per inch: Letter is 8.5 x 11 inches (612 x 792), and A4
    // rounds to 595 x 842.
    const struct {
        PageSetup setup;
        const char* size;
    } cases[] = {{LetterPageSetup(), "612 x 792"}, {A4PageSetup(), "595 x 842"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir dir;
        Report report(c.setup, 3);
        const std::string pdf = dir.file("report.pdf");
        EXPECT_TRUE(RenderPDF(report.Document, pdf));
        EXPECT_EQ(PdfInfo(pdf, "Pages"), "3");
        EXPECT_EQ(PdfInfo(pdf, "Creator"), "QuelvinPro");
        EXPECT_EQ(PdfPageSize(pdf), c.size);
        const auto words = PdfWords(pdf);
        // "3" appears on page 2 only as the page count, so finding it there shows the count macro
        // was filled in. "2" appears in both "Body 2" and the footer.
        EXPECT_EQ(FindWord(words, "3", 2).Page, 2);  // "Page 2 of 3"
        EXPECT_NO_THROW(FindWord(words, "2", 2));
    }
}

// Writer positions are inches from the page's top-left corner, and pdftotext reports points (times
// 72). So 1.0 gives 72, the centre 4.25 gives 306, the right edge 6.0 gives 432, and 10 inches
// gives 720.
TEST(ReportPdf, TextLandsWhereTheWriterPutIt) {
    TempDir dir;
    Report report(LetterPageSetup());
    ReportWriter& w = report.Writer;
    w.SetYPos(2.0);
    w.PrintLeft("Leftword", 1.0);
    w.SetFont("Arial", 12);
    w.SetBold(true);
    w.SetYPos(1.0);
    w.PrintCenter("Ambulatory Report", 4.25);
    w.SetFont("Arial", 9);
    w.SetBold(false);
    const char* column[] = {"c1", "c22", "c333", "c4444", "c55555"};
    w.SetYPos(3.0);
    for (const char* value : column) {
        w.PrintRight(value, 6.0);
        w.NewLine();
    }
    // The code page's bullet must read back from the PDF as U+2022.
    w.PrintLeft("\x95 bullet", 1.0);
    const std::string pdf = dir.file("report.pdf");
    RenderPDF(report.Document, pdf);
    const auto words = PdfWords(pdf);

    EXPECT_NEAR(FindWord(words, "Leftword").XMin, 72.0, 0.5);
    const PdfWord& first = FindWord(words, "Ambulatory");
    const PdfWord& second = FindWord(words, "Report");
    EXPECT_NEAR((first.XMin + second.XMax) / 2, 306.0, 1.0);
    for (const char* value : column) EXPECT_NEAR(FindWord(words, value).XMax, 432.0, 0.5) << value;
    EXPECT_GT(FindWord(words, "Page").YMin, 720.0);
    EXPECT_NO_THROW(FindWord(words, "\u2022"));
}

TEST(ReportPdf, PicturesKeepTheirResolution) {
    TempDir dir;
    Report report(LetterPageSetup());
    auto picture = std::make_shared<ReportImage>();
    picture->Width = 720;
    picture->Height = 96;
    picture->Pixels.assign(720 * 96, 0xFF336699);
    // The box runs from 0.5 to 8.0 inches across and 2.0 to 3.0 down. That is 7.5 x 1 inch for 720
    // x 96 pixels, so both directions come to 96 pixels per inch.
    report.Writer.StretchDraw(0.5, 2.0, 8.0, 3.0, picture, 96);
    const std::string pdf = dir.file("report.pdf");
    RenderPDF(report.Document, pdf);
    const std::string list = RunCommand("pdfimages -list '" + pdf + "'");
    std::smatch m;
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi
    ASSERT_TRUE(std::regex_search(list, m,
                                  std::regex("\\n\\s*1\\s+0\\s+image\\s+720\\s+96\\s+\\S+\\s+\\d+\\s+\\d+\\s+"
                                             "\\S+\\s+\\S+\\s+\\d+\\s+\\d+\\s+(\\d+)\\s+(\\d+)")))
        << list;
    EXPECT_EQ(m[1], "96");
    EXPECT_EQ(m[2], "96");
}

TEST(ReportPdf, AFailedWriteRaisesNamesThePathAndLeavesNoFile) {
    TempDir dir;
    Report report(LetterPageSetup(), 2);
    const std::string regular = dir.write("notes.txt", "notes");
    // One target's folder does not exist; the other puts a regular file where a folder should be.
    // Neither fails for lack of permission.
    const std::string targets[] = {dir.file("missing/report.pdf"), regular + "/report.pdf"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        try {
            RenderPDF(report.Document, target);
            ADD_FAILURE() << "no exception";
        } catch (const EReportOutput& e) {
            EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
            EXPECT_EQ(e.Path, target);
            EXPECT_NE(e.Reason, std::strerror(EACCES));  // the path's own fault, not a refusal
        }
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // The directory count shows the failed writes left no partial or temporary file beside the
    // regular one.
    EXPECT_EQ(readBytes(regular), "notes");
    // Nothing but the regular file was left in the folder.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
}

TEST(ReportPdf, AnExistingFileStaysAsItWasWhenTheWriteFails) {
    TempDir dir;
    Report report(LetterPageSetup(), 3);

    // A file without write permission is refused, also for root.
    const std::string readOnly = dir.write("readonly.pdf", "old bytes");
    ::chmod(readOnly.c_str(), 0444);
    EXPECT_THROW(RenderPDF(report.Document, readOnly), EReportOutput);
    EXPECT_EQ(readBytes(readOnly), "old bytes");

    // A painting failure on page 2.
    const std::string existing = dir.write("existing.pdf", "earlier report");
    ::chmod(existing.c_str(), 0640);
    // The hook throws as page 2 starts, after page 1 is painted, so this checks that a
    // half-written report never replaces the file.
    SetBeforePdfPageHook([](int page) {
        if (page == 2) throw std::runtime_error("painting failed");
    });
    EXPECT_THROW(RenderPDF(report.Document, existing), EReportOutput);
    // The hook must be cleared here, or the whole write below would fail on page 2 as well.
    SetBeforePdfPageHook(nullptr);
    EXPECT_EQ(readBytes(existing), "earlier report");
    // Two entries remain, the read-only file and the old report, so no scratch file survives the
    // failure.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        2);

    // Written whole, the file keeps its mode.
    EXPECT_TRUE(RenderPDF(report.Document, existing));
    EXPECT_EQ(PdfInfo(existing, "Pages"), "3");
    struct stat st {};
    ASSERT_EQ(::stat(existing.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ReportPrinter, PrintsTheChosenPagesOnTheReportsPaper) {
    TempDir dir;
    Report report(A4PageSetup(), 3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = dir.file("printed.pdf");
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::Letter));  // as a queue's own paper would be
    // Starting at page 2 of a three-page report yields only pages 2 and 3, so the PDF has two
    // pages with "Body 2" on the first.
    RenderToPrinter(report.Document, printer, 2, 5, 1);
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
    EXPECT_EQ(PdfInfo(pdf, "Title"), "ReportPrinter Report");
    // The printer was set to Letter, yet the pages come out A4: the report's own paper wins over
    // the queue's.
    EXPECT_EQ(PdfPageSize(pdf), "595 x 842");
    const auto words = PdfWords(pdf);
    EXPECT_NO_THROW(FindWord(words, "2", 1));  // "Body 2" first
    EXPECT_NEAR(FindWord(words, "Body", 1).XMin, 36.0, 0.5);
}

}  // namespace
