// The summary page and the thresholds group without the main window: the view over widgets of its own, a
// study object and settings of the test's (the program's study object stays closed), the study a real file
// on disk, and services that record what the view asks of the window.
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/stats/BPClassifier.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/ImageBox.h"
#include "graphs/TimeGraphView.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "ui/main/SummaryView.h"
#include "ui/review/SummaryRules.h"

#include "support/QtApp.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace quelvin;

// Records what the view asks; answers as the test sets.
class RecordingSummary final : public SummaryServices {
public:
    struct State {
        std::vector<std::string> Calls;
        TStatistics* Statistics = nullptr;
        bool Writable = true;
        int DialogAnswer = 2;
        std::function<void()> DialogStores;  // what the dialog writes before it answers
        int CalculatorAnswer = 2;
        ThresholdLimits CalculatorLimits;
    };
    explicit RecordingSummary(State& state) : s_(state) {}

    TStatistics& Statistics() override { return *s_.Statistics; }
    void StatisticsChanged() override { s_.Calls.push_back("StatisticsChanged"); }
    bool StudyWritable() override { return s_.Writable; }
    int ShowThresholdsDialog(int page) override {
        s_.Calls.push_back("ShowThresholdsDialog " + std::to_string(page));
        if (s_.DialogStores) s_.DialogStores();
        return s_.DialogAnswer;
    }
    int ThresholdCalculator(ThresholdLimits& limits) override {
        s_.Calls.push_back("ThresholdCalculator");
        limits = s_.CalculatorLimits;
        return s_.CalculatorAnswer;
    }
    void RefillReadingsGraph() override { s_.Calls.push_back("RefillReadingsGraph"); }
    void CursorToSelectedGridRow() override { s_.Calls.push_back("CursorToSelectedGridRow"); }

private:
    State& s_;
};

bool AllOneColour(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) return false;
    return true;
}

class SummaryViewTest : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    SummaryViewTest() {
        library = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        settings.Open(dir.file("quelcfg32.ini"));
        auto* layout = new QVBoxLayout(&top);
        w.comboBPInterpGuideline = new QComboBox(&top);
        w.comboBPInterpGuideline->addItems({"None", "First", "Second"});
        w.cbEnableWhiteCoatAnalysis = new QCheckBox(&top);
        auto* group = new QGroupBox(&top);
        w.gbInterpretiveSummarySettings = group;
        w.imageInterpSummarySettings = new TImageBox(group);
        w.imageInterpSummarySettings->setGeometry(5, 20, 300, 300);
        w.lblInterpMethod = new QLabel(&top);
        w.imageInterpSummary = new TImageBox(&top);
        w.imageInterpSummary->setMinimumSize(500, 300);
        w.GraphBP = new TFrameGraph(&top);
        w.GraphBP->setMinimumSize(500, 200);
        w.lblThresholdStandard = new QLabel(&top);
        w.lblAwakeThreshold = new QLabel(&top);
        w.lblAsleepThreshold = new QLabel(&top);
        group->setMinimumSize(320, 330);
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 w.comboBPInterpGuideline, w.cbEnableWhiteCoatAnalysis, group, w.lblInterpMethod,
                 w.imageInterpSummary, w.GraphBP, w.lblThresholdStandard, w.lblAwakeThreshold,
                 w.lblAsleepThreshold})
            layout->addWidget(widget);
        top.resize(700, 1400);
        top.show();
        QApplication::processEvents();
    }
    ~SummaryViewTest() override { view.reset(); }

    // A day of readings every 30 minutes from 08:00, written to disk and opened on the test's own object, its
    // statistics computed; the view made on it.
    void Open(const std::string& name = "summary.qvp") {
        path = dir.file(name);
        study.SetWriteGuard({});
        study.Open(path);
        testsupport::SaveDownload(study, path, 48, [](int i) {
            return testsupport::ReadingAfterEight(3, (i - 1) * 30, static_cast<uint16_t>(110 + i % 40),
                                                  static_cast<uint16_t>(70 + i % 25),
                                                  static_cast<uint16_t>(60 + i % 30));
        });
        statistics.Calculate(&study, &settings);
        statistics.ComputeSummary();
        statistics.ComputeLoads();
        state.Statistics = &statistics;
        view = std::make_unique<SummaryView>(w, study, settings, std::make_unique<RecordingSummary>(state));
    }

    std::string Label(QLabel* label) const { return ToCp1252(label->text()); }
    std::string Limit(const char* list, int sys, int dia) const {
        return library->GetLine(list, 0) + " " + std::to_string(sys) + "/" + std::to_string(dia) + " " +
               library->GetString(265);
    }
    ThresholdLimits Stored() const {
        TQuelvinProFile check;
        check.Open(path);
        const TQuelvinProPatientData p = check.GetPatientData();
        return {p.AwakeSysThresh, p.AwakeDiaThresh, p.AsleepSysThresh, p.AsleepDiaThresh};
    }

    testsupport::TempDir dir;
    std::unique_ptr<TResourceDLL> library;
    TConfigFile settings;
    TQuelvinProFile study;
    TStatistics statistics;
    std::string path;
    QWidget top;
    SummaryWidgets w;
    RecordingSummary::State state;
    std::unique_ptr<SummaryView> view;
};

// The classifier's events answer from the statistics the services give while the view exists, and give 0
// once it is gone; the set-up takes the study's times and the page's switches.
TEST_F(SummaryViewTest, ClassifierAnswersFromTheViewsStatistics) {
    Open();
    TStatValues awake;
    statistics.GetSummary(svSys, scAwake, awake);
    ASSERT_GT(awake.Mean, 0);
    EXPECT_DOUBLE_EQ(BPClassifier.GetMean(2), awake.Mean);
    EXPECT_EQ(BPClassifier.GetAwakeCount(), statistics.CountAwakeRows(0));
    TStatValues first;
    statistics.GetSummary(svSys, scFirstHour, first);
    EXPECT_EQ(BPClassifier.GetFirstHourMaxSys(), first.Max);

    w.comboBPInterpGuideline->setCurrentIndex(2);
    w.cbEnableWhiteCoatAnalysis->setChecked(true);
    view->SetupClassifier();
    EXPECT_EQ(BPClassifier.Guideline, 2);
    EXPECT_TRUE(BPClassifier.WhiteCoatEnabled);
    EXPECT_EQ(BPClassifier.AwakeStart, study.GetWakeTime());
    EXPECT_EQ(BPClassifier.AsleepStart, study.GetSleepTime());

    view.reset();
    EXPECT_EQ(BPClassifier.GetMean(2), 0);
    EXPECT_EQ(BPClassifier.GetAwakeCount(), 0);
}

// The guideline is stored in the given settings and the page drawn: a guideline with a method shows its
// text, legend and interpretation; none leaves them blank. Without a study only the legend is drawn.
TEST_F(SummaryViewTest, GuidelineAndWhiteCoatSwitches) {
    Open();
    struct Case {
        int guideline;
        bool drawn;
    };
    for (const Case& c : {Case{2, true}, Case{0, false}}) {
        SCOPED_TRACE(c.guideline);
        w.comboBPInterpGuideline->setCurrentIndex(c.guideline);
        view->GuidelineChanged();
        EXPECT_EQ(settings.GetBPInterpGuideline(), c.guideline);
        EXPECT_EQ(w.lblInterpMethod->text().isEmpty(), !c.drawn);
        EXPECT_EQ(AllOneColour(w.imageInterpSummary->Picture()), !c.drawn);
        EXPECT_EQ(AllOneColour(w.imageInterpSummarySettings->Picture()), !c.drawn);
    }
    w.comboBPInterpGuideline->setCurrentIndex(2);
    view->GuidelineChanged();
    EXPECT_EQ(Label(w.lblInterpMethod), library->GetString(476));

    for (const bool on : {true, false}) {
        w.cbEnableWhiteCoatAnalysis->setChecked(on);
        view->WhiteCoatAnalysisChanged();
        EXPECT_EQ(settings.GetEnableWhiteCoatAnalysis(), on);
        EXPECT_EQ(w.GraphBP->Graph->Graph().WhiteCoat, on);
    }

    study.Open("");
    view->ShowSummary();
    EXPECT_TRUE(AllOneColour(w.imageInterpSummary->Picture()));
    EXPECT_FALSE(AllOneColour(w.imageInterpSummarySettings->Picture()));
}

// The labels come from the given study and settings: the settings' standard without thresholds of the
// study's own, the study's with them.
TEST_F(SummaryViewTest, ThresholdLabelsFromTheGivenStudyAndSettings) {
    ASSERT_TRUE(StudyFile().FileName().empty());
    Open();
    settings.SetThresholdStandard(1);
    view->ShowThresholdLabels();
    EXPECT_EQ(Label(w.lblThresholdStandard), library->GetString(504));
    EXPECT_EQ(Label(w.lblAwakeThreshold), Limit("lblAwake", 135, 85));
    EXPECT_EQ(Label(w.lblAsleepThreshold), Limit("lblAsleep", 120, 75));
}

// The thresholds dialog asks the lease first; after OK the statistics are stale, the graph filled again, the
// labels show what the dialog stored and the cursor goes back to the grid's row. Cancel changes nothing.
TEST_F(SummaryViewTest, ThresholdsDialog) {
    Open();
    state.Writable = false;
    view->SetThresholdLimits(1);
    EXPECT_EQ(state.Calls, std::vector<std::string>{});

    state.Writable = true;
    view->SetThresholdLimits(0);
    EXPECT_EQ(state.Calls, std::vector<std::string>{"ShowThresholdsDialog 0"});

    state.Calls.clear();
    state.DialogAnswer = 1;
    state.DialogStores = [this] {
        TQuelvinProPatientData patient = study.GetPatientData();
        patient.AwakeSysThresh = 150;
        patient.AwakeDiaThresh = 95;
        patient.AsleepSysThresh = 125;
        patient.AsleepDiaThresh = 85;
        study.SetPatientData(patient);
        study.WriteFileCRC();
    };
    view->SetThresholdLimits(1);
    EXPECT_EQ(state.Calls, (std::vector<std::string>{"ShowThresholdsDialog 1", "StatisticsChanged",
                                                     "RefillReadingsGraph", "CursorToSelectedGridRow"}));
    EXPECT_EQ(Label(w.lblAwakeThreshold), Limit("lblAwake", 150, 95));
}

// The children's calculator: its limits, the CRC and the children's standard in one commit of the given
// study; the cursor stays where it is.
TEST_F(SummaryViewTest, ChildrensCalculator) {
    Open();
    const std::string before = testsupport::readBytes(path);
    state.Writable = false;
    view->PedThresholds();
    EXPECT_EQ(state.Calls, std::vector<std::string>{});
    state.Writable = true;
    view->PedThresholds();
    EXPECT_EQ(state.Calls, std::vector<std::string>{"ThresholdCalculator"});
    EXPECT_EQ(testsupport::readBytes(path), before);

    state.Calls.clear();
    state.CalculatorAnswer = 1;
    state.CalculatorLimits = {118, 75, 104, 63};
    IniDocument::ResetProcessCounters();
    view->PedThresholds();
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, 1u);
    EXPECT_EQ(state.Calls,
              (std::vector<std::string>{"ThresholdCalculator", "StatisticsChanged", "RefillReadingsGraph"}));
    EXPECT_EQ(Stored(), (ThresholdLimits{118, 75, 104, 63}));
    TQuelvinProFile check;
    check.Open(path);
    EXPECT_EQ(check.GetThresholdStandard(), 3);
    EXPECT_EQ(check.ReadStoredCRC(), check.CalcFileCRC());
    EXPECT_EQ(Label(w.lblThresholdStandard), library->GetString(506));
    EXPECT_EQ(Label(w.lblAwakeThreshold), Limit("lblAwake", 118, 75));
}

}  // namespace
