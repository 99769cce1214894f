// The printing-status window in a report run: its form, the page texts in order, Abort only when the run
// may be aborted, the window gone after a section printer failed, and an Abort handler that raises.
#include "EntryFixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <stdexcept>

namespace entrytest {
namespace {

// Checks the printing-status window during report runs, where the OnPage callback samples the
// label text and whether Abort is visible on every page, and checks the window's form and position
// on page one. Label and AbortButton look up children by object name in whatever window
// PrinterStatusWindow currently returns, so they only work while a window exists. The other tests
// check that a section printer that throws leaves neither the window nor the output file behind,
// and that an exception from the Abort handler is written to the log.
QLabel* Label() {
    return PrinterStatusWindow()->findChild<QLabel*>("lblText");
}
QPushButton* AbortButton() {
    return PrinterStatusWindow()->findChild<QPushButton*>("btAbort");
}

TEST_F(EntryTest, StatusWindowDuringARun) {
    // Two pages, so the label is updated twice and the expected list holds one entry per page,
    // «T417 1» and then «T417 2».
    Pages = 2;
    std::vector<std::string> seen;
    OnPage = [&seen](int page, ReportWriter&) {
        TDlgPrinterStatus* window = PrinterStatusWindow();
        ASSERT_NE(window, nullptr);
        seen.push_back(ToCp1252(Label()->text()) + (AbortButton()->isVisible() ? " abort" : ""));
        // The window is the same on each page, so its form is only checked on the first one.
        if (page > 1) return;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->parentWidget(), nullptr);
        // Equal minimum and maximum sizes pin the window at 276 by 103, so it cannot be resized.
        EXPECT_EQ(window->size(), QSize(276, 103));
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8("«Printing»"));
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(window->windowFlags() &
                     (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint));
        EXPECT_EQ(Label()->geometry(), QRect(0, 0, 276, 57));
        EXPECT_EQ(Label()->alignment(), Qt::AlignCenter);
        EXPECT_EQ(AbortButton()->geometry(), QRect(104, 72, 75, 25));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The frame's centre may be at most one pixel (Manhattan distance) from the centre of the
        // primary screen's available area.
        EXPECT_LE((window->frameGeometry().center() - screen.center()).manhattanLength(), 1);
        // A screenshot is saved only when the variable names a file and Abort is visible, so the
        // saved image always shows the button.
        const char* shot = std::getenv("REPORT_STATUS_SCREENSHOT");
        if (shot != nullptr && AbortButton()->isVisible()) window->grab().save(shot);
    };
    // Queues the file name the run is given when it asks where to save the report.
    SaveAnswers.push_back(dir.file("r.pdf"));
    EXPECT_EQ(PrintReport(*context, false, true, nullptr), ReportDone);
    EXPECT_EQ(seen, (std::vector<std::string>{Tok("T417 1") + " abort", Tok("T417 2") + " abort"}));
    // The run closes the window, so nothing remains afterwards.
    EXPECT_EQ(PrinterStatusWindow(), nullptr);

    // A run that may not be aborted offers no Abort.
    seen.clear();
    // Builds the report directly, without PrintReport, so abortability can be switched off; the
    // labels then have no " abort" suffix.
    std::unique_ptr<TReportBuilder> quiet = ReportBuilderMaker()(*context, LetterPageSetup());
    quiet->SetReportFormat(nullptr);
    quiet->SetAbortable(false);
    EXPECT_TRUE(quiet->GenerateReport());
    EXPECT_EQ(seen, (std::vector<std::string>{Tok("T417 1"), Tok("T417 2")}));
}

TEST_F(EntryTest, SectionPrinterThatRaisesTakesTheWindowAlong) {
    OnPage = [](int, ReportWriter&) { throw std::runtime_error("section failed"); };
    SaveAnswers.push_back(dir.file("r.pdf"));
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the same
    // exception type.
    EXPECT_THROW(
        {
            try {
                PrintReport(*context, false, true, nullptr);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "section failed");
                throw;
            }
        },
        std::runtime_error);
    // Even though the run ended by exception, the window is gone and no partial file was written.
    EXPECT_EQ(PrinterStatusWindow(), nullptr);
    EXPECT_FALSE(Exists("r.pdf"));
}

TEST_F(EntryTest, AbortHandlerThatRaisesIsLogged) {
    ShowPrinterStatus(true);
    PrinterStatusWindow()->OnAbort = [] { throw std::runtime_error("abort failed"); };
    // The click calls the throwing OnAbort; the exception is logged and does not escape click(),
    // so the test goes on.
    AbortButton()->click();
    EXPECT_NE(LogText().find("abort failed"), std::string::npos);
    // Escape does not close it; only the run does.
    PrinterStatusWindow()->reject();
    EXPECT_TRUE(PrinterStatusWindow()->isVisible());
    HidePrinterStatus();
    EXPECT_EQ(PrinterStatusWindow(), nullptr);
}

}  // namespace
}  // namespace entrytest
