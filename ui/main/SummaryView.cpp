/*
 * Implements SummaryView, the summary page and thresholds group, apart from the main window: the
 * widgets come as a copied SummaryWidgets, the study and the settings by reference, and everything
 * else through an owned SummaryServices. A file-scope pointer, connectedView, links the global
 * BPClassifier's three events to the view constructed last, and a view's destructor clears it only
 * while it still names that view. ShowSummary first asks the services for the statistics, then
 * runs SetupClassifier and GetInterpretation, which calls back into the ClassifierGet methods. The
 * two threshold commands write to the study, then have the services mark the statistics stale and
 * refill the graph before the labels are drawn again.
 */
#include "ui/main/SummaryView.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/BPClassifier.h"
#include "core/stats/StudyThresholds.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/RelCanvas.h"
#include "graphs/TimeGraphView.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Color.h"
#include "ui/review/SummaryRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <array>

namespace quelvin {

namespace {

constexpr int kMaxLayoutItems = 50;
constexpr int kFontSize = 10;
constexpr int kLegendUnit = 80;
constexpr TColor kWhite = 0xFFFFFF;
constexpr int kTextMmHg = 265;
constexpr uint8_t kChildrensStandard = 3;

// The classifier outlives any view: its events ask the view connected last, and give 0 without one.
SummaryView* connectedView = nullptr;

// Sets all three events each time it is called. The lambdas capture nothing and read connectedView
// at each call, so the events follow whichever view was connected last.
void ConnectClassifier(SummaryView* view) {
    connectedView = view;
    BPClassifier.OnGetMean = [](TBPClassifier&, int meanIndex) {
        return connectedView != nullptr ? connectedView->ClassifierGetMean(meanIndex) : 0.0;
    };
    BPClassifier.OnGetCount = [](TBPClassifier&, bool awake) {
        return connectedView != nullptr ? connectedView->ClassifierGetCount(awake) : 0;
    };
    BPClassifier.OnGetFirstHourMax = [](TBPClassifier&, bool systolic) {
        return connectedView != nullptr ? connectedView->ClassifierGetFirstHourMax(systolic) : 0;
    };
}

std::string LimitLabel(const char* list, int32_t systolic, int32_t diastolic) {
    if (ResourceObject == nullptr) return Format(" %d/%d ", {systolic, diastolic});
    return ResourceObject->GetLine(list, 0) + Format(" %d/%d ", {systolic, diastolic}) +
           ResourceObject->GetString(kTextMmHg);
}

}  // namespace

SummaryView::SummaryView(const SummaryWidgets& widgets, TQuelvinProFile& study, TConfigFile& settings,
                         std::unique_ptr<SummaryServices> services)
    : w_(widgets), study_(study), settings_(settings), services_(std::move(services)) {
    // Connecting here makes the newest view answer the classifier, which disconnects any older
    // view that is still alive.
    ConnectClassifier(this);
}

SummaryView::~SummaryView() {
    // Clears the pointer only while it names this view, so destroying an older view leaves a newer
    // one connected.
    if (connectedView == this) connectedView = nullptr;
}

void SummaryView::UseServices(std::unique_ptr<SummaryServices> services) {
    // The old services are destroyed here. The methods below call through services_ without a
    // check, so the new services must not be null.
    services_ = std::move(services);
}

// ---- The summary page ----

void SummaryView::SetupClassifier() {
    BPClassifier.AwakeStart = study_.GetWakeTime();
    BPClassifier.AsleepStart = study_.GetSleepTime();
    BPClassifier.Guideline =
        GuidelineOfIndex(w_.comboBPInterpGuideline->currentIndex(), BPClassifier.Guideline);
    BPClassifier.WhiteCoatEnabled = w_.cbEnableWhiteCoatAnalysis->isChecked();
}

double SummaryView::ClassifierGetMean(int meanIndex) {
    // Each event asks the services for the statistics again rather than holding a reference to
    // them.
    return ClassifierMean(services_->Statistics(), meanIndex);
}

int32_t SummaryView::ClassifierGetCount(bool awake) {
    return ClassifierCount(services_->Statistics(), awake);
}

int32_t SummaryView::ClassifierGetFirstHourMax(bool systolic) {
    return ClassifierFirstHourMax(services_->Statistics(), systolic);
}

void SummaryView::ShowSummary() {
    std::string text;
    // A study counts as shown when its file name is not empty. With no study, text stays empty and
    // only the legend and the method are drawn.
    if (!study_.FileName().empty()) {
        // The result is not used here. The call comes before GetInterpretation because the
        // classifier's callbacks read these statistics.
        services_->Statistics();
        SetupClassifier();
        BPClassifier.GetInterpretation(text);
    }
    const GuidelineLegend legend = LegendOfGuideline(BPClassifier.Guideline);
    // A guideline whose method text is 0 shows no interpretation, even when one was computed. The
    // same 0 also hides the legend and the method label.
    if (legend.MethodText == 0) text.clear();

    TImageBox* settings = w_.imageInterpSummarySettings;
    // An image box with a zero width or height is skipped entirely, update() included.
    if (settings->width() > 0 && settings->height() > 0) {
        TRelCanvas canvas(settings->PictureCanvas());
        canvas.SetFontSize(kFontSize);
        canvas.SetUnitX(kLegendUnit);
        canvas.FillBackground(
            FromQColor(w_.gbInterpretiveSummarySettings->palette().color(QPalette::Window)));
        // The legend is drawn only with a method and a loaded resource object. Only the first
        // count records that ReadTextLayout reports are drawn.
        if (legend.MethodText != 0 && ResourceObject != nullptr) {
            std::array<TTextRec, kMaxLayoutItems> items;
            const int count = ResourceObject->ReadTextLayout(legend.Layout, items);
            if (count > 0)
                canvas.DrawItems(std::span<const TTextRec>(items.data(), static_cast<size_t>(count)));
        }
        settings->update();
    }
    w_.lblInterpMethod->setText(legend.MethodText != 0 && ResourceObject != nullptr
                                    ? FromCp1252(ResourceObject->GetString(legend.MethodText))
                                    : QString());

    TImageBox* summary = w_.imageInterpSummary;
    if (summary->width() > 0 && summary->height() > 0) {
        TRelCanvas canvas(summary->PictureCanvas());
        canvas.SetFontSize(kFontSize);
        canvas.FillBackground(kWhite);
        // An empty text leaves the box plain white.
        if (!text.empty()) canvas.DrawText(50, 50, text);
        summary->update();
    }
}

void SummaryView::GuidelineChanged() {
    // The index is stored first; ShowSummary then reads the drop-down again through
    // SetupClassifier.
    settings_.SetBPInterpGuideline(w_.comboBPInterpGuideline->currentIndex());
    ShowSummary();
}

void SummaryView::WhiteCoatAnalysisChanged() {
    const bool on = w_.cbEnableWhiteCoatAnalysis->isChecked();
    settings_.SetEnableWhiteCoatAnalysis(on);
    // The graph's own flag is set and the graph repainted before the page is drawn again, so the
    // two stay in step.
    w_.GraphBP->Graph->Graph().WhiteCoat = on;
    w_.GraphBP->Graph->Repaint();
    ShowSummary();
}

// ---- The thresholds group ----

void SummaryView::ShowThresholdLabels() {
    ThresholdLimits limits;
    // The negated result goes to ThresholdStandardOf together with the study's and the settings'
    // standards, and that function picks the standard. The labels then show plan.Limits.
    const bool fromSettings = GetStudyThresholds(study_, settings_, limits.AwakeSys, limits.AwakeDia,
                                                 limits.AsleepSys, limits.AsleepDia);
    const int standard =
        ThresholdStandardOf(!fromSettings, study_.GetThresholdStandard(), settings_.GetThresholdStandard());
    const ThresholdLabelPlan plan = ThresholdLabelsFor(standard, limits);
    w_.lblThresholdStandard->setText(
        ResourceObject != nullptr ? FromCp1252(ResourceObject->GetString(plan.StandardText)) : QString());
    w_.lblAwakeThreshold->setText(
        FromCp1252(LimitLabel("lblAwake", plan.Limits.AwakeSys, plan.Limits.AwakeDia)));
    w_.lblAsleepThreshold->setText(
        FromCp1252(LimitLabel("lblAsleep", plan.Limits.AsleepSys, plan.Limits.AsleepDia)));
}

void SummaryView::SetThresholdLimits(int tag) {
    // Whether a dialog exists is not checked here; the services decide that. Any result other than
    // 1 changes nothing.
    if (!services_->StudyWritable()) return;
    if (services_->ShowThresholdsDialog(tag) != 1) return;
    // The statistics are marked stale before the graph is refilled and the labels are set, so both
    // use the new thresholds.
    services_->StatisticsChanged();
    services_->RefillReadingsGraph();
    ShowThresholdLabels();
    services_->CursorToSelectedGridRow();
}

void SummaryView::PedThresholds() {
    if (!services_->StudyWritable()) return;
    ThresholdLimits limits;
    // The limits are filled in by the calculator, and only a result of 1 goes on to write them.
    if (services_->ThresholdCalculator(limits) != 1) return;
    {
        const IniBatch batch = study_.Batch();  // patient record, CRC and standard in one commit
        // The whole patient record is read, changed and written back, so its other fields keep
        // their values. The record stores each threshold as int16_t.
        TQuelvinProPatientData patient = study_.GetPatientData();
        patient.AwakeSysThresh = static_cast<int16_t>(limits.AwakeSys);
        patient.AwakeDiaThresh = static_cast<int16_t>(limits.AwakeDia);
        patient.AsleepSysThresh = static_cast<int16_t>(limits.AsleepSys);
        patient.AsleepDiaThresh = static_cast<int16_t>(limits.AsleepDia);
        study_.SetPatientData(patient);
        study_.WriteFileCRC();
        // The children's standard is set inside the same batch as the limits and the CRC.
        study_.SetThresholdStandard(kChildrensStandard);
    }
    services_->StatisticsChanged();
    services_->RefillReadingsGraph();
    // Unlike SetThresholdLimits, the graph's cursor is not moved.
    ShowThresholdLabels();
}

}  // namespace quelvin
