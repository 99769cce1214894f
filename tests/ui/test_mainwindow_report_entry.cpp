// The main window's report entry on the real window with the shipped language library: the report's context
// leaves the hourly page, the readings graph and the compare mode as the window shows them; while the window
// is disabled for the report, the status window above it stays usable and its Abort ends the run.
#include "MainWindowFixture.h"

#include "core/stats/Statistics.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "report/DlgPrinterStatus.h"
#include "report/PrintReport.h"
#include "report/ReportBuilder.h"
#include "report/ReportContext.h"
#include "report/ReportDialogs.h"
#include "report/document/ReportWriter.h"
#include "ui/MainWindowReportContext.h"
#include "ui/widgets/ModelGrid.h"

#include "support/StudyBuilder.h"
#include "support/WindowClick.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <filesystem>

using namespace quelvin;
using mainwintest::MainWindowTest;

namespace {

// What the window shows that a report must leave alone.
struct Shown {
    std::vector<QString> Cells;
    TDateTime HourlyStart = 0, HourlyEnd = 0;
    int HourlyReadings = 0;
    TDateTime ReadingsStart = 0, ReadingsEnd = 0;
    std::vector<bool> Radios;
    bool operator==(const Shown&) const = default;
};

class ReportEntryTest : public MainWindowTest {
protected:
    ReportEntryTest() {
        // No printer: the print system is asked at a socket that does not exist.
        ::setenv("CUPS_SERVER", Path("no-cups.sock").c_str(), 1);
        Services.On.PrintReport = [this](TfrmMain& shown, const ReportRun& run) {
            program.PrintReport(shown, run);
        };
        ComparisonPicker = [](TQuelvinProFile& study, TDateTime) {
            study.SetTestNumber(2);
            return 1;
        };
        savedSections = ProgramReportSections();
        savedDialogs = ReportDialogSeams();
        ReportDialogSeams().SaveDialog = [this](const std::string&, const std::string&, const QString&) {
            return std::optional<std::string>(Path("r.pdf"));
        };
        window->resize(1100, 760);
        window->show();

        path = Path("two.qvp");
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        for (int day : {3, 10})
            testsupport::SaveDownload(maker, path, 72,
                                      [day](int i) { return testsupport::VariedReading(i - 1, day, 20); });
        EXPECT_EQ(TheStudyAccess().OpenForEdit(path, 1), StudyAccess::OpenResult::Opened);
        window->ShowStudy(StudyFile());
    }
    ~ReportEntryTest() override {
        ProgramReportSections() = savedSections;
        ReportDialogSeams() = savedDialogs;
    }

    Shown WhatIsShown() const {
        Shown shown;
        const ModelGrid& grid = *window->GridHourlyAvgs();
        for (int row = 0; row < grid.RowCount(); ++row)
            for (int column = 0; column < grid.ColCount(); ++column)
                shown.Cells.push_back(grid.Cell(column, row));
        const TTimeGraph& hourly = window->HourlyAvgs()->Graph->Graph();
        shown.HourlyStart = hourly.StartTime;
        shown.HourlyEnd = hourly.EndTime;
        shown.HourlyReadings = hourly.ReadingCount();
        const TTimeGraph& readings = window->GraphBP()->Graph->Graph();
        shown.ReadingsStart = readings.StartTime;
        shown.ReadingsEnd = readings.EndTime;
        for (const QRadioButton* radio :
             {window->Form().rbHourlyAverages, window->Form().rbBothStudies, window->Form().rbDifference})
            shown.Radios.push_back(radio->isChecked());
        return shown;
    }

    ProgramWindowServices program;
    ReportSections savedSections;
    ReportDialogs savedDialogs;
    std::string path;
};

// The hourly page and the comparison page of a report in compare mode 1 are built apart from the window's.
TEST_F(ReportEntryTest, ContextLeavesTheWindowAlone) {
    window->Form().PageControl->setCurrentWidget(window->Form().tabStudyComparison);
    window->Form().btGetCompStudy->click();
    ASSERT_EQ(window->Hourly().GetCompareMode(), 1);
    const Shown before = WhatIsShown();

    std::vector<std::string> seen;
    ReportSections& sections = ProgramReportSections();
    const auto page = [&seen](TReportBuilder& builder, ReportWriter& writer) {
        builder.StartSection(writer);
        ReportContext& context = builder.Context();
        seen.push_back("mode " + std::to_string(context.GetCompareMode()));
        // Another mode and start than the window's, and a graph of the report's own.
        const TStudyComparison table = context.HourlyTable(cmHourlyAverages);
        seen.push_back(table.Cell(0, 4));
        TTimeGraph graph;
        context.FillReadingsGraph(graph);
        seen.push_back(graph.ReadingCount() > 0 ? "graph" : "no graph");
        context.Classifier();
        writer.Println(table.Cell(0, 4));
    };
    sections[rsHourlyAverages] = page;
    sections[rsComparison] = page;
    TReportFormat format;
    format.Name = "Comparison";
    format.PageFlags[5] = format.PageFlags[6] = true;
    ReportRun run;
    run.Pdf = true;
    run.Format = format;
    PrintMainWindowReport(*window, run);

    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.front(), "mode 1");
    EXPECT_TRUE(std::filesystem::exists(Path("r.pdf")));
    EXPECT_EQ(WhatIsShown(), before);
}

// The window is disabled for the whole report; the status window has no parent, stays above the window and
// takes clicks; its Abort ends the run without output.
TEST_F(ReportEntryTest, StatusWindowAboveTheDisabledWindow) {
    std::vector<std::string> seen;
    ProgramReportSections()[rsSummary] = [&](TReportBuilder& builder, ReportWriter& writer) {
        builder.StartSection(writer);
        for (int page = 1; page <= 3; ++page) {
            if (page > 1) builder.ContinueOnNewPage(writer);
            writer.Println("page");
            if (page != 2) continue;
            TDlgPrinterStatus* status = PrinterStatusWindow();
            ASSERT_NE(status, nullptr);
            EXPECT_FALSE(window->isEnabled());
            EXPECT_EQ(status->parentWidget(), nullptr);
            ASSERT_NE(status->windowHandle(), nullptr);
            EXPECT_EQ(status->windowHandle()->transientParent(), window->windowHandle());
            QPushButton* abort = status->findChild<QPushButton*>("btAbort");
            EXPECT_TRUE(abort->isEnabled() && abort->isVisible());
            testsupport::ClickThroughWindow(*abort);
            seen.push_back("clicked");
        }
    };
    TReportFormat format;
    format.PageFlags[0] = true;
    ReportRun run;
    run.Pdf = true;
    run.Format = format;
    window->RunReport(run, true);
    EXPECT_EQ(seen, std::vector<std::string>{"clicked"});
    EXPECT_FALSE(std::filesystem::exists(Path("r.pdf")));
    EXPECT_EQ(PrinterStatusWindow(), nullptr);
    EXPECT_TRUE(window->isEnabled());
}

// The preview over the disabled window: its Done button takes the click.
TEST_F(ReportEntryTest, PreviewAboveTheDisabledWindow) {
    std::vector<std::string> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        if (preview == nullptr) return;
        poll.stop();
        auto* done = preview->findChild<QPushButton*>("btDone");
        ASSERT_NE(done, nullptr);
        seen.push_back(std::string(window->isEnabled() ? "window on" : "window off") +
                       (done->isEnabled() ? ", done on" : ", done off"));
        EXPECT_EQ(preview->parentWidget(), nullptr);
        testsupport::ClickThroughWindow(*done);
        if (preview->isVisible()) {
            seen.push_back("done ignored");
            static_cast<QDialog*>(preview)->done(1);
        }
    });
    poll.start(10);
    ReportRun run;
    run.Preview = true;
    window->RunReport(run, false);
    EXPECT_EQ(seen, std::vector<std::string>{"window off, done on"});
    EXPECT_TRUE(window->isEnabled());
}

// The preview's Configure over the disabled window: the settings dialog opens without a parent, above the
// window, and takes input (its Cancel); the preview then goes on as before.
TEST_F(ReportEntryTest, SettingsFromThePreviewAboveTheDisabledWindow) {
    Services.On.ShowSetupDialog = [this](TfrmMain& shown, const std::string& page) {
        return program.ShowSetupDialog(shown, page);
    };
    std::vector<std::string> seen;
    QTimer settingsPoll;
    QObject::connect(&settingsPoll, &QTimer::timeout, [&] {
        auto* settings = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (settings == nullptr || settings->objectName() != "dlgSetupConfig") return;
        settingsPoll.stop();
        seen.push_back(settings->isEnabled() ? "settings on" : "settings off");
        EXPECT_EQ(settings->parentWidget(), nullptr);
        ASSERT_NE(settings->windowHandle(), nullptr);
        EXPECT_EQ(settings->windowHandle()->transientParent(), window->windowHandle());
        auto* cancel = settings->findChild<QPushButton*>("btCancel");
        ASSERT_NE(cancel, nullptr);
        testsupport::ClickThroughWindow(*cancel);
        if (settings->isVisible()) {
            seen.push_back("cancel ignored");
            settings->done(2);
        }
    });
    QTimer previewPoll;
    QObject::connect(&previewPoll, &QTimer::timeout, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        if (preview == nullptr || preview->findChild<QPushButton*>("btDone") == nullptr) return;
        previewPoll.stop();
        settingsPoll.start(10);
        testsupport::ClickThroughWindow(*preview->findChild<QPushButton*>("btConfigure_Report"));
        seen.push_back(window->isEnabled() ? "back, window on" : "back, window off");
        testsupport::ClickThroughWindow(*preview->findChild<QPushButton*>("btDone"));
        if (preview->isVisible()) {
            seen.push_back("done ignored");
            static_cast<QDialog*>(preview)->done(1);
        }
    });
    previewPoll.start(10);
    ReportRun run;
    run.Preview = true;
    window->RunReport(run, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"settings on", "back, window off"}));
    EXPECT_TRUE(window->isEnabled());
}

}  // namespace
