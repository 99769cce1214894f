// The first-generation download and program-study dialogs on the offscreen platform with the shipped
// language library: both forms load with their components, the awake and asleep combos lack the lists'
// first item, the dial shows the chosen periods, and "Extra Info Enabled" keeps the download dialog open
// after a good download (the simulated monitor behind the link, in virtual time).

#include "tests/monitor/M1LinkFixture.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "monitor/dialogs/ClockGraph.h"
#include "monitor/dialogs/DlgDownloadM1.h"
#include "monitor/dialogs/DlgUploadM1.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/Panel.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"

#include "support/QtApp.h"
#include "support/WholeLabels.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

using monitortest::TransferBench;
using quelvin::EncodeTime;
using quelvin::TdlgDownloadM1;
using quelvin::TdlgUpload_M1;

// QtAppFirst is the first base class, so it is constructed before M1LinkFixture and destroyed
// after it. The fixture owns the dialogs under test, the loaded language library and the text of
// every message box a test raised.
class M1Dialogs : public testsupport::QtAppFirst, public monitortest::M1LinkFixture {
protected:
    // The link fixture comes up first. Then the "Clinic" config is selected and pointed at the
    // fixture's monitor port, and the library is loaded, so every dialog a test builds later reads
    // these settings and captions.
    void SetUp() override {
        M1LinkFixture::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs against the wrong
        // config.
        ASSERT_TRUE(Settings.SelectConfig("Clinic"));
        Settings.SetSerialPort(kMonitorPort);
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        // Each message box is answered with 1 without being shown. Its text, converted to CP1252,
        // is appended to `boxes` so tests can count the warnings and compare their wording.
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            boxes.push_back(quelvin::ToCp1252(request.Text));
            return 1;
        });
    }
    // The responder is cleared first so no later box reaches `boxes`. The dialogs go before the
    // library that supplied their texts, and the link fixture goes last because the dialogs were
    // built over its Link.
    void TearDown() override {
        quelvin::SetMessageResponder({});
        download.reset();
        upload.reset();
        library.reset();
        M1LinkFixture::TearDown();
    }
    // Starts from the bench's services and overwrites two of them: texts come from the loaded
    // resource library, and boxes from the program-transfer set.
    quelvin::TransferServices Services() {
        quelvin::TransferServices services = bench.Services();
        services.Text = [](int number) { return quelvin::GetResourceString(number); };
        services.Boxes = quelvin::ProgramTransferBoxes();
        return services;
    }
    // Replaces any earlier upload dialog, which deletes it. The returned reference stays valid
    // until the next call or teardown.
    TdlgUpload_M1& MakeUpload() {
        upload = std::make_unique<TdlgUpload_M1>(Services(), Link);
        return *upload;
    }
    // Gives null when no child has that object name. Callers that dereference the result depend on
    // the form providing the component.
    template <typename T>
    static T* Find(QWidget* dialog, const char* name) {
        return dialog->findChild<T*>(name);
    }

    // Built on the fixture's Settings, so a test's settings changes and `bench.Now` reach the
    // services handed to the dialogs.
    TransferBench bench{Settings};
    std::unique_ptr<quelvin::TResourceDLL> library;
    std::unique_ptr<TdlgDownloadM1> download;
    std::unique_ptr<TdlgUpload_M1> upload;
    std::vector<std::string> boxes;
};

TEST_F(M1Dialogs, BothFormsLoadWithTheirComponents) {
    download = std::make_unique<TdlgDownloadM1>(Services(), Link);
    EXPECT_EQ(download->objectName(), "dlgDownloadM1");
    for (const char* name : {"ProgressBar", "pnlButtons", "btAbort", "btCancel", "memoLog", "Timer"})
        EXPECT_NE(download->findChild<QObject*>(name), nullptr) << name;
    // Checked right after construction, before any download has run.
    EXPECT_EQ(Find<QProgressBar>(download.get(), "ProgressBar")->maximum(), 247);
    // isVisibleTo is measured against the dialog, so it holds although the dialog is never shown.
    // Together with the missing close hint, this leaves no Cancel or title-bar close on the
    // download form.
    EXPECT_FALSE(Find<QPushButton>(download.get(), "btCancel")->isVisibleTo(download.get()));
    EXPECT_FALSE(download->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    MakeUpload();
    EXPECT_EQ(upload->objectName(), "dlgUpload_M1");
    for (const char* name : {"Panel3",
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
                             "comboM1MaxPressure",
                             "comboDuration",
                             "comboDisplayEnabled",
                             "gbConfigPatientInfo",
                             "edConfigPatientName",
                             "edConfigPatientID",
                             "gbConfigClock",
                             "pnlPCTime",
                             "pnlM1Time",
                             "lblPCTime",
                             "lblM1Time",
                             "edHourAdjust",
                             "SecTimer",
                             "ProgressBar",
                             "memoLog"})
        EXPECT_NE(upload->findChild<QObject*>(name), nullptr) << name;
    // These components carry setByCode because the code fills their content; the caption check in
    // the upload dialog tests skips such components.
    for (const char* name : {"pnlPCTime", "pnlM1Time", "memoLog", "ProgressBar"})
        EXPECT_TRUE(upload->findChild<QObject*>(name)->property("setByCode").toBool()) << name;
    EXPECT_EQ(Find<QLineEdit>(upload.get(), "edConfigPatientName")->maxLength(), 32);
    EXPECT_EQ(Find<QLineEdit>(upload.get(), "edConfigPatientID")->maxLength(), 16);
    // Hidden on this form, yet setting its value still moves the monitor clock panel, as
    // TheClockPanelsShowText226 shows.
    EXPECT_FALSE(Find<QSpinBox>(upload.get(), "edHourAdjust")->isVisibleTo(upload.get()));
    EXPECT_EQ(Find<QProgressBar>(upload.get(), "ProgressBar")->maximum(), 247);
    // Both sides are compared as CP1252 bytes because the library returns encoded strings while
    // the title is a QString.
    EXPECT_EQ(quelvin::ToCp1252(upload->windowTitle()), library->GetCaption("dlgUpload"));
    EXPECT_EQ(upload->SecTimer()->interval(), 1000);
    EXPECT_EQ(Find<QComboBox>(upload.get(), "comboM1MaxPressure")->count(), 8);
}

// Shown with the shipped library's captions, every label of the programming form is wide enough for its text
// and clear of its edit.
TEST_F(M1Dialogs, EveryLabelOfTheProgrammingFormShowsItsWholeCaption) {
    // Each string CutLabels returns names a label whose text is clipped or overlaps its edit, and
    // each becomes its own failure.
    MakeUpload();
    upload->show();
    // Lets the shown form lay itself out before the labels are measured.
    QCoreApplication::processEvents();
    for (const std::string& cut : testsupport::CutLabels(*upload)) ADD_FAILURE() << cut;
}

TEST_F(M1Dialogs, AwakeAndAsleepCombosLackTheFirstItem) {
    MakeUpload();
    for (const char* name : {"comboAwakeTime", "comboAsleepTime"}) {
        auto* combo = Find<QComboBox>(upload.get(), name);
        // 48 half-hour slots run from 00:00 to 23:30 with no leading entry, so index 0 is already
        // a time.
        ASSERT_EQ(combo->count(), 48) << name;
        EXPECT_EQ(combo->itemText(0), "00:00") << name;
        EXPECT_EQ(combo->itemText(15), "07:30") << name;  // index i: i div 2 hours, +30 min when odd
    }
    for (const char* name : {"comboSpecialStartTime", "comboSpecialEndTime"}) {
        auto* combo = Find<QComboBox>(upload.get(), name);
        // One more item than the awake list: item 0 is the leading entry, and time slot i sits at
        // item i + 1.
        ASSERT_EQ(combo->count(), 49) << name;
        EXPECT_EQ(combo->itemText(1), "00:00") << name;
    }
    for (const char* name : {"comboAwakeInterval", "comboAsleepInterval"}) {
        auto* combo = Find<QComboBox>(upload.get(), name);
        // Nine intervals here against ten in the special list, which again carries the extra
        // leading item.
        ASSERT_EQ(combo->count(), 9) << name;
        EXPECT_TRUE(combo->itemText(0).startsWith("5 ")) << name;
    }
    EXPECT_EQ(Find<QComboBox>(upload.get(), "comboSpecialInterval")->count(), 10);

    // The settings land on the shifted indexes and come back unchanged.
    Settings.SetM1UplAwakeTime(EncodeTime(7, 30, 0, 0));
    Settings.SetM1UplAsleepTime(EncodeTime(22, 0, 0, 0));
    Settings.SetM1UplAwakeInterval(20);
    Settings.SetM1UplMaxPressure(240);
    Settings.SetM1UplTestHours(48);
    upload->LoadSettings();
    EXPECT_EQ(Find<QComboBox>(upload.get(), "comboAwakeTime")->currentText(), "07:30");
    EXPECT_EQ(Find<QComboBox>(upload.get(), "comboAsleepTime")->currentText(), "22:00");
    EXPECT_TRUE(Find<QComboBox>(upload.get(), "comboAwakeInterval")->currentText().startsWith("20 "));
    EXPECT_EQ(Find<QComboBox>(upload.get(), "comboM1MaxPressure")->currentText(), "240");
    EXPECT_EQ(Find<QComboBox>(upload.get(), "comboDuration")->currentText(), "48");
    // Saving goes through Logic() rather than the dialog. If the combos' indexes were shifted, the
    // values written back would differ from those loaded.
    upload->Logic().SaveSettings();
    EXPECT_EQ(Settings.GetM1UplAwakeTime(), EncodeTime(7, 30, 0, 0));
    EXPECT_EQ(Settings.GetM1UplAsleepTime(), EncodeTime(22, 0, 0, 0));
    EXPECT_EQ(Settings.GetM1UplAwakeInterval(), 20);
    EXPECT_EQ(Settings.GetM1UplMaxPressure(), 240);
    EXPECT_EQ(Settings.GetM1UplTestHours(), 48);
}

TEST_F(M1Dialogs, TheDialShowsTheRanges) {
    Settings.SetM1UplAwakeTime(EncodeTime(7, 0, 0, 0));
    Settings.SetM1UplAsleepTime(EncodeTime(22, 30, 0, 0));
    MakeUpload();
    upload->LoadSettings();
    // The dial is created by the dialog, not found by name, so it is checked against its panel
    // below.
    quelvin::TClockGraph* dial = upload->ClockGraph();
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->parentWidget(), Find<QWidget>(upload.get(), "pnlClockGraph"));
    EXPECT_EQ(dial->TitleTop(), "00:00");
    EXPECT_EQ(dial->TitleRight(), "06:00");
    EXPECT_EQ(dial->TitleBottom(), "12:00");
    EXPECT_EQ(dial->TitleLeft(), "18:00");
    EXPECT_EQ(dial->Margin(), 5);
    // One range runs from the awake time to the asleep time, and the other from the asleep time
    // round the clock back to the awake time. The two ranges have distinct colors.
    ASSERT_EQ(dial->Count(), 2);
    EXPECT_EQ(dial->RangeStart(0), EncodeTime(7, 0, 0, 0));
    EXPECT_EQ(dial->RangeEnd(0), EncodeTime(22, 30, 0, 0));
    EXPECT_EQ(dial->RangeColor(0), 0xFFFFFF);
    EXPECT_EQ(dial->RangeStart(1), EncodeTime(22, 30, 0, 0));
    EXPECT_EQ(dial->RangeColor(1), 0);

    // A special period adds a blue sector; "none" as its start clears its end and interval.
    auto* start = Find<QComboBox>(upload.get(), "comboSpecialStartTime");
    auto* end = Find<QComboBox>(upload.get(), "comboSpecialEndTime");
    // Item 1 + 14 * 2 = 29 is 14:00 because the special lists have a leading item. The end and
    // interval are picked before the start, and the sector count is read after the start changes.
    end->setCurrentIndex(1 + 14 * 2);  // 14:00
    Find<QComboBox>(upload.get(), "comboSpecialInterval")->setCurrentIndex(2);
    start->setCurrentIndex(1 + 13 * 2);  // 13:00
    ASSERT_EQ(dial->Count(), 3);
    EXPECT_EQ(dial->RangeStart(2), EncodeTime(13, 0, 0, 0));
    EXPECT_EQ(dial->RangeEnd(2), EncodeTime(14, 0, 0, 0));
    EXPECT_EQ(dial->RangeColor(2), 16711680);
    // Item 0 is the leading "none" entry; choosing it for the start resets the other two special
    // combos.
    start->setCurrentIndex(0);
    EXPECT_EQ(end->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>(upload.get(), "comboSpecialInterval")->currentIndex(), 0);
    EXPECT_EQ(dial->Count(), 2);
}

TEST_F(M1Dialogs, TheClockPanelsShowText226) {
    // The bench's virtual clock sets what both panels show, so the expected strings do not depend
    // on the real time.
    bench.Now = quelvin::EncodeDate(2026, 3, 15) + EncodeTime(3, 4, 5, 0);
    MakeUpload();
    upload->LoadSettings();
    EXPECT_EQ(Find<quelvin::TPanel>(upload.get(), "pnlPCTime")->caption(), "03:04:05 03/15/2026");
    // With an offset of -4 hours, 03:04:05 becomes 23:04:05, and the date in the monitor panel
    // moves back by one day.
    Find<QSpinBox>(upload.get(), "edHourAdjust")->setValue(-4);
    EXPECT_EQ(Find<quelvin::TPanel>(upload.get(), "pnlM1Time")->caption(), "23:04:05 03/14/2026");
}

TEST_F(M1Dialogs, ExtraInfoKeepsTheDownloadDialogOpenAfterSuccess) {
    // Called once, before both passes download.
    FillStreams();
    for (const bool extraInfo : {false, true}) {
        SCOPED_TRACE(extraInfo);
        Settings.SetExtraInfoEnabled(extraInfo);
        // Each pass builds a fresh dialog, which deletes the previous one.
        download = std::make_unique<TdlgDownloadM1>(Services(), Link);
        bool openAfterRun = false;
        // Looks once the run is over (its handler returned), then closes as the operator would; without
        // "Extra Info Enabled" the dialog has closed by then.
        QTimer watch;
        // A zero-interval timer fires every time Execute's modal loop goes idle, so it polls from
        // inside the run.
        watch.setInterval(0);
        // The dialog is the context object, so the connection ends if the dialog is destroyed
        // first.
        QObject::connect(&watch, &QTimer::timeout, download.get(), [&] {
            // A result code of 0 means no result yet; the check waits until the run has both
            // stopped and set one.
            if (download->Running() || download->Logic().ResultCode() == 0) return;
            watch.stop();
            openAfterRun = download->isVisible();
            // With "Extra Info Enabled" the dialog would stay up and Execute would never return,
            // so Abort closes it as the operator would.
            if (download->isVisible()) download->findChild<QPushButton*>("btAbort")->click();
        });
        watch.start();
        // In both passes the return value is 1, whether the dialog closed by itself or through
        // Abort after the download.
        EXPECT_EQ(download->Execute(), 1);
        EXPECT_EQ(download->Logic().ResultCode(), 1);
        EXPECT_EQ(openAfterRun, extraInfo);
        EXPECT_EQ(Find<QPlainTextEdit>(download.get(), "memoLog")->isVisibleTo(download.get()), extraInfo);
        EXPECT_TRUE(boxes.empty());
        // Checked after each pass, when the run has ended.
        EXPECT_EQ(Link.CurrentPort(), 0);
    }
}

// The link object's download launcher, as start-up installs it; it goes with the dialog.
TEST_F(M1Dialogs, TheLinkRunsTheInstalledDownloadDialog) {
    FillStreams();
    {
        // The launcher lives only as long as `installed`; leaving the block uninstalls it.
        auto installed = quelvin::InstallDownloadDialogM1(Link, Services());
        EXPECT_EQ(Link.ShowDownloadDialog(), 1);
        // A positive count shows that the launched dialog really downloaded readings from the
        // simulated monitor.
        EXPECT_GT(Link.ReadingCount(), 0);
    }
    // With no dialog installed, the launcher returns 0.
    EXPECT_EQ(Link.ShowDownloadDialog(), 0);
}

// OK with a monitor that does not wake: one warning once the buttons are back, the dialog open for another
// try; then a good run closes it with 1.
TEST_F(M1Dialogs, AFailedProgrammingKeepsTheDialogOpenAndAGoodOneClosesIt) {
    AddFault("wake : silent");
    MakeUpload();
    bool okayEnabledAtWarning = false;
    // Replaces the fixture's responder so that it also records whether OK was enabled at the
    // moment the warning appeared.
    quelvin::SetMessageResponder([&](const quelvin::MessageRequest& request) {
        boxes.push_back(quelvin::ToCp1252(request.Text));
        okayEnabledAtWarning = Find<QPushButton>(upload.get(), "btOkay")->isEnabled();
        return 1;
    });
    bool openAfterFailure = false;
    // Fires once Execute's modal loop runs. Each click performs a whole programming run before it
    // returns, so the visibility and fault changes that follow act between the two tries.
    QTimer::singleShot(0, upload.get(), [&] {
        Find<QPushButton>(upload.get(), "btOkay")->click();
        openAfterFailure = upload->isVisible();
        // With the faults cleared, the second click programs the monitor successfully and closes
        // the dialog.
        Device->Faults().Clear();
        Find<QPushButton>(upload.get(), "btOkay")->click();
    });
    EXPECT_EQ(upload->Execute(), 1);
    EXPECT_TRUE(openAfterFailure);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], quelvin::GetResourceString(14));
    // OK was already enabled when the warning came, so the buttons are restored before the box is
    // raised.
    EXPECT_TRUE(okayEnabledAtWarning);
    EXPECT_FALSE(PortOpen());
}

}  // namespace
