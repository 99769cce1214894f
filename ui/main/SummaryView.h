#pragma once
// SummaryView: the summary page and the thresholds group beside the readings graph. It sets up the program's
// interpretive classifier (whose three events it answers from the statistics while it exists), draws the
// interpretation and the guideline's legend, stores the guideline and white-coat switches, fills the
// threshold labels and runs the two threshold commands, which change the study it is given. What lies
// outside (the statistics, the lease, the thresholds dialog and the children's calculator, the readings
// graph's filling and cursor) it asks of SummaryServices; the main window's implementation is
// MainWindowSummaryHost.

#include "core/stats/Statistics.h"

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace quelvin {

class TConfigFile;
class TFrameGraph;
class TImageBox;
class TQuelvinProFile;
struct ThresholdLimits;

// The widgets the view works on, by the form's component names.
struct SummaryWidgets {
    QComboBox* comboBPInterpGuideline = nullptr;
    QCheckBox* cbEnableWhiteCoatAnalysis = nullptr;
    TImageBox* imageInterpSummarySettings = nullptr;   // the guideline's legend
    QWidget* gbInterpretiveSummarySettings = nullptr;  // its background colour
    QLabel* lblInterpMethod = nullptr;
    TImageBox* imageInterpSummary = nullptr;  // the interpretation
    TFrameGraph* GraphBP = nullptr;           // shades the first hour while the white-coat switch is on
    QLabel* lblThresholdStandard = nullptr;
    QLabel* lblAwakeThreshold = nullptr;
    QLabel* lblAsleepThreshold = nullptr;
};

// What the view needs from outside it.
class SummaryServices {
public:
    virtual ~SummaryServices() = default;
    // The statistics of the shown study, brought up to date; marked stale after the thresholds changed.
    virtual TStatistics& Statistics() = 0;
    virtual void StatisticsChanged() = 0;
    // Whether the shown study may be written (its lease held, its file writable).
    virtual bool StudyWritable() = 0;
    // The thresholds dialog on a page (0 times, 1 limits): the modal result (1 OK).
    virtual int ShowThresholdsDialog(int page) = 0;
    // The children's threshold calculator: the modal result (1 Apply) with its limits.
    virtual int ThresholdCalculator(ThresholdLimits& limits) = 0;
    // The readings graph filled again from the study (its thresholds changed), and its time cursor to the
    // readings grid's selected row.
    virtual void RefillReadingsGraph() = 0;
    virtual void CursorToSelectedGridRow() = 0;
};

class SummaryView {
public:
    // Connects the classifier's events to this view (the latest made answers; without one they give 0).
    SummaryView(const SummaryWidgets& widgets, TQuelvinProFile& study, TConfigFile& settings,
                std::unique_ptr<SummaryServices> services);
    ~SummaryView();
    SummaryView(const SummaryView&) = delete;
    SummaryView& operator=(const SummaryView&) = delete;

    // Another set of services from now on (tests put recorders in).
    void UseServices(std::unique_ptr<SummaryServices> services);

    // ---- The summary page ----
    // The classifier's times from the study, its guideline from the drop-down (an index beyond the
    // guidelines keeps the one before) and its white-coat switch from the check box.
    void SetupClassifier();
    // The classifier's events: a mean by index, the awake or asleep count, the first hour's maximum.
    double ClassifierGetMean(int meanIndex);
    int32_t ClassifierGetCount(bool awake);
    int32_t ClassifierGetFirstHourMax(bool systolic);
    // The interpretation (only with a study shown and a guideline with a method), the legend and the method.
    void ShowSummary();
    // The drop-down and the check box: stored in the settings, then the page drawn again (the readings graph
    // follows the white-coat switch).
    void GuidelineChanged();
    void WhiteCoatAnalysisChanged();

    // ---- The thresholds group ----
    // The standard that applies and the awake and asleep limits.
    void ShowThresholdLabels();
    // The thresholds dialog on page `tag` (btSetThresholdLimits, btSetThresholdTimes); after OK the
    // statistics are stale, the graph and the labels filled again and the cursor back at the grid's row.
    void SetThresholdLimits(int tag);
    // The children's calculator (btPedThresholds): its limits, the CRC and the children's standard stored in
    // one commit; then as after the dialog, the cursor left where it is.
    void PedThresholds();

private:
    SummaryWidgets w_;
    TQuelvinProFile& study_;
    TConfigFile& settings_;
    std::unique_ptr<SummaryServices> services_;
};

}  // namespace quelvin
