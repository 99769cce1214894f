#pragma once
// The report context over the main window: the shown study and its comparison, the window's statistics and
// classifier, its compare mode, hourly curves, readings graph span and calipers. The hourly table and the
// readings graph of a report are built apart, so a report never changes what the window shows.

#include "report/ReportContext.h"

namespace quelvin {

class TfrmMain;
struct ReportRun;

class MainWindowReportContext final : public ReportContext {
public:
    explicit MainWindowReportContext(TfrmMain& window) : window_(window) {}

    TQuelvinProFile& Study() override;
    TConfigFile& Settings() override;
    TQuelvinProFile* ComparisonStudy() override;
    // The window's statistics, brought up to date.
    TStatistics& Statistics() override;
    // The program's classifier, set up from the window.
    TBPClassifier& Classifier() override;
    std::string GetMonitorModelText() override;
    int GetCompareMode() override;
    TAvgGraph GetAvgGraphLines() override;
    TStudyComparison HourlyTable(int mode) override;
    void FillReadingsGraph(TTimeGraph& graph) override;
    ReportSpan VisibleSpan() override;
    const TCalipersList& Calipers() override;
    bool ConfigureReportFormats(TReportFormat* changed) override;
    int PixelsPerInch() override;
    std::string ProgramFolder() override;

private:
    TfrmMain& window_;
};

// The main window's report entry: PrintReport over the window's context, the report's windows above the
// main window. In a command-file run a report that was aborted or found no printer raises ("Report
// aborted.", "No usable printer."), so the run reports the failure.
void PrintMainWindowReport(TfrmMain& window, const ReportRun& run);

}  // namespace quelvin
