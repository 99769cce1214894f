// The thresholds dialog on the offscreen platform, localised with the shipped language library, on a
// settings file and study files made here; message boxes answered through their seam.
#include "ui/thresholds/DlgThresholds.h"
#include "ui/thresholds/ThresholdClock.h"

#include "ui_DlgThresholds.h"

#include "core/ini/IniFile.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/MessageBoxes.h"
#include "platform/Panel.h"
#include "platform/ResourceLoader.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"

#include "support/ImageColor.h"
#include "support/QtApp.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quelvin;
using testsupport::ColorAt;
using testsupport::kWhite;

constexpr int32_t kBlack = 0;

TDateTime At(int hour, int minute) {
    return EncodeTime(hour, minute, 0, 0);
}

// Delivers a single key press, with no release, synchronously through sendEvent.
void SendKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// grab renders the widget into a pixmap without it being shown, so the painting can be checked off
// screen.
QImage Painted(QWidget& widget) {
    return widget.grab().toImage();
}

TEST(ThresholdClockTest, TheAsleepPeriodIsBlackFromTheAsleepTimeToTheAwakeTime) {
    testsupport::EnsureQtApp();
    TThresholdClock clock;
    clock.resize(200, 200);
    // On the 200x200 dial, midnight is at the top, 06:00 at the right, noon at the bottom and
    // 18:00 at the left. The asleep span from 22:00 to 06:00 therefore blackens the upper right of
    // the dial.
    clock.SetTimes(At(6, 0), At(22, 0));
    QImage image = Painted(clock);
    EXPECT_EQ(ColorAt(image, 100, 5), kBlack);    // midnight
    EXPECT_EQ(ColorAt(image, 60, 10), kBlack);    // about 22:45
    EXPECT_EQ(ColorAt(image, 100, 195), kWhite);  // noon
    EXPECT_EQ(ColorAt(image, 5, 100), kWhite);    // 18:00
    EXPECT_EQ(ColorAt(image, 195, 100), kWhite);  // 06:00 is where the day starts
    EXPECT_EQ(ColorAt(image, 170, 60), kBlack);   // about 04:00
    EXPECT_EQ(ColorAt(image, 0, 0), ColorAt(image, 1, 1)) << "outside the ellipse nothing is painted";

    clock.SetTimes(At(7, 0), At(7, 0));  // equal times: the whole dial
    image = Painted(clock);
    EXPECT_EQ(ColorAt(image, 100, 195), kBlack);
    EXPECT_EQ(ColorAt(image, 100, 5), kBlack);
}

// Base classes are built in declaration order, before the members, so whatever QtAppFirst sets up
// exists before the dialog is created.
class ThresholdsDialogTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    ThresholdsDialogTest() {
        library = LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        // Every message box is answered 1 and its text kept in `boxes`, so tests can count and
        // read the boxes shown.
        SetMessageResponder([this](const MessageRequest& box) {
            boxes.push_back(ToCp1252(box.Text));
            return 1;
        });
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        study.Open(dir.file("study.qvp"));
        // The study's times are set to awake from 06:00 and asleep from 22:00, then the CRC is
        // rewritten.
        study.SetMerlo2Config(testsupport::Merlo2Config(6, 22));
        study.WriteFileCRC();
        dialog = std::make_unique<TdlgThresholds>();
    }
    ~ThresholdsDialogTest() override {
        // Teardown undoes set-up in reverse: the dialog first, then the message responder, then
        // the library.
        dialog.reset();
        SetMessageResponder({});
        library.reset();
    }

    void SetStudyLimits(int awakeSys, int awakeDia, int asleepSys, int asleepDia) {
        const IniBatch batch = study.Batch();
        TQuelvinProPatientData patient = study.GetPatientData();
        patient.AwakeSysThresh = static_cast<int16_t>(awakeSys);
        patient.AwakeDiaThresh = static_cast<int16_t>(awakeDia);
        patient.AsleepSysThresh = static_cast<int16_t>(asleepSys);
        patient.AsleepDiaThresh = static_cast<int16_t>(asleepDia);
        study.SetPatientData(patient);
        study.WriteFileCRC();
    }

    Ui::dlgThresholds& Form() { return dialog->Form(); }

    // Runs Execute on `page`, doing `inside` once the dialog is up.
    int RunWith(int page, std::function<void()> inside) {
        // A zero-time single shot fires once Execute's event loop runs, so `inside` acts on the
        // open dialog. The timer is tied to the dialog object.
        QTimer::singleShot(0, dialog.get(), std::move(inside));
        return dialog->Execute(page, study, settings);
    }

    // The global group: four bars and three preset buttons.
    std::vector<QWidget*> GlobalGroup() {
        Ui::dlgThresholds& f = Form();
        return {f.tbGlobalAwakeSys,         f.tbGlobalAwakeDia,           f.tbGlobalAsleepSys,
                f.tbGlobalAsleepDia,        f.btDefault_GlobalThresholds, f.btJNC7AHA_GlobalThresholds,
                f.btESHAHA_GlobalThresholds};
    }
    // The custom group: four bars and one default button.
    std::vector<QWidget*> CustomGroup() {
        Ui::dlgThresholds& f = Form();
        return {f.tbCustomAwakeSys, f.tbCustomAwakeDia, f.tbCustomAsleepSys, f.tbCustomAsleepDia,
                f.btDefault_CustomThresholds};
    }

    testsupport::TempDir dir;
    std::unique_ptr<TResourceDLL> library;
    TConfigFile settings;
    TQuelvinProFile study;
    std::unique_ptr<TdlgThresholds> dialog;
    std::vector<std::string> boxes;
};

TEST_F(ThresholdsDialogTest, OnlyTheChosenGroupCanBeUsed) {
    // Limits of the study's own make the dialog open with the custom choice.
    SetStudyLimits(150, 95, 130, 85);
    dialog->LoadValues(study, settings);
    EXPECT_TRUE(Form().rbUseCustomThresholds->isChecked());
    for (QWidget* w : GlobalGroup()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : CustomGroup()) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Bars in the disabled group carry #808080 in their style sheet. The enabled custom bars carry
    // #ffffff, and the enabled global bars #000000.
    EXPECT_TRUE(Form().tbGlobalAwakeSys->styleSheet().contains("#808080"));
    EXPECT_TRUE(Form().tbCustomAwakeSys->styleSheet().contains("#ffffff"));
    EXPECT_EQ(Form().pnlCustomAwakeThreshold->caption(), "150/95");

    Form().rbUseGlobalThresholds->click();
    for (QWidget* w : GlobalGroup()) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : CustomGroup()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(Form().tbCustomAsleepDia->styleSheet().contains("#808080"));
    EXPECT_TRUE(Form().tbGlobalAsleepDia->styleSheet().contains("#000000"));
}

TEST_F(ThresholdsDialogTest, BarsKeepDiastolicBelowSystolicAndRiseUpwards) {
    dialog->LoadValues(study, settings);
    QSlider* sys = Form().tbGlobalAwakeSys;
    QSlider* dia = Form().tbGlobalAwakeDia;
    // With no limits of the study's own, the fresh settings give 140 for the global awake
    // systolic.
    ASSERT_EQ(sys->value(), 140);
    // A diastolic of 136 is within five of 140, so it is pulled back to 135. Lowering the systolic
    // to 100 then pushes the diastolic from 135 down to 95.
    dia->setValue(136);
    EXPECT_EQ(dia->value(), 135);
    EXPECT_EQ(Form().pnlGlobalAwakeThreshold->caption(), "140/135");
    sys->setValue(100);
    EXPECT_EQ(dia->value(), 95);
    EXPECT_EQ(Form().pnlGlobalAwakeThreshold->caption(), "100/95");

    // A higher limit puts the thumb higher, as on the paper chart.
    const auto thumbTop = [](QSlider* bar) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->value();
        option.sliderValue = bar->value();
        option.upsideDown = bar->orientation() == Qt::Vertical ? !bar->invertedAppearance() : false;
        return bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar).top();
    };
    const int low = thumbTop(sys);
    sys->setValue(200);
    EXPECT_LT(thumbTop(sys), low);
}

TEST_F(ThresholdsDialogTest, TimesShowOnTheDialAndWithoutARecordCannotBeMoved) {
    dialog->LoadValues(study, settings);
    EXPECT_TRUE(Form().tbAwake->isEnabled());
    // Positions count half hours: 06:00 is 12 and 22:00 is 44.
    EXPECT_EQ(Form().tbAwake->value(), 12);
    EXPECT_EQ(Form().tbAsleep->value(), 44);
    // Position 48 shows as 24:00 and puts the clock's asleep time at 0.0.
    Form().tbAsleep->setValue(48);
    const QString shown = Form().pnlTime->caption();
    EXPECT_TRUE(shown.contains("06:00")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("24:00")) << shown.toStdString();
    EXPECT_DOUBLE_EQ(Form().Clock->Asleep(), 0.0);

    // A study with no readings loads with both time bars disabled, still showing positions 12 and
    // 46.
    TQuelvinProFile bare;
    bare.Open(dir.file("bare.qvp"));
    bare.SetReadingCount(0);
    TdlgThresholds other;
    other.LoadValues(bare, settings);
    EXPECT_FALSE(other.Form().tbAwake->isEnabled());
    EXPECT_FALSE(other.Form().tbAsleep->isEnabled());
    EXPECT_EQ(other.Form().tbAwake->value(), 12);  // the times read are shown
    EXPECT_EQ(other.Form().tbAsleep->value(), 46);
}

TEST_F(ThresholdsDialogTest, OkStoresThePresetAndEscapeNothing) {
    // The settings file's bytes are kept to show that Escape writes nothing.
    const std::string before = testsupport::readBytes(dir.file("quelcfg32.ini"));
    // Execute returns 2 on Escape, even after a preset was clicked.
    EXPECT_EQ(RunWith(1,
                      [this] {
                          Form().btJNC7AHA_GlobalThresholds->click();
                          SendKey(dialog.get(), Qt::Key_Escape);
                      }),
              2);
    EXPECT_EQ(testsupport::readBytes(dir.file("quelcfg32.ini")), before);

    // Page 1 opens on the limits page. OK returns 1 and stores the JNC7 standard 1 with an asleep
    // diastolic of 75.
    EXPECT_EQ(RunWith(1,
                      [this] {
                          EXPECT_EQ(Form().PageControl->currentIndex(), 1);
                          Form().btJNC7AHA_GlobalThresholds->click();
                          Form().btOkay->click();
                      }),
              1);
    EXPECT_EQ(settings.GetThresholdStandard(), 1);
    EXPECT_EQ(settings.GetAsleepDiaThresh(), 75);
}

TEST_F(ThresholdsDialogTest, AFailedSaveReachesTheExceptionBoxAndLeavesTheStudy) {
    const std::string path = dir.file("study.qvp");
    const std::string before = testsupport::readBytes(path);
    // Making the study file read-only makes the save fail.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // As the main window's command guard runs it.
    Guarded([this] {
        RunWith(0, [this] {
            Form().tbAwake->setValue(14);
            Form().btOkay->click();
        });
    })();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("study.qvp"), std::string::npos) << boxes[0];
    EXPECT_EQ(testsupport::readBytes(path), before);
}

}  // namespace
