/*
 * Builds the first-generation program-study form and copies values between it and M1UploadRun. The
 * constructor fills each combo from the form's hidden item lists. It tells the run the entry
 * counts and the pressure and duration texts. It then hands the controls to FinishForm, with the
 * duration combo as this generation's own. ControlsToView and ViewToControls move the shared
 * values through UploadValues and the duration by its index. UploadM1 sets the help topic, then
 * runs a dialog on the stack modally and returns its result.
 */
#include "monitor/dialogs/DlgUploadM1.h"

#include "ui_DlgUploadM1.h"

#include "core/runtime/HelpSystem.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "monitor/merlo1/Merlo1Object.h"

#include <QComboBox>
#include <QListWidget>

namespace quelvin {

namespace {

constexpr const char* kHelpTopic = "Topics\\3._Creating_a_patient_study\\Programing_monitor.htm";

}  // namespace

TdlgUpload_M1::TdlgUpload_M1(TransferServices services, TMerlo1Object& link, QWidget* parent)
    : TUploadDialogOf(std::move(services), link, parent), ui_(std::make_unique<Ui::dlgUpload_M1>()) {
    ui_->setupUi(this);
    BeginForm();

    // The awake and asleep lists start at 00:00 and 5 minutes: they have no "none".
    const QStringList hours = ItemsOf(ui_->lbScheduleHour);
    FillCombo(ui_->comboAwakeTime, hours, true);
    FillCombo(ui_->comboAsleepTime, hours, true);
    FillCombo(ui_->comboSpecialStartTime, hours);
    FillCombo(ui_->comboSpecialEndTime, hours);
    const QStringList intervals = ItemsOf(ui_->lbScheduleInterval);
    FillCombo(ui_->comboAwakeInterval, intervals, true);
    FillCombo(ui_->comboAsleepInterval, intervals, true);
    FillCombo(ui_->comboSpecialInterval, intervals);
    FillCombo(ui_->comboDisplayEnabled, ItemsOf(ui_->lbDisabledEnabled));
    // The counts are read after filling, so the special lists' count includes the entry that the
    // awake and asleep lists drop.
    run_.TimeItems = ui_->comboAwakeTime->count();
    run_.SpecialTimeItems = ui_->comboSpecialStartTime->count();
    run_.PressureItems = TextsOf(ui_->comboM1MaxPressure);
    run_.DurationItems = TextsOf(ui_->comboDuration);
    // Progress counts blocks up to the monitor's last block.
    ui_->ProgressBar->setMaximum(kM1LastBlock);
    // Hidden for this generation, but still handed to FinishForm in the same list the
    // second-generation form passes.
    ui_->edHourAdjust->hide();

    FinishForm({ui_->btOkay,
                ui_->btCancel,
                ui_->btAbort,
                ui_->btHelp,
                ui_->memoLog,
                ui_->ProgressBar,
                ui_->pnlClockGraph,
                ui_->pnlPCTime,
                ui_->pnlM1Time,
                ui_->edHourAdjust,
                ui_->comboAwakeTime,
                ui_->comboAsleepTime,
                ui_->comboSpecialStartTime,
                ui_->comboSpecialEndTime,
                ui_->comboAwakeInterval,
                ui_->comboAsleepInterval,
                ui_->comboSpecialInterval,
                ui_->comboDisplayEnabled,
                ui_->comboM1MaxPressure,
                ui_->edConfigPatientName,
                ui_->edConfigPatientID},
               {ui_->comboDuration}, run_.Display());
}

TdlgUpload_M1::~TdlgUpload_M1() = default;

void TdlgUpload_M1::ControlsToView() {
    ShowShared(UploadValues::Of(run_.Controls));
    // The duration travels as the combo's index, so it means a position in the DurationItems read
    // in the constructor.
    ui_->comboDuration->setCurrentIndex(run_.Controls.Duration);
}

void TdlgUpload_M1::ViewToControls() {
    ReadShared().To(run_.Controls);
    // ReadShared fills the shared fields first; the duration is the only value taken from this
    // form alone.
    run_.Controls.Duration = ui_->comboDuration->currentIndex();
}

int UploadM1() {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(kHelpTopic);
    // The link is Merlo1Object(), and the settings come through DialogTransferServices().
    TdlgUpload_M1 dialog(DialogTransferServices(), Merlo1Object());
    return dialog.Execute();
}

}  // namespace quelvin
