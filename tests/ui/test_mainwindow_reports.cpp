// The report wrappers: the page flags of Print Page, the format left as stored, the window locked for the
// whole report call, and commands and cursors given back on every path.
#include "MainWindowFixture.h"

#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using namespace quelvin;
using mainwintest::MainWindowTest;

namespace {

std::vector<int> FlagsOf(const TReportFormat& format) {
    std::vector<int> flags;
    for (size_t i = 0; i < format.PageFlags.size(); ++i)
        if (format.PageFlags[i]) flags.push_back(static_cast<int>(i) + 1);
    return flags;
}

class ReportTest : public MainWindowTest {
protected:
    ReportTest() {
        TReportFormat stored;
        stored.PageFlags.fill(true);
        stored.PageFlags[8] = false;  // page 9 off, so the stored format is told apart from the defaults
        EXPECT_TRUE(ConfigFile().WriteReportFormat("Clinic", stored));
        ConfigFile().SetReportFormat("Clinic");
        OpenStudy("open.qvp");
        window->EnableStudyCommands(true);
        window->ShowStartPicture(false);
        window->show();
        // The recorder looks at the window while the report runs.
        Services.On.PrintReport = [this](TfrmMain& w, const ReportRun& run) {
            Calls.push_back("PrintReport");
            Reports.push_back(run);
            EnabledDuringReport.push_back(w.isEnabled());
            CommandsDuringReport.push_back(w.Form().sbtPrint->isEnabled());
            CursorDuringReport.push_back(w.GraphBP()->Graph->Graph().TimeCursor());
            HourlyCursorDuringReport.push_back(w.HourlyAvgs()->Graph->Graph().TimeCursor());
            if (Throw) throw std::runtime_error("report failed");
        };
    }

    void ExpectRestored() {
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(window->Form().sbtPrint->isEnabled());
        EXPECT_TRUE(window->Form().miReportPrint->isEnabled());
        EXPECT_TRUE(window->GraphBP()->Graph->Graph().TimeCursor());
    }

    // Runs a report command; while Throw is set the report's exception passes on to the caller.
    void Run(const std::function<void()>& command) {
        if (Throw)
            EXPECT_THROW(command(), std::runtime_error);
        else
            command();
    }

    bool Throw = false;
    std::vector<bool> EnabledDuringReport;
    std::vector<bool> CommandsDuringReport;
    std::vector<bool> CursorDuringReport;
    std::vector<bool> HourlyCursorDuringReport;  // the hourly page's graph
};

}  // namespace

TEST_F(ReportTest, PrintPagePrintsTheFlagsOfTheVisiblePage) {
    const std::vector<std::pair<QWidget*, std::vector<int>>> rows = {
        {window->Form().tabPhysicianInfo, {1}},
        {window->Form().tabGraphTable, {4, 5}},
        {window->Form().tabStudyComparison, {6, 7}},
        {window->Form().tabCalipersStats, {10}},
        {window->Form().tabSummary, {1}},
        {window->Form().tabPatientInfo, {2}},
        {window->Form().tabStatistics, {3}},
    };
    for (const auto& [page, flags] : rows) {
        SCOPED_TRACE(page->objectName().toStdString());
        window->Form().PageControl->setCurrentWidget(page);
        Reports.clear();
        window->Form().miReportPrintPage->trigger();
        ASSERT_EQ(Reports.size(), 1u);
        ASSERT_TRUE(Reports[0].Format.has_value());
        EXPECT_EQ(FlagsOf(*Reports[0].Format), flags);
        EXPECT_EQ(Reports[0].Format->Name, "Clinic");
        EXPECT_FALSE(Reports[0].Preview);
        EXPECT_FALSE(Reports[0].Pdf);
    }
    // With the start picture in front no page is visible: an empty report.
    window->ShowStartPicture(true);
    Reports.clear();
    window->PrintCurrentPage();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(FlagsOf(*Reports[0].Format), std::vector<int>{});

    // The stored format is left as it was.
    TReportFormat stored;
    ASSERT_TRUE(ConfigFile().ReadReportFormat("Clinic", stored));
    EXPECT_EQ(FlagsOf(stored), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10}));
}

TEST_F(ReportTest, TheWindowIsLockedForTheWholeReportCallAndComesBackOnEveryPath) {
    QApplication::processEvents();
    TTimeGraph& graph = window->GraphBP()->Graph->Graph();
    graph.StartTime = 40000;
    graph.EndTime = 40001;
    graph.SetTimeCursorStart(40000.5);
    ASSERT_TRUE(graph.TimeCursor());
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        Throw = fail;
        for (const auto& run : std::vector<std::function<void()>>{[&] { window->PrintCurrentPage(); },
                                                                  [&] { window->PrintStudyReport(); },
                                                                  [&] { window->CreatePDF(); }}) {
            EnabledDuringReport.clear();
            Run(run);
            EXPECT_EQ(EnabledDuringReport, std::vector<bool>{false});
            EXPECT_EQ(CommandsDuringReport.back(), false);
            EXPECT_EQ(CursorDuringReport.back(), false);  // print, PDF and page hide the cursors
            ExpectRestored();
        }
        EnabledDuringReport.clear();
        Run([this] { window->PreviewReport(); });
        EXPECT_EQ(EnabledDuringReport, std::vector<bool>{false});
        EXPECT_EQ(CursorDuringReport.back(), true);  // the preview keeps them
        ExpectRestored();
    }
}

// The hourly page's cursor is hidden for the print of a page as well and comes back as it stood, on every
// path. (The whole-report commands fill the hourly page again first, which places its cursor anew.)
TEST_F(ReportTest, ThePagePrintHidesTheHourlyCursorAndGivesItBack) {
    TTimeGraph& hourly = window->HourlyAvgs()->Graph->Graph();
    hourly.StartTime = 40000;
    hourly.EndTime = 40001;
    hourly.SetTimeCursorStart(40000.5);
    for (bool shown : {true, false}) {
        hourly.SetTimeCursor(shown);
        ASSERT_EQ(hourly.TimeCursor(), shown);
        for (bool fail : {false, true}) {
            SCOPED_TRACE(std::to_string(shown) + " " + std::to_string(fail));
            Throw = fail;
            HourlyCursorDuringReport.clear();
            Run([this] { window->PrintCurrentPage(); });
            EXPECT_EQ(HourlyCursorDuringReport, std::vector<bool>{false});
            EXPECT_EQ(hourly.TimeCursor(), shown);
        }
    }
}

TEST_F(ReportTest, ReportCommandsAskForTheirRuns) {
    Calls.clear();
    window->Form().sbtPrintPreview->trigger();
    window->Form().sbtPrint->trigger();
    window->Form().sbtPrintPDF->trigger();
    ASSERT_EQ(Reports.size(), 3u);
    EXPECT_TRUE(Reports[0].Preview && !Reports[0].Pdf && !Reports[0].Format);
    EXPECT_TRUE(!Reports[1].Preview && !Reports[1].Pdf && !Reports[1].Format);
    EXPECT_TRUE(!Reports[2].Preview && Reports[2].Pdf && !Reports[2].Format);
}

TEST_F(ReportTest, ConfigureReportFormatsHandsTheCurrentFormatBackAfterOk) {
    Services.On.ShowSetupDialog = [](TfrmMain&, const std::string& page) {
        return page == "tabReportFormat" ? 1 : 2;
    };
    TReportFormat changed;
    EXPECT_TRUE(window->ConfigureReportFormats(&changed));
    EXPECT_EQ(changed.Name, "Clinic");
    Services.On.ShowSetupDialog = [](TfrmMain&, const std::string&) { return 2; };
    EXPECT_FALSE(window->ConfigureReportFormats(&changed));
}

// Without a settings file no format can be read: nothing is printed. A child process, where the program's
// settings object was never opened.
TEST(ReportWithoutSettings, AnUnreadableFormatPrintsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            mainwintest::EnsureApp();
            testsupport::FakeWindowServices services;
            TfrmMain window(services);
            int calls = 0;
            services.On.PrintReport = [&calls](TfrmMain&, const ReportRun&) { ++calls; };
            window.EnableStudyCommands(true);
            window.PrintCurrentPage();
            std::exit(calls == 0 && window.isEnabled() && window.Form().sbtPrint->isEnabled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
