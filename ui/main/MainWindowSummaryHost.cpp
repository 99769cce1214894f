/*
 * Connects the summary page to the main window. SummaryHost answers the page's requests through
 * the window, the thresholds dialog, the threshold calculator and the graph cursor helper.
 * MakeMainWindowSummary builds the view from the form's widgets, the program's study object and
 * settings, and a new host. The host keeps only a reference to the window, so the window has to
 * outlive it.
 */
#include "ui/main/MainWindowSummaryHost.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/DlgThreshCalculator.h"
#include "ui/main/GraphCursor.h"
#include "ui/main/StatisticsView.h"
#include "ui/review/SummaryRules.h"
#include "ui/thresholds/DlgThresholds.h"
#include "ui/widgets/ModelGrid.h"
#include "ui_MainWindow.h"

namespace quelvin {

namespace {

class SummaryHost final : public SummaryServices {
public:
    explicit SummaryHost(TfrmMain& window) : window_(window) {}

    TStatistics& Statistics() override { return window_.StatisticsPage().Current(); }
    // Only marks the statistics page stale; nothing is recalculated here.
    void StatisticsChanged() override { window_.StatisticsPage().MarkStale(); }
    bool StudyWritable() override { return window_.StudyWritable(); }
    int ShowThresholdsDialog(int page) override { return quelvin::ShowThresholdsDialog(page, &window_); }
    // The caller's limits change only when the calculator returns 1; the fields map in order awake
    // systolic, awake diastolic, asleep systolic, asleep diastolic.
    int ThresholdCalculator(ThresholdLimits& limits) override {
        ThreshLimits chosen;
        const int result = ShowThresholdCalculator(chosen);
        if (result == 1) limits = {chosen.AwakeSys, chosen.AwakeDia, chosen.AsleepSys, chosen.AsleepDia};
        return result;
    }
    // The window's graph shows the program's study object, the one the view works on.
    void RefillReadingsGraph() override { window_.FillGraph(*window_.GraphBP(), StudyFile(), true, true); }
    // Moves the readings graph's cursor to the tabular grid's current row, with 1 as the second
    // argument as the other hosts pass it.
    void CursorToSelectedGridRow() override {
        MoveCursorToRow(*window_.GraphBP(), 1, window_.GridTabularData()->Row());
    }

private:
    TfrmMain& window_;
};

}  // namespace

std::unique_ptr<SummaryServices> MainWindowSummaryHost(TfrmMain& window) {
    return std::make_unique<SummaryHost>(window);
}

std::unique_ptr<SummaryView> MakeMainWindowSummary(TfrmMain& window) {
    const Ui::frmMain& ui = window.Form();
    SummaryWidgets w;
    w.comboBPInterpGuideline = ui.comboBPInterpGuideline;
    w.cbEnableWhiteCoatAnalysis = ui.cbEnableWhiteCoatAnalysis;
    w.imageInterpSummarySettings = ui.imageInterpSummarySettings;
    w.gbInterpretiveSummarySettings = ui.gbInterpretiveSummarySettings;
    w.lblInterpMethod = ui.lblInterpMethod;
    w.imageInterpSummary = ui.imageInterpSummary;
    w.GraphBP = ui.GraphBP;
    w.lblThresholdStandard = ui.lblThresholdStandard;
    w.lblAwakeThreshold = ui.lblAwakeThreshold;
    w.lblAsleepThreshold = ui.lblAsleepThreshold;
    // The view works on the program's one study object and settings, which outlive the window.
    return std::make_unique<SummaryView>(w, StudyFile(), ConfigFile(), MainWindowSummaryHost(window));
}

}  // namespace quelvin
