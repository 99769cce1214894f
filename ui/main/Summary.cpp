// The summary page: the classifier's set-up and its three events over the window's statistics, the
// interpretation and the guideline's legend, and the two switches of the page.
#include "ui/MainWindow.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/BPClassifier.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/RelCanvas.h"
#include "graphs/TimeGraphView.h"
#include "platform/TextCodec.h"
#include "platform/canvas/Color.h"
#include "ui/review/SummaryRules.h"
#include "ui_MainWindow.h"

#include <array>

namespace quelvin {

namespace {

constexpr int kMaxLayoutItems = 50;
constexpr int kFontSize = 10;
constexpr int kLegendUnit = 80;
constexpr TColor kWhite = 0xFFFFFF;

}  // namespace

// The classifier outlives any window: its events ask the window there is, and give 0 without one.
void TfrmMain::ConnectClassifier() {
    // The lambdas capture nothing and read the global frmMain at each call rather than binding
    // this. The events therefore answer for whichever window frmMain names when the classifier
    // asks.
    BPClassifier.OnGetMean = [](TBPClassifier&, int meanIndex) {
        return frmMain ? frmMain->ClassifierGetMean(meanIndex) : 0.0;
    };
    BPClassifier.OnGetCount = [](TBPClassifier&, bool awake) {
        return frmMain ? frmMain->ClassifierGetCount(awake) : 0;
    };
    BPClassifier.OnGetFirstHourMax = [](TBPClassifier&, bool systolic) {
        return frmMain ? frmMain->ClassifierGetFirstHourMax(systolic) : 0;
    };
}

// Must run before GetInterpretation. GuidelineOfIndex is passed the current guideline, which it
// keeps when the drop-down's index has no guideline.
void TfrmMain::SetupClassifier() {
    TQuelvinProFile& study = StudyFile();
    BPClassifier.AwakeStart = study.GetWakeTime();
    BPClassifier.AsleepStart = study.GetSleepTime();
    BPClassifier.Guideline =
        GuidelineOfIndex(ui->comboBPInterpGuideline->currentIndex(), BPClassifier.Guideline);
    BPClassifier.WhiteCoatEnabled = ui->cbEnableWhiteCoatAnalysis->isChecked();
}

// The three events only forward the window's Statistics to the matching Classifier helper.
double TfrmMain::ClassifierGetMean(int meanIndex) {
    return ClassifierMean(Statistics, meanIndex);
}

int32_t TfrmMain::ClassifierGetCount(bool awake) {
    return ClassifierCount(Statistics, awake);
}

int32_t TfrmMain::ClassifierGetFirstHourMax(bool systolic) {
    return ClassifierFirstHourMax(Statistics, systolic);
}

void TfrmMain::ShowSummary() {
    std::string text;
    if (StudyOpen()) {
        // The statistics are refreshed before the classifier is set up, because GetInterpretation
        // calls back into the three events, which read Statistics.
        RefreshStatistics();
        SetupClassifier();
        BPClassifier.GetInterpretation(text);
    }
    const GuidelineLegend legend = LegendOfGuideline(BPClassifier.Guideline);
    // A guideline whose method text is 0 shows no interpretation, even one already computed. The
    // same 0 also hides the legend and the method label below.
    if (legend.MethodText == 0) text.clear();

    TImageBox* settings = ui->imageInterpSummarySettings;
    // An image box with a zero width or height is skipped entirely, update() included.
    if (settings->width() > 0 && settings->height() > 0) {
        TRelCanvas canvas(settings->PictureCanvas());
        canvas.SetFontSize(kFontSize);
        canvas.SetUnitX(kLegendUnit);
        canvas.FillBackground(
            FromQColor(ui->gbInterpretiveSummarySettings->palette().color(QPalette::Window)));
        // Without a loaded resource object the legend box shows only the group's background
        // colour. Only the first count records that ReadTextLayout reports are drawn.
        if (legend.MethodText != 0 && ResourceObject != nullptr) {
            std::array<TTextRec, kMaxLayoutItems> items;
            const int count = ResourceObject->ReadTextLayout(legend.Layout, items);
            if (count > 0)
                canvas.DrawItems(std::span<const TTextRec>(items.data(), static_cast<size_t>(count)));
        }
        settings->update();
    }
    ui->lblInterpMethod->setText(legend.MethodText != 0 && ResourceObject != nullptr
                                     ? FromCp1252(ResourceObject->GetString(legend.MethodText))
                                     : QString());

    TImageBox* summary = ui->imageInterpSummary;
    if (summary->width() > 0 && summary->height() > 0) {
        TRelCanvas canvas(summary->PictureCanvas());
        canvas.SetFontSize(kFontSize);
        canvas.FillBackground(kWhite);
        // An empty text leaves the box plain white.
        if (!text.empty()) canvas.DrawText(50, 50, text);
        summary->update();
    }
}

void TfrmMain::GuidelineChange() {
    // The index is stored before the redraw; ShowSummary then reads the drop-down again through
    // SetupClassifier.
    ConfigFile().SetBPInterpGuideline(ui->comboBPInterpGuideline->currentIndex());
    ShowSummary();
}

void TfrmMain::WhiteCoatAnalysisChange() {
    const bool on = ui->cbEnableWhiteCoatAnalysis->isChecked();
    ConfigFile().SetEnableWhiteCoatAnalysis(on);
    // The readings graph's flag is set and the graph repainted before the summary is drawn again.
    GraphBP()->Graph->Graph().WhiteCoat = on;
    GraphBP()->Graph->Repaint();
    ShowSummary();
}

}  // namespace quelvin
