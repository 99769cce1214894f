// The summary page and the threshold labels on the real main window: the classifier's events and set-up,
// the guideline and white-coat switches, the labels by standard, the thresholds dialog and the children's
// calculator.
#include "ReviewFixture.h"

#include "core/stats/BPClassifier.h"
#include "ui/review/SummaryRules.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace quelvin;
using reviewtest::ReviewTest;
using testsupport::ReadingAfterEight;

namespace {

// A day of readings every 30 minutes from 08:00, the pressures varying.
std::vector<TBPRec> Day() {
    // Forty-eight readings 30 minutes apart cover a whole day, so both awake and asleep hours get
    // readings. The modulo cycles keep the first pressure in 110..149, the second in 70..94 and
    // the third in 60..89; for example, i = 45 gives 115, 90 and 75. No value is zero, which the
    // positive-mean checks below rely on.
    std::vector<TBPRec> readings;
    for (int i = 0; i < 48; ++i)
        readings.push_back(ReadingAfterEight(3, i * 30, static_cast<uint16_t>(110 + i % 40),
                                             static_cast<uint16_t>(70 + i % 25),
                                             static_cast<uint16_t>(60 + i % 30)));
    return readings;
}

// Writes the study's own thresholds and standard with an object that asks no lease.
void SetStudyThresholds(const std::string& path, ThresholdLimits limits, uint8_t standard) {
    TQuelvinProFile file;
    file.SetWriteGuard({});
    file.Open(path);
    // The batch lives until the function returns, so the patient record, the CRC and the standard
    // are all written while it is held.
    const IniBatch batch = file.Batch();
    TQuelvinProPatientData patient = file.GetPatientData();
    // The ThresholdLimits values are narrowed to int16_t, the type the patient record stores.
    patient.AwakeSysThresh = static_cast<int16_t>(limits.AwakeSys);
    patient.AwakeDiaThresh = static_cast<int16_t>(limits.AwakeDia);
    patient.AsleepSysThresh = static_cast<int16_t>(limits.AsleepSys);
    patient.AsleepDiaThresh = static_cast<int16_t>(limits.AsleepDia);
    file.SetPatientData(patient);
    file.WriteFileCRC();
    file.SetThresholdStandard(standard);
}

// Compares each pixel with the top-left one. An image with no pixels counts as one colour because
// neither loop runs.
bool AllOneColour(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) return false;
    return true;
}

// Reads the main window's threshold labels as CP-1252 text, so they compare directly with the
// language library's strings.
class SummaryPageTest : public ReviewTest {
protected:
    std::string Label(QLabel* label) const { return ToCp1252(label->text()); }
    std::string Awake() const { return Label(window->Form().lblAwakeThreshold); }
    std::string Asleep() const { return Label(window->Form().lblAsleepThreshold); }
    std::string Standard() const { return Label(window->Form().lblThresholdStandard); }
    // Builds an expected label from three parts: the first line of the library entry named by
    // `list`, then sys/dia, then string 265. For example, Limit("lblAwake", 135, 85) is that line,
    // then " 135/85 ", then string 265.
    std::string Limit(const char* list, int sys, int dia) const {
        return library->GetLine(list, 0) + " " + std::to_string(sys) + "/" + std::to_string(dia) + " " +
               library->GetString(265);
    }
};

}  // namespace

TEST_F(SummaryPageTest, ClassifierEventsReadTheWindowsStatistics) {
    Show(Download("day.qvp", Day()));
    TStatistics& statistics = window->StatisticsPage().Current();
    // The cells are in the order the classifier's GetMean indexes them: 0..5 are all, awake and
    // asleep, each as systolic then diastolic.
    const struct {
        int variable, category;
    } cells[] = {{svSys, scAll},   {svDia, scAll},    {svSys, scAwake},
                 {svDia, scAwake}, {svSys, scAsleep}, {svDia, scAsleep}};
    for (int index = 0; index < 6; ++index) {
        TStatValues values;
        statistics.GetSummary(cells[index].variable, cells[index].category, values);
        EXPECT_GT(values.Mean, 0) << index;
        EXPECT_DOUBLE_EQ(BPClassifier.GetMean(index), values.Mean) << index;
    }
    // Index 6 is one past the six means, and ClassifierGetMean gives 0 for it.
    EXPECT_EQ(window->Summary().ClassifierGetMean(6), 0);
    // The awake count must also be positive, so this equality cannot pass on two zeros.
    EXPECT_EQ(BPClassifier.GetAwakeCount(), statistics.CountAwakeRows(0));
    EXPECT_EQ(BPClassifier.GetAsleepCount(), statistics.CountAsleepRows(0));
    EXPECT_GT(BPClassifier.GetAwakeCount(), 0);
    TStatValues first;
    // The classifier's first-hour maximum diastolic must match the statistics' first-hour summary.
    statistics.GetSummary(svDia, scFirstHour, first);
    EXPECT_EQ(BPClassifier.GetFirstHourMaxDia(), first.Max);

    // The set-up takes the drop-down's guideline, but an index beyond the three keeps the one before.
    QComboBox* combo = window->Form().comboBPInterpGuideline;
    combo->setCurrentIndex(2);
    window->Summary().SetupClassifier();
    EXPECT_EQ(BPClassifier.Guideline, 2);
    // Three extra items make index 5 selectable, so the drop-down really holds an index past the
    // three guidelines.
    combo->addItems({"x", "y", "z"});
    combo->setCurrentIndex(5);
    // White-coat analysis is switched on in the same set-up call, to show it is still read when
    // the guideline is kept.
    window->Form().cbEnableWhiteCoatAnalysis->setChecked(true);
    window->Summary().SetupClassifier();
    EXPECT_EQ(BPClassifier.Guideline, 2);
    EXPECT_TRUE(BPClassifier.WhiteCoatEnabled);
    // The classifier's awake and asleep starts come from the study file's wake and sleep times.
    EXPECT_EQ(BPClassifier.AwakeStart, StudyFile().GetWakeTime());
    EXPECT_EQ(BPClassifier.AsleepStart, StudyFile().GetSleepTime());
}

TEST_F(SummaryPageTest, GuidelineAndWhiteCoatSwitches) {
    Show(Download("day.qvp", Day()));
    // The summary tab is made current and events are processed before the pictures are read.
    window->Form().PageControl->setCurrentWidget(window->Form().tabSummary);
    QApplication::processEvents();
    QComboBox* combo = window->Form().comboBPInterpGuideline;

    combo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only on a user's pick. The test
    // emits it itself so the handler stores the choice in the settings.
    emit combo->activated(0);
    EXPECT_EQ(ConfigFile().GetBPInterpGuideline(), 0);
    // Guideline 0 leaves the method text empty and both pictures a single colour, that is, with
    // nothing drawn.
    EXPECT_TRUE(window->Form().lblInterpMethod->text().isEmpty());
    EXPECT_TRUE(AllOneColour(window->Form().imageInterpSummary->Picture()));
    EXPECT_TRUE(AllOneColour(window->Form().imageInterpSummarySettings->Picture()));

    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(ConfigFile().GetBPInterpGuideline(), 2);
    EXPECT_EQ(Label(window->Form().lblInterpMethod), library->GetString(476));
    EXPECT_FALSE(AllOneColour(window->Form().imageInterpSummary->Picture()));
    EXPECT_FALSE(AllOneColour(window->Form().imageInterpSummarySettings->Picture()));

    // If QUELVIN_SUMMARY_PAGE_PNG holds a file path, a screenshot of the window is saved there.
    // Without it, nothing is written.
    if (const char* keep = std::getenv("QUELVIN_SUMMARY_PAGE_PNG")) {
        QApplication::processEvents();
        window->grab().toImage().save(QString::fromLocal8Bit(keep));
    }

    QCheckBox* whiteCoat = window->Form().cbEnableWhiteCoatAnalysis;
    // The list is built once, before any click: first the opposite of the current state, then the
    // current one. The two clicks therefore switch away and back, and each must reach both the
    // settings and the graph.
    for (bool on : {!whiteCoat->isChecked(), whiteCoat->isChecked()}) {
        whiteCoat->click();
        EXPECT_EQ(ConfigFile().GetEnableWhiteCoatAnalysis(), on);
        EXPECT_EQ(Graph().WhiteCoat, on);
    }
}

// The side panel is narrow: each guideline's legend and method text are seen whole, nothing cut at the
// right edge.
TEST_F(SummaryPageTest, LegendAndMethodFitTheSidePanel) {
    Show(Download("fit.qvp", Day()));
    window->Form().PageControl->setCurrentWidget(window->Form().tabSummary);
    QApplication::processEvents();
    QComboBox* combo = window->Form().comboBPInterpGuideline;
    QLabel* method = window->Form().lblInterpMethod;
    // Guideline 0 draws nothing, so only guidelines 1 and 2 have a legend to measure.
    for (int guideline : {1, 2}) {
        combo->setCurrentIndex(guideline);
        emit combo->activated(guideline);
        QApplication::processEvents();
        const QImage& legend = window->Form().imageInterpSummarySettings->Picture();
        // A width over 40 keeps the four-column strip checked below a small part of the picture.
        ASSERT_GT(legend.width(), 40) << guideline;
        EXPECT_FALSE(AllOneColour(legend)) << guideline;
        // The bottom-right pixel is taken as the background. Every pixel in the rightmost four
        // columns must match it, or the legend's ink reaches the edge.
        const QRgb background = legend.pixel(legend.width() - 1, legend.height() - 1);
        int inked = 0;
        for (int y = 0; y < legend.height(); ++y)
            for (int x = legend.width() - 4; x < legend.width(); ++x)
                if (legend.pixel(x, y) != background) ++inked;
        EXPECT_EQ(inked, 0) << guideline;

        // The text is laid out in the label's content area, wrapped if the label wraps, and its
        // bounding rect must fit that area in width and height.
        const QRect room = method->contentsRect();
        const int wrap = method->wordWrap() ? Qt::TextWordWrap : 0;
        const QRect needed = method->fontMetrics().boundingRect(room, wrap, method->text());
        EXPECT_LE(needed.width(), room.width()) << guideline;
        EXPECT_LE(needed.height(), room.height()) << guideline;
    }
}

TEST_F(SummaryPageTest, ThresholdLabelsByStandard) {
    // The settings' own limits, 141/91 and 121/81, differ from the preset values checked below, so
    // each label shows which source it came from.
    ConfigFile().SetAwakeSysThresh(141);
    ConfigFile().SetAwakeDiaThresh(91);
    ConfigFile().SetAsleepSysThresh(121);
    ConfigFile().SetAsleepDiaThresh(81);

    // No thresholds of the study's own: the settings' standard names the limits; the graph keeps the
    // profile's.
    const std::string plain = Download("plain.qvp", Day());
    // With standard 1, the labels show 135/85 and 120/75, while the graph still uses the settings'
    // 141 and 81.
    ConfigFile().SetThresholdStandard(1);
    Show(plain);
    EXPECT_EQ(Standard(), library->GetString(504));
    EXPECT_EQ(Awake(), Limit("lblAwake", 135, 85));
    EXPECT_EQ(Asleep(), Limit("lblAsleep", 120, 75));
    EXPECT_EQ(Graph().AwakeSysThreshold(), 141);
    EXPECT_EQ(Graph().AsleepDiaThreshold(), 81);
    ConfigFile().SetThresholdStandard(2);
    // ShowThresholdLabels rereads the settings' standard without showing the study again. Standard
    // 2 changes only the asleep diastolic, to 70.
    window->Summary().ShowThresholdLabels();
    EXPECT_EQ(Standard(), library->GetString(505));
    EXPECT_EQ(Asleep(), Limit("lblAsleep", 120, 70));
    // With standard 7, the labels show string 507 and the settings' own 141/91.
    ConfigFile().SetThresholdStandard(7);
    window->Summary().ShowThresholdLabels();
    EXPECT_EQ(Standard(), library->GetString(507));
    EXPECT_EQ(Awake(), Limit("lblAwake", 141, 91));

    // The study's own thresholds with its standard.
    TheStudyAccess().Close();
    const std::string own = Download("own.qvp", Day());
    SetStudyThresholds(own, {130, 80, 115, 70}, 3);
    // The study's standard 3 takes precedence over the settings' standard 1. The labels show
    // string 506 and the study's 130/80 and 115/70.
    ConfigFile().SetThresholdStandard(1);
    Show(own);
    EXPECT_EQ(Standard(), library->GetString(506));
    EXPECT_EQ(Awake(), Limit("lblAwake", 130, 80));
    EXPECT_EQ(Asleep(), Limit("lblAsleep", 115, 70));
    TheStudyAccess().Close();
    SetStudyThresholds(own, {130, 80, 115, 70}, 7);
    Show(own);
    EXPECT_EQ(Standard(), library->GetString(507));
    EXPECT_EQ(Asleep(), Limit("lblAsleep", 115, 70));
}

// The thresholds page names each thing once: the group is the frame, its heading is the label.
TEST_F(SummaryPageTest, ThresholdsPageShowsEachCaptionOnce) {
    Show(Download("captions.qvp", Day()));
    // Collects group titles, label texts and button texts from the thresholds tab.
    std::vector<QString> captions;
    QWidget* page = window->Form().tabThresholds;
    for (QGroupBox* group : page->findChildren<QGroupBox*>()) captions.push_back(group->title());
    for (QLabel* label : page->findChildren<QLabel*>()) captions.push_back(label->text());
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) captions.push_back(button->text());
    std::vector<QString> shown;
    // Blank captions are dropped and the rest trimmed, so surrounding spaces alone never make two
    // captions differ.
    for (const QString& caption : captions)
        if (!caption.trimmed().isEmpty()) shown.push_back(caption.trimmed());
    // Requiring at least eight captions keeps the check from passing on a near-empty page.
    EXPECT_GE(shown.size(), 8u);
    // After sorting, equal captions sit side by side. adjacent_find reaching the end means no
    // caption appears twice; on failure, every caption is printed.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end())
        << ToCp1252(QStringList(shown.begin(), shown.end()).join(" | "));
    EXPECT_EQ(ToCp1252(window->Form().lblThresholdSettings->text()),
              library->GetLine("lblThresholdSettings", 0));
    if (const char* keep = std::getenv("QUELVIN_THRESHOLDS_PAGE_PNG")) {
        QApplication::processEvents();
        window->grab().save(keep);
    }
}

TEST_F(SummaryPageTest, ThresholdsDialogRefillsTheGraphAndTheLabels) {
    const std::string path = Download("dialog.qvp", Day());
    Show(path);
    std::vector<int> pages;
    // The dialog hook records each page it is asked for and writes 150/95 and 125/85 as the
    // study's own limits. It returns 1, and the window then refills the graph and the labels.
    ThresholdsDialog = [&](int page) {
        pages.push_back(page);
        // What the dialog stores: the study's own limits.
        TQuelvinProPatientData patient = StudyFile().GetPatientData();
        patient.AwakeSysThresh = 150;
        patient.AwakeDiaThresh = 95;
        patient.AsleepSysThresh = 125;
        patient.AsleepDiaThresh = 85;
        StudyFile().SetPatientData(patient);
        StudyFile().WriteFileCRC();
        return 1;
    };
    // The grid row and the time cursor are set before the dialog, so the test can see where the
    // cursor ends up: at reading 6.
    Grid().SetRow(7);
    Graph().SetTimeCursorStart(Graph().XToTime(Graph().ReadingX(1)));
    // Current() makes the statistics fresh, so Stale() afterwards shows that the dialog's result
    // marked them out of date.
    window->StatisticsPage().Current();
    window->Form().btSetThresholdLimits->click();
    window->Form().btSetThresholdTimes->click();
    // The limits button asks for page 1 and the times button for page 0.
    EXPECT_EQ(pages, (std::vector<int>{1, 0}));
    EXPECT_TRUE(window->StatisticsPage().Stale());
    EXPECT_EQ(Graph().AwakeSysThreshold(), 150);
    EXPECT_EQ(Awake(), Limit("lblAwake", 150, 95));
    EXPECT_EQ(Graph().TimeCursorStart(), Graph().XToTime(Graph().ReadingX(6)));

    // Cancel changes nothing.
    ThresholdsDialog = [](int) { return 2; };
    // When the hook returns 2, statistics refreshed just before must stay fresh.
    window->StatisticsPage().Current();
    window->Form().btSetThresholdLimits->click();
    EXPECT_FALSE(window->StatisticsPage().Stale());
}

TEST_F(SummaryPageTest, ChildrensCalculatorStoresItsLimitsInOneCommit) {
    const std::string path = Download("child.qvp", Day());
    Show(path);
    // The calculator hook fills in 118/75 awake and 104/63 asleep and returns 1.
    ThresholdCalculator = [](ThresholdLimits& limits) {
        limits = {118, 75, 104, 63};
        return 1;
    };
    window->StatisticsPage().Current();
    // The counters are reset just before the click, so Commits() counts only what the button
    // writes.
    IniDocument::ResetProcessCounters();
    window->Form().btPedThresholds->click();
    EXPECT_EQ(Commits(), 1u);
    EXPECT_TRUE(CrcValid(path));
    // A fresh file object reads the stored values back from disk.
    TQuelvinProFile check;
    check.Open(path);
    const TQuelvinProPatientData patient = check.GetPatientData();
    EXPECT_EQ((ThresholdLimits{patient.AwakeSysThresh, patient.AwakeDiaThresh, patient.AsleepSysThresh,
                               patient.AsleepDiaThresh}),
              (ThresholdLimits{118, 75, 104, 63}));
    // The calculator's limits are stored with standard 3, which the label shows as string 506.
    EXPECT_EQ(check.GetThresholdStandard(), 3);
    EXPECT_TRUE(window->StatisticsPage().Stale());
    EXPECT_EQ(Standard(), library->GetString(506));
    EXPECT_EQ(Awake(), Limit("lblAwake", 118, 75));
    EXPECT_EQ(Graph().AsleepSysThreshold(), 104);
}

// Every path that shows a study (open command, command file, download, command line) or closes one passes
// ShowStudy or CloseStudy: the buttons that write the study follow its lease there, threshold labels or not.
TEST_F(SummaryPageTest, WritingButtonsFollowTheLeaseOnEveryShowAndClose) {
    const std::string path = Download("lease.qvp", Day());
    window->Calipers().StartEmpty();
    QWidget* const buttons[] = {window->Form().btSetThresholdLimits, window->Form().btSetThresholdTimes,
                                window->Form().btPedThresholds,      window->Form().btEdit_PatientInfo,
                                window->Form().btEdit_PhysicianInfo, window->Form().btNewCalipers};
    // Records each button's enabled state in list order, for comparison with all true or all
    // false.
    const auto enabled = [&] {
        std::vector<bool> states;
        for (QWidget* button : buttons) states.push_back(button->isEnabled());
        return states;
    };
    const std::vector<bool> all(std::size(buttons), true);
    const std::vector<bool> none(std::size(buttons), false);

    // Opens the same path read-only or for edit, then shows it. An ASSERT inside this lambda
    // returns only from the lambda, so the test goes on after a failed open.
    const auto show = [&](bool readOnly) {
        if (readOnly)
            TheStudyAccess().OpenReadOnly(path, 1);
        else
            ASSERT_EQ(TheStudyAccess().OpenForEdit(path, 1), StudyAccess::OpenResult::Opened);
        window->ShowStudy(StudyFile());
    };
    show(false);
    EXPECT_EQ(enabled(), all);
    // Closing disables every writing button, even after an editable showing.
    window->CloseStudy();
    EXPECT_EQ(enabled(), none);
    show(true);
    EXPECT_EQ(enabled(), none);
    // Reopening for edit after a read-only showing enables all the buttons again.
    show(false);
    EXPECT_EQ(enabled(), all);
    show(true);  // the lease given up for a read-only showing of the same file
    EXPECT_EQ(enabled(), none);
}

}  // namespace
