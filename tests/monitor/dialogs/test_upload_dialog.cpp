// The program-study dialog on the offscreen platform with the shipped language library, the simulated
// monitor behind the link library's seams and the message-box seam: its form and lists, its size, the
// clock panel's date-and-time tool, and how it closes after a run, a failed run, Cancel during a run and a
// command-file run.

#include "tests/monitor/dialogs/DialogBench.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "monitor/dialogs/ClockGraph.h"
#include "monitor/dialogs/DlgUploadM2.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "monitor/merlo2/M2ListItems.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/Panel.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"

#include "support/QtApp.h"
#include "support/Scoped.h"
#include "support/TempDir.h"
#include "support/WholeLabels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace {

using quelvin::TdlgUpload_M2;

// Every dialog here is built over the bench's "Clinic" config and facade.
class UploadDialog : public monitortest::DialogBench {
protected:
    UploadDialog() : DialogBench("Clinic") {}
    void SetUp() override {
        DialogBench::SetUp();
        // Set before any dialog exists so LoadSettings has a patient name to show.
        Settings.SetM2UplPatientName("DOE JANE");
        // Boxes are answered with 6 without being shown, and their CP1252 text is kept for the
        // tests to compare.
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            boxes.push_back(quelvin::ToCp1252(request.Text));
            return 6;
        });
    }
    void TearDown() override {
        // The dialog is destroyed before the bench because it was built over the bench's facade
        // and services.
        dialog.reset();
        DialogBench::TearDown();
    }

    // Replaces any earlier dialog, which deletes it.
    TdlgUpload_M2& Make() {
        dialog = std::make_unique<TdlgUpload_M2>(Services(), facade);
        return *dialog;
    }
    template <typename T>
    T* Find(const char* name) const {
        return dialog->findChild<T*>(name);
    }
    // Builds a press and release at the widget's centre and delivers them synchronously with
    // sendEvent. A panel has no click() of its own, so this reaches its raw mouse handlers.
    void Click(QWidget* widget) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
    // Clicks OK once the dialog is up, as the operator would.
    void ClickOkWhenShown() {
        // The dialog is the timer's context, so the click is dropped if the dialog is gone before
        // the modal loop starts.
        QTimer::singleShot(0, dialog.get(), [this] { Find<QPushButton>("btOkay")->click(); });
    }
    // Runs `action` once from the pump, when the fifth upload step has come.
    void AtStepFive(std::function<void()> action) {
        // `done` is kept inside the mutable lambda, so the action runs only once even though the
        // pump calls `duringRun` repeatedly. OK's enabled state is recorded just before the action
        // runs.
        duringRun = [this, action = std::move(action), done = false]() mutable {
            if (done || Find<QProgressBar>("ProgressBar")->value() < 5) return;
            done = true;
            okayEnabledDuringRun = Find<QPushButton>("btOkay")->isEnabled();
            action();
        };
    }

    std::unique_ptr<TdlgUpload_M2> dialog;
    std::vector<std::string> boxes;
    // Starts true, so a run that never reaches step five fails the check that OK was disabled.
    bool okayEnabledDuringRun = true;
};

TEST_F(UploadDialog, TheFormHasItsComponentsListsAndCaptions) {
    Make();
    EXPECT_EQ(dialog->objectName(), "dlgUpload_M2");
    for (const char* name : {"ProgressBar",
                             "Panel3",
                             "btOkay",
                             "btCancel",
                             "btHelp",
                             "btAbort",
                             "pnlClockGraph",
                             "gbConfigSchedule",
                             "comboAwakeTime",
                             "comboAsleepTime",
                             "comboSpecialStartTime",
                             "comboSpecialEndTime",
                             "comboAwakeInterval",
                             "comboAsleepInterval",
                             "comboSpecialInterval",
                             "lbScheduleHour",
                             "lbScheduleInterval",
                             "lbDisabledEnabled",
                             "gbConfigMaxPrs",
                             "comboMaxPressure",
                             "comboKeypadEnabled",
                             "comboDisplayEnabled",
                             "comboTimeDither",
                             "gbConfigPatientInfo",
                             "edConfigPatientName",
                             "edConfigPatientID",
                             "gbConfigScheduler",
                             "cbSchedulerEnabled",
                             "gbConfigClock",
                             "pnlPCTime",
                             "pnlM2Time",
                             "edHourAdjust",
                             "memoLog",
                             "SecTimer",
                             "ActionTimer"})
        EXPECT_NE(dialog->findChild<QObject*>(name), nullptr) << name;
    for (const char* name : {"pnlPCTime", "pnlM2Time", "memoLog", "ProgressBar"})
        EXPECT_TRUE(dialog->findChild<QObject*>(name)->property("setByCode").toBool()) << name;
    EXPECT_EQ(Find<QLineEdit>("edConfigPatientName")->maxLength(), 32);
    // Twelve characters, against sixteen on the first-generation form.
    EXPECT_EQ(Find<QLineEdit>("edConfigPatientID")->maxLength(), 12);
    EXPECT_EQ(Find<QSpinBox>("edHourAdjust")->minimum(), -23);
    EXPECT_EQ(Find<QSpinBox>("edHourAdjust")->maximum(), 23);
    EXPECT_EQ(Find<QProgressBar>("ProgressBar")->maximum(), 27);
    // A 1 ms interval lets the action timer drive a run almost at once from the event loop.
    EXPECT_EQ(dialog->ActionTimer()->interval(), 1);

    // Every component whose resource list the library has shows its caption or items.
    EXPECT_EQ(quelvin::ToCp1252(dialog->windowTitle()), library->GetCaption("dlgUpload"));
    // A component is checked only when the library has lines under its resource name and its
    // content is not set by code. Buttons are tested before labels, so each component falls into
    // the first matching case.
    for (QObject* component : quelvin::OwnedComponents(dialog.get())) {
        const std::string name = quelvin::ResourceNameOf(component->objectName().toStdString());
        if (library->GetLines(name).empty() || component->property("setByCode").toBool()) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(component)) {
            EXPECT_FALSE(button->text().isEmpty()) << name;
        } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
            EXPECT_FALSE(group->title().isEmpty()) << name;
        } else if (auto* combo = qobject_cast<QComboBox*>(component)) {
            EXPECT_GT(combo->count(), 0) << name;
        } else if (auto* list = qobject_cast<QListWidget*>(component)) {
            EXPECT_GT(list->count(), 0) << name;
        } else if (auto* label = qobject_cast<QLabel*>(component)) {
            EXPECT_FALSE(label->text().isEmpty()) << name;
        }
    }
    // The lists take their items from the hidden list boxes.
    EXPECT_EQ(Find<QComboBox>("comboSpecialEndTime")->count(), quelvin::TimeItemCount);
    // The awake list has a leading item on this form, so item 15 is 1 + 7 * 2, that is 07:00. On
    // the first-generation form the same index gives 07:30.
    EXPECT_EQ(Find<QComboBox>("comboAwakeTime")->itemText(15), "07:00");
    EXPECT_EQ(Find<QComboBox>("comboSpecialInterval")->count(), quelvin::IntervalItemCount);
    EXPECT_EQ(Find<QComboBox>("comboDisplayEnabled")->count(), 2);

    // The dial fills its panel, with its titles.
    quelvin::TClockGraph* dial = dialog->ClockGraph();
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->parentWidget(), Find<QWidget>("pnlClockGraph"));
    EXPECT_EQ(dial->TitleTop(), "00:00");
    EXPECT_EQ(dial->TitleRight(), "06:00");
    EXPECT_EQ(dial->TitleBottom(), "12:00");
    EXPECT_EQ(dial->TitleLeft(), "18:00");
    EXPECT_EQ(dial->Margin(), 5);
}

// Shown with the shipped library's captions, every label is wide enough for its text and clear of its edit
// ("Patient ID:" once lost its colon under the ID's edit).
TEST_F(UploadDialog, EveryLabelShowsItsWholeCaption) {
    Make();
    dialog->LoadSettings();
    dialog->show();
    QApplication::processEvents();
    for (const std::string& cut : testsupport::CutLabels(*dialog)) ADD_FAILURE() << cut;
}

TEST_F(UploadDialog, TheListShowsAndTheHeightGrowsOnlyWithExtraInfo) {
    int heights[2] = {0, 0};
    for (const bool extraInfo : {false, true}) {
        SCOPED_TRACE(extraInfo);
        Settings.SetExtraInfoEnabled(extraInfo);
        Make();
        dialog->LoadSettings();
        dialog->show();
        // isVisible is meaningful here only because the dialog has been shown.
        EXPECT_EQ(Find<QPlainTextEdit>("memoLog")->isVisible(), extraInfo);
        heights[extraInfo ? 1 : 0] = dialog->height();
        // Hidden before Make replaces the dialog on the next pass.
        dialog->hide();
    }
    // The extra 120 pixels are exactly the room the log list takes.
    EXPECT_EQ(heights[1] - heights[0], 120);
}

TEST_F(UploadDialog, TheSettingsFillTheListsAndTheDial) {
    Settings.SetM2UplAwakeTime(quelvin::EncodeTime(7, 0, 0, 0));
    Settings.SetM2UplAsleepTime(quelvin::EncodeTime(22, 30, 0, 0));
    Settings.SetM2UplSpecialStart(quelvin::EncodeTime(12, 0, 0, 0));
    // Equal start and end times load as no special period at all.
    Settings.SetM2UplSpecialEnd(quelvin::EncodeTime(12, 0, 0, 0));
    Settings.SetM2UplSpecialInterval(10);
    Settings.SetM2UplMaxPressure(240);
    Make();
    dialog->LoadSettings();
    EXPECT_EQ(Find<QComboBox>("comboAwakeTime")->currentText(), "07:00");
    EXPECT_EQ(Find<QComboBox>("comboAsleepTime")->currentText(), "22:30");
    EXPECT_EQ(Find<QComboBox>("comboSpecialStartTime")->currentIndex(), 0) << "start equal to end: none";
    EXPECT_EQ(Find<QComboBox>("comboSpecialEndTime")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("comboMaxPressure")->currentText(), "240");
    EXPECT_EQ(Find<QLineEdit>("edConfigPatientName")->text(), "DOE JANE");
    EXPECT_EQ(dialog->ClockGraph()->Count(), 2);
    EXPECT_EQ(dialog->ClockGraph()->RangeStart(1), quelvin::EncodeTime(22, 30, 0, 0));

    // A special period shows as a third sector; "none" as its start clears its end and interval.
    Find<QComboBox>("comboSpecialEndTime")
        ->setCurrentIndex(quelvin::TimeToItem(quelvin::EncodeTime(14, 0, 0, 0)));
    // The end and interval are set first; the sector count is read after the start changes.
    Find<QComboBox>("comboSpecialInterval")->setCurrentIndex(2);
    Find<QComboBox>("comboSpecialStartTime")
        ->setCurrentIndex(quelvin::TimeToItem(quelvin::EncodeTime(13, 0, 0, 0)));
    EXPECT_EQ(dialog->ClockGraph()->Count(), 3);
    EXPECT_EQ(dialog->ClockGraph()->RangeColor(2), 16711680);
    // Item 0 is the "none" entry; choosing it resets the end and interval combos.
    Find<QComboBox>("comboSpecialStartTime")->setCurrentIndex(0);
    EXPECT_EQ(Find<QComboBox>("comboSpecialEndTime")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("comboSpecialInterval")->currentIndex(), 0);
}

TEST_F(UploadDialog, TheClockPanelsFollowTheHourOffset) {
    bench.Now = quelvin::EncodeDate(2026, 3, 15) + quelvin::EncodeTime(3, 0, 0, 0);
    Make();
    dialog->LoadSettings();
    auto* pc = Find<quelvin::TPanel>("pnlPCTime");
    auto* m2 = Find<quelvin::TPanel>("pnlM2Time");
    EXPECT_EQ(pc->caption(), "Sun  15-Mar-2026 03:00");
    // 03:00 minus 5 hours is 22:00, and both the weekday and the date move back by one day.
    Find<QSpinBox>("edHourAdjust")->setValue(-5);
    EXPECT_EQ(m2->caption(), "Sat  14-Mar-2026 22:00");
    // The double click goes to the spin box's inner line edit, because that edit, not the spin
    // box, receives mouse events.
    auto* edit = Find<QSpinBox>("edHourAdjust")->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    const QPointF at(2, 2);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, edit->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &twice);
    EXPECT_EQ(Find<QSpinBox>("edHourAdjust")->value(), 0) << "a double click puts the offset back to 0";
    EXPECT_EQ(m2->caption(), "Sun  15-Mar-2026 03:00");
}

TEST_F(UploadDialog, TheClockPanelOpensTheDesktopsDateAndTimeSettings) {
    testsupport::TempDir bin;
    const std::string marker = bin.file("ran.txt");
    const std::string script =
        bin.write("gnome-control-center", "#!/bin/sh\necho \"$@\" > '" + marker + "'\n");
    // owner_all includes the execute bit, so the script can be run.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    {
        // PATH points at the temp dir only while the dialog is built. The click still reaches the
        // script after PATH is restored, so the tool's location is fixed at construction.
        testsupport::EnvVar path("PATH", bin.path().string());
        Make();
    }
    auto* panel = Find<quelvin::TPanel>("pnlPCTime");
    EXPECT_EQ(panel->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(panel->toolTip().isEmpty());
    Click(panel);
    // The tool runs as a separate process, so the test polls for up to a minute instead of
    // expecting the file at once.
    QElapsedTimer waited;
    waited.start();
    // The script creates the file, then writes its line: wait for the line, not for the file.
    while (waited.elapsed() < 60000 &&
           !(std::filesystem::exists(marker) && testsupport::readBytes(marker) == "datetime\n"))
        QThread::msleep(10);
    // The tool is launched with the single argument "datetime".
    EXPECT_EQ(testsupport::readBytes(marker), "datetime\n");
}

TEST_F(UploadDialog, WithoutADateAndTimeToolTheClockPanelIsPlain) {
    {
        // An empty PATH finds no tool, so the panel is built without the hand cursor and without a
        // tooltip.
        testsupport::EnvVar path("PATH", std::string());
        Make();
    }
    auto* panel = Find<quelvin::TPanel>("pnlPCTime");
    EXPECT_NE(panel->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(panel->toolTip().isEmpty());
    Click(panel);  // does nothing
}

TEST_F(UploadDialog, AGoodRunClosesWithOneAndOkayStaysDisabledMeanwhile) {
    Make();
    ClickOkWhenShown();
    // A no-op action, used only to record OK's enabled state at step five.
    AtStepFive([] {});
    EXPECT_EQ(dialog->Execute(), 1);
    EXPECT_FALSE(okayEnabledDuringRun);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Device.State().Pages[0][0], 'D');
}

// The three blocks share the fixture. Each builds a new dialog and queues its own OK click.
TEST_F(UploadDialog, CancelDuringARunKeepsTheDialogUpAndTheLastResultWins) {
    {
        SCOPED_TRACE("a good run: 1 after Cancel");
        Make();
        ClickOkWhenShown();
        bool visibleAfterCancel = false;
        AtStepFive([&] {
            Find<QPushButton>("btCancel")->click();
            // Lets a close, if Cancel had asked for one, take effect before visibility is read.
            QCoreApplication::processEvents();
            visibleAfterCancel = dialog->isVisible();
        });
        // Although Cancel was pressed during the run, the good run's result 1 is what Execute
        // returns.
        EXPECT_EQ(dialog->Execute(), 1);
        EXPECT_TRUE(visibleAfterCancel);
    }
    {
        SCOPED_TRACE("a failed run: 2 after Cancel, once the warning was shown");
        Device.Faults().Add(m2sim::ParseFaultRule("cmd 3B03 : corrupt"));
        Make();
        ClickOkWhenShown();
        AtStepFive([&] {
            // The run is not yet over, so the dialog stays up.
            dialog->close(); /* ignored during the run */
        });
        // Wraps the step-five hook set just above: the inner hook still runs first, then Cancel is
        // clicked once when step six is reached.
        duringRun = [this, inner = duringRun, cancelled = false]() mutable {
            inner();
            if (!cancelled && Find<QProgressBar>("ProgressBar")->value() >= 6) {
                cancelled = true;
                Find<QPushButton>("btCancel")->click();
            }
        };
        // The failed run ends with 2, and that result stands after the warning.
        EXPECT_EQ(dialog->Execute(), 2);
        EXPECT_EQ(boxes, std::vector<std::string>{quelvin::GetResourceString(215)});
    }
    {
        SCOPED_TRACE("Escape during a failed run: 2 once the run is over");
        boxes.clear();
        Device.Faults().Add(m2sim::ParseFaultRule("cmd 3B03 : corrupt"));
        Make();
        ClickOkWhenShown();
        bool visibleAfterEscape = false;
        AtStepFive([&] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the Escape press synchronously, so visibility can be read right
            // after it.
            QCoreApplication::sendEvent(dialog.get(), &escape);
            visibleAfterEscape = dialog->isVisible();
        });
        EXPECT_EQ(dialog->Execute(), 2);
        EXPECT_TRUE(visibleAfterEscape);
        EXPECT_EQ(boxes, std::vector<std::string>{quelvin::GetResourceString(215)});
    }
}

TEST_F(UploadDialog, AFailedRunLeavesTheDialogOpenForAnotherTry) {
    // Only the first try fails, so the second click can succeed.
    Device.Faults().Add(m2sim::ParseFaultRule("cmd 3B03 : corrupt"));  // the first programming only
    Make();
    bool openAfterRun = false;
    QTimer::singleShot(0, dialog.get(), [this, &openAfterRun] {
        QPushButton* ok = Find<QPushButton>("btOkay");
        ok->click();  // runs the whole first try
        // Both the dialog's visibility and OK's state are read between the two tries.
        openAfterRun = dialog->isVisible() && ok->isEnabled();
        ok->click();  // the second try succeeds
    });
    EXPECT_EQ(dialog->Execute(), 1);
    EXPECT_TRUE(openAfterRun);
    EXPECT_EQ(boxes, std::vector<std::string>{quelvin::GetResourceString(215)});
}

TEST_F(UploadDialog, ACommandFileWithAutomaticDialogRunsByItselfAndClosesWithOne) {
    // "Automatic Dialog=1" makes the dialog start programming by itself, and the [Data] values
    // replace the settings.
    bench.UseCommandFile("Automatic Dialog=1\r\n[Data]\r\nPatient Name=SMITH JOHN\r\nAsleep Time=00:00\r\n");
    Make();
    EXPECT_EQ(dialog->Execute(), 1);
    EXPECT_NE(bench.ResultText().find("Result Text=M2 upload ok"), std::string::npos) << bench.ResultText();
    EXPECT_EQ(Settings.GetM2UplPatientName(), "SMITH JOHN");
    // Midnight is encoded as 0.0.
    EXPECT_EQ(Settings.GetM2UplAsleepTime(), 0.0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UploadDialog, UploadM2SetsTheHelpTopicAndGivesTheDialogsResult) {
    std::vector<std::string> opened;
    // The callback records each opened topic instead of opening a help viewer.
    quelvin::THelpSystem help("Quelvin Pro 3.chm", [&opened](const std::string&, const std::string& topic) {
        opened.push_back(topic);
    });
    // Set as the global help system for this test and cleared after UploadM2 returns.
    quelvin::HelpSystem = &help;
    QTimer::singleShot(0, [] {
        // UploadM2 builds its dialog internally; the active modal widget is the only way to reach
        // it.
        QWidget* shown = QApplication::activeModalWidget();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->objectName(), "dlgUpload_M2");
        shown->findChild<QPushButton*>("btHelp")->click();
        shown->findChild<QPushButton*>("btCancel")->click();
    });
    // Cancel closes the dialog with 2, and UploadM2 returns that result.
    EXPECT_EQ(quelvin::UploadM2(), 2);
    quelvin::HelpSystem = nullptr;
    EXPECT_EQ(opened,
              std::vector<std::string>{"Topics\\3._Creating_a_patient_study\\Programing_monitor.htm"});
}

}  // namespace
