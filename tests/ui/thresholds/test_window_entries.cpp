// The thresholds dialog and the children's calculator (through the summary view's services), the profile
// chooser and the monitor-configuration view as the main window's commands call them, on the real main window
// with the shipped language library.
#include "MainWindowFixture.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphView.h"
#include "ui/dialogs/DlgAmuConfig.h"
#include "ui/dialogs/DlgThreshCalculator.h"
#include "ui/main/MainWindowSummaryHost.h"
#include "ui/profiles/DlgSelectConfig.h"
#include "ui/thresholds/DlgThresholds.h"
#include "ui_DlgAmuConfig.h"
#include "ui_DlgThreshCalculator.h"
#include "ui_DlgThresholds.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

using mainwintest::MainWindowTest;
using namespace quelvin;

// Does `inside` with the dialog of type T that the command opens, once it is up.
template <typename T>
void WhenOpen(std::function<void(T&)> inside) {
    // The zero-delay timer fires from the event loop that the command's modal dialog runs, so by
    // then the dialog is the active modal widget. Calling WhenOpen before the command is therefore
    // required, because the command does not return until the dialog closes.
    QTimer::singleShot(0, [inside = std::move(inside)] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // A failed ASSERT here returns only from this lambda, so `inside` is skipped but the test
        // is still marked failed.
        ASSERT_NE(dialog, nullptr);
        inside(*dialog);
    });
}

// A missing button fails with its object name streamed into the message instead of dereferencing
// null.
void Press(QWidget& dialog, const char* button) {
    auto* b = dialog.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

class WindowEntriesTest : public MainWindowTest {
protected:
    WindowEntriesTest() {
        // Sends the SelectConfiguration service to the program's own implementation, so the
        // preferences command opens the real TdlgSelectConfig that the colour test waits for.
        Services.On.SelectConfiguration = [](TfrmMain& shown) {
            return ProgramWindowServices().SelectConfiguration(shown);
        };
        // Hands the summary view the main window's services, so its threshold and calculator
        // commands open the dialogs these tests drive.
        window->Summary().UseServices(MainWindowSummaryHost(*window));
    }
    // True when the fixture's recorded Calls contain this exact string.
    bool Called(const std::string& call) const {
        return std::find(Calls.begin(), Calls.end(), call) != Calls.end();
    }
};

TEST_F(WindowEntriesTest, TheThresholdButtonsOpenTheDialogOnTheirPageAndOkStores) {
    OpenStudy("study.qvp");
    WhenOpen<TdlgThresholds>([](TdlgThresholds& dialog) {
        // The study opened above has no record, so the awake tab is expected to be disabled while
        // the dialog opens on page index 1.
        EXPECT_EQ(dialog.Form().PageControl->currentIndex(), 1);
        EXPECT_FALSE(dialog.Form().tbAwake->isEnabled()) << "a test without a record";
        Press(dialog, "btJNC7AHA_GlobalThresholds");
        Press(dialog, "btOkay");
    });
    // Returns only after btOkay closes the dialog, so the stored standard 1 and the asleep
    // diastolic limit 75 read below are what the global-thresholds button put in.
    window->Summary().SetThresholdLimits(1);
    EXPECT_EQ(ConfigFile().GetThresholdStandard(), 1);
    EXPECT_EQ(ConfigFile().GetAsleepDiaThresh(), 75);
}

TEST_F(WindowEntriesTest, TheChildrensCalculatorStoresTheLimitsItShowsOnApply) {
    // The calculator's remembered entries live in this test's folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(Path("")));
    // `shown` is captured by reference and filled inside the dialog, after edCM is set to 150 and
    // before Apply.
    OpenStudy("study.qvp");
    ThreshLimits shown;
    WhenOpen<TfrmThreshCalculator>([&shown](TfrmThreshCalculator& dialog) {
        dialog.Form().edCM->setValue(150);
        shown = dialog.GetLimits();
        dialog.Form().btApply->click();
    });
    window->Summary().PedThresholds();
    // A default ThreshLimits here means the lambda never ran.
    ASSERT_NE(shown, ThreshLimits{});
    const TQuelvinProPatientData patient = StudyFile().GetPatientData();
    // Apply must write the four displayed limits into the study's patient data in this order, and
    // record standard 3.
    EXPECT_EQ((ThreshLimits{patient.AwakeSysThresh, patient.AwakeDiaThresh, patient.AsleepSysThresh,
                            patient.AsleepDiaThresh}),
              shown);
    EXPECT_EQ(StudyFile().GetThresholdStandard(), 3);
}

TEST_F(WindowEntriesTest, ThePreferencesOpenTheChooserWhoseOkColoursTheReadingsGraph) {
    // Changes the third colour in the profile and then reads the colours back, so `colors` holds
    // them as the profile stores them.
    TGraphColors colors;
    ConfigFile().GetGraphColors(colors);
    colors[2] = 0x00AA33;
    ConfigFile().SetGraphColors(colors);
    ConfigFile().GetGraphColors(colors);  // as the profile holds them
    // The graph must differ beforehand, so the equality at the end proves that the chooser's OK
    // recoloured it.
    ASSERT_NE(window->GraphBP()->Graph->Graph().Colors, colors);
    WhenOpen<TdlgSelectConfig>([](TdlgSelectConfig& dialog) {
        Press(dialog, "btEditConfig");
        Press(dialog, "btOkay");
    });
    window->RunCommand("miConfigPreferences");
    // btEditConfig must have asked the fixture's services for the setup dialog on its hardware
    // tab.
    EXPECT_TRUE(Called("ShowSetupDialog tabHardwareSettings"));
    EXPECT_EQ(window->GraphBP()->Graph->Graph().Colors, colors);
}

TEST_F(WindowEntriesTest, TheViewShowsTextSixtyThreeWithoutAStudy) {
    WhenOpen<TDlgAmuConfig>([](TDlgAmuConfig& view) {
        // Without a study the view shows resource text 63; after OpenStudy the same command shows
        // the not-enabled message.
        EXPECT_EQ(view.Text().toStdString(), GetResourceString(63));
        Press(view, "btDone");
    });
    window->RunCommand("miViewMonitorConfig");
    OpenStudy("study.qvp");
    WhenOpen<TDlgAmuConfig>([](TDlgAmuConfig& view) {
        EXPECT_EQ(view.Text(), "Quelvin Pro File not enabled.");
        view.reject();  // Escape
    });
    window->RunCommand("miViewMonitorConfig");
    // Both calls must return the same object whatever parent is passed, so the view is created
    // once and kept.
    EXPECT_EQ(&DlgAmuConfig(window.get()), &DlgAmuConfig(nullptr)) << "one view, kept";
}

}  // namespace
