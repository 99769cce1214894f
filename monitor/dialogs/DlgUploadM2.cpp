/*
 * Builds the second-generation program-study form, copies values between it and M2UploadRun, and
 * can start the programming by itself. The constructor gives the run the form's caption and fills
 * the combos from the hidden item lists. It passes the keypad and time-dither combos to FinishForm
 * as this generation's own. A one-shot 1 ms timer starts on each showing that is not spontaneous.
 * When it fires, it asks the run whether it starts by itself and, if so, presses OK. The run
 * therefore begins only once the dialog is on screen and its modal loop is running.
 */
#include "monitor/dialogs/DlgUploadM2.h"

#include "ui_DlgUploadM2.h"

#include "core/runtime/HelpSystem.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "platform/TextCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QShowEvent>
#include <QTimer>

namespace quelvin {

namespace {

constexpr const char* kHelpTopic = "Topics\\3._Creating_a_patient_study\\Programing_monitor.htm";

}  // namespace

TdlgUpload_M2::TdlgUpload_M2(TransferServices services, TMerlo2Object& merlo2, QWidget* parent)
    : TUploadDialogOf(std::move(services), merlo2, parent), ui_(std::make_unique<Ui::dlgUpload_M2>()) {
    ui_->setupUi(this);
    // Parented to the dialog, so Qt deletes it with the form; that is why the member is a raw
    // pointer.
    actionTimer_ = new QTimer(this);
    actionTimer_->setObjectName("ActionTimer");
    actionTimer_->setInterval(1);
    actionTimer_->setSingleShot(true);
    BeginForm();

    // The run keeps the caption as Windows-1252 bytes.
    run_.FormCaption = ToCp1252(windowTitle());
    const QStringList hours = ItemsOf(ui_->lbScheduleHour);
    // All four time lists are filled the same way, so one count describes them all.
    for (QComboBox* combo :
         {ui_->comboAwakeTime, ui_->comboAsleepTime, ui_->comboSpecialStartTime, ui_->comboSpecialEndTime})
        FillCombo(combo, hours);
    const QStringList intervals = ItemsOf(ui_->lbScheduleInterval);
    for (QComboBox* combo : {ui_->comboAwakeInterval, ui_->comboAsleepInterval, ui_->comboSpecialInterval})
        FillCombo(combo, intervals);
    const QStringList switches = ItemsOf(ui_->lbDisabledEnabled);
    FillCombo(ui_->comboKeypadEnabled, switches);
    FillCombo(ui_->comboDisplayEnabled, switches);
    // The awake list's count stands for every time list, since all were filled from the same
    // items.
    run_.TimeItems = ui_->comboAwakeTime->count();
    run_.PressureItems = TextsOf(ui_->comboMaxPressure);
    // Progress counts the run's upload steps.
    ui_->ProgressBar->setMaximum(M2UploadSteps);

    FinishForm({ui_->btOkay,
                ui_->btCancel,
                ui_->btAbort,
                ui_->btHelp,
                ui_->memoLog,
                ui_->ProgressBar,
                ui_->pnlClockGraph,
                ui_->pnlPCTime,
                ui_->pnlM2Time,
                ui_->edHourAdjust,
                ui_->comboAwakeTime,
                ui_->comboAsleepTime,
                ui_->comboSpecialStartTime,
                ui_->comboSpecialEndTime,
                ui_->comboAwakeInterval,
                ui_->comboAsleepInterval,
                ui_->comboSpecialInterval,
                ui_->comboDisplayEnabled,
                ui_->comboMaxPressure,
                ui_->edConfigPatientName,
                ui_->edConfigPatientID},
               {ui_->comboKeypadEnabled, ui_->comboTimeDither}, run_.Display());
    // The scheduler check box is not among the parts passed to FinishForm, so its clicks report
    // changes through this connection.
    connect(ui_->cbSchedulerEnabled, &QCheckBox::clicked, this, [this] { ControlsChanged(); });
    connect(actionTimer_, &QTimer::timeout, this, [this] { ActionTimerTimer(); });
}

TdlgUpload_M2::~TdlgUpload_M2() = default;

void TdlgUpload_M2::showEvent(QShowEvent* event) {
    TUploadDialog::showEvent(event);
    // Without this return, restoring the window would start a second automatic run.
    if (event->spontaneous()) return;  // restored from the task bar: nothing starts again
    actionTimer_->start();
}

void TdlgUpload_M2::ActionTimerTimer() {
    actionTimer_->stop();
    // When the run does not start by itself, the dialog waits for the operator's OK.
    if (run_.StartsByItself()) OkayPressed();
}

void TdlgUpload_M2::ControlsToView() {
    ShowShared(UploadValues::Of(run_.Controls));
    ui_->comboKeypadEnabled->setCurrentIndex(run_.Controls.KeypadEnabled);
    // The keypad switch and the time dither travel as combo indices.
    ui_->comboTimeDither->setCurrentIndex(run_.Controls.TimeDither);
    ui_->cbSchedulerEnabled->setChecked(run_.Controls.SchedulerEnabled);
}

void TdlgUpload_M2::ViewToControls() {
    ReadShared().To(run_.Controls);
    run_.Controls.KeypadEnabled = ui_->comboKeypadEnabled->currentIndex();
    run_.Controls.TimeDither = ui_->comboTimeDither->currentIndex();
    // These three are read after ReadShared, so they are the only values this form adds to the
    // shared ones.
    run_.Controls.SchedulerEnabled = ui_->cbSchedulerEnabled->isChecked();
}

int UploadM2() {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(kHelpTopic);
    // The link is Merlo2Object(), and the settings and command file come through
    // DialogTransferServices().
    TdlgUpload_M2 dialog(DialogTransferServices(), Merlo2Object());
    return dialog.Execute();
}

}  // namespace quelvin
