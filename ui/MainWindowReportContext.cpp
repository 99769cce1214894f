/*
 * Adapts the main window to the ReportContext interface that PrintReport reads. Most calls forward
 * to the window's pages or to the program-wide study, comparison and settings objects, while the
 * hourly table and readings graph are built fresh on each call. PrintMainWindowReport makes a
 * context for each run, sets the window as the report's owner for the run's length, and turns an
 * aborted report or a missing printer into an exception only when a command file is running.
 */
#include "ui/MainWindowReportContext.h"

#include "core/commandfile/ActionFile.h"
#include "core/commandfile/ActionKinds.h"
#include "core/fs/ProgramFolder.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/BPClassifier.h"
#include "core/studyfile/Calipers.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Exceptions.h"
#include "graphs/FrameGraph.h"
#include "graphs/model/StudyGraph.h"
#include "report/PrintReport.h"
#include "report/ReportDialogs.h"
#include "ui/MainWindow.h"
#include "ui/ReportRun.h"
#include "ui/main/CalipersView.h"
#include "ui/main/HourlyView.h"
#include "ui/main/StatisticsView.h"
#include "ui/main/SummaryView.h"

#include <QScopeGuard>
#include <QScreen>

#include <cmath>

namespace quelvin {

namespace {

constexpr int kDefaultPixelsPerInch = 96;

}  // namespace

TQuelvinProFile& MainWindowReportContext::Study() {
    return StudyFile();
}

TConfigFile& MainWindowReportContext::Settings() {
    return ConfigFile();
}

// Always returns a non-null pointer to the program-wide comparison study object.
TQuelvinProFile* MainWindowReportContext::ComparisonStudy() {
    return &ComparisonStudyFile();
}

TStatistics& MainWindowReportContext::Statistics() {
    return window_.StatisticsPage().Current();
}

TBPClassifier& MainWindowReportContext::Classifier() {
    // Statistics() is called first so the window's statistics are brought up to date before the
    // summary page sets up the classifier.
    Statistics();
    window_.Summary().SetupClassifier();
    return BPClassifier;
}

std::string MainWindowReportContext::GetMonitorModelText() {
    return window_.GetMonitorModelText();
}

int MainWindowReportContext::GetCompareMode() {
    return window_.Hourly().GetCompareMode();
}

TAvgGraph MainWindowReportContext::GetAvgGraphLines() {
    return window_.Hourly().GetAvgGraphLines();
}

TStudyComparison MainWindowReportContext::HourlyTable(int mode) {
    // Built on each call from the program-wide studies, so the window's hourly page is left
    // unchanged.
    return BuildStudyComparison(StudyFile(), ComparisonStudyFile(), Statistics(), ConfigFile(), mode, -1);
}

void MainWindowReportContext::FillReadingsGraph(TTimeGraph& graph) {
    FillStudyGraph(graph, StudyFile(), ConfigFile(), true, true);
}

ReportSpan MainWindowReportContext::VisibleSpan() {
    const TFrameGraph* graph = window_.GraphBP();
    // With no readings graph, a default-constructed span is returned.
    if (graph == nullptr) return {};
    return {graph->VisibleStartTime(), graph->VisibleEndTime()};
}

const TCalipersList& MainWindowReportContext::Calipers() {
    if (const TCalipersList* list = window_.Calipers().List()) return *list;
    // The static empty list keeps the returned reference valid when the window has no caliper
    // list.
    static const TCalipersList none;
    return none;
}

bool MainWindowReportContext::ConfigureReportFormats(TReportFormat* changed) {
    return window_.ConfigureReportFormats(changed);
}

int MainWindowReportContext::PixelsPerInch() {
    const QScreen* screen = window_.screen();
    if (screen == nullptr) return kDefaultPixelsPerInch;
    // Logical DPI is rounded to the nearest whole number, so 143.9 gives 144; with no screen the
    // value is 96.
    return static_cast<int>(std::nearbyint(screen->logicalDotsPerInch()));
}

std::string MainWindowReportContext::ProgramFolder() {
    return GetExeDir();
}

void PrintMainWindowReport(TfrmMain& window, const ReportRun& run) {
    MainWindowReportContext context(window);
    SetReportOwner(&window);
    // The guard clears the report owner on every way out, including the throws below.
    const auto forget = qScopeGuard([] { SetReportOwner(nullptr); });
    const int result = PrintReport(context, run.Preview, run.Pdf, run.Format ? &*run.Format : nullptr);
    // Outside a command-file run, the result is left to the report and nothing is thrown.
    if (!ActionFile) return;
    if (result == ReportAborted) throw Exception(ReportAbortedText);
    if (result == ReportNoPrinter) throw Exception(NoUsablePrinterText);
}

}  // namespace quelvin
