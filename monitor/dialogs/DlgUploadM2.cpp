#include "monitor/dialogs/DlgUploadM2.h"

#include "ui_DlgUploadM2.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "monitor/dialogs/ClockGraph.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "monitor/dialogs/UploadClockParts.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QTimer>

namespace quelvin {

namespace {

constexpr int kMemoHeight = 120;
constexpr const char* kHelpTopic = "Topics\\3._Creating_a_patient_study\\Programing_monitor.htm";

QStringList ItemsOf(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

void FillCombo(QComboBox* combo, const QStringList& items) {
    combo->clear();
    combo->addItems(items);
}

}  // namespace

TdlgUpload_M2::TdlgUpload_M2(TransferServices services, TMerlo2Object& merlo2, QWidget* parent)
    : TTransferDialog(parent), ui_(std::make_unique<Ui::dlgUpload_M2>()), run_(std::move(services), merlo2) {
    ui_->setupUi(this);
    designHeight_ = height();
    secTimer_ = new QTimer(this);
    secTimer_->setObjectName("SecTimer");
    secTimer_->setInterval(1000);
    actionTimer_ = new QTimer(this);
    actionTimer_->setObjectName("ActionTimer");
    actionTimer_->setInterval(1);
    actionTimer_->setSingleShot(true);
    FormCreate();
    ConnectControls();
    run_.Display().SetListener([this](TransferDisplay::Change change) { ShowChange(change); });
}

TdlgUpload_M2::~TdlgUpload_M2() = default;

void TdlgUpload_M2::FormCreate() {
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    run_.FormCaption = ToCp1252(windowTitle());

    const QStringList hours = ItemsOf(ui_->lbScheduleHour);
    for (QComboBox* combo :
         {ui_->comboAwakeTime, ui_->comboAsleepTime, ui_->comboSpecialStartTime, ui_->comboSpecialEndTime})
        FillCombo(combo, hours);
    const QStringList intervals = ItemsOf(ui_->lbScheduleInterval);
    for (QComboBox* combo : {ui_->comboAwakeInterval, ui_->comboAsleepInterval, ui_->comboSpecialInterval})
        FillCombo(combo, intervals);
    const QStringList switches = ItemsOf(ui_->lbDisabledEnabled);
    FillCombo(ui_->comboKeypadEnabled, switches);
    FillCombo(ui_->comboDisplayEnabled, switches);
    run_.TimeItems = ui_->comboAwakeTime->count();
    run_.PressureItems.clear();
    for (int i = 0; i < ui_->comboMaxPressure->count(); ++i)
        run_.PressureItems.push_back(ToCp1252(ui_->comboMaxPressure->itemText(i)));

    clockGraph_ = MakeDayDial(ui_->pnlClockGraph);

    ui_->ProgressBar->setMaximum(M2UploadSteps);
    ui_->ProgressBar->hide();
    ui_->btAbort->hide();
    ui_->memoLog->hide();
}

void TdlgUpload_M2::ConnectControls() {
    const auto changed = [this] { ControlsChanged(); };
    for (QComboBox* combo :
         {ui_->comboAwakeTime, ui_->comboAsleepTime, ui_->comboSpecialEndTime, ui_->comboAwakeInterval,
          ui_->comboAsleepInterval, ui_->comboSpecialInterval, ui_->comboKeypadEnabled,
          ui_->comboDisplayEnabled, ui_->comboTimeDither, ui_->comboMaxPressure})
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    connect(ui_->comboSpecialStartTime, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (showingControls_) return;
        ViewToControls();
        run_.SpecialStartChanged(item);
        ControlsToView();
        UpdateDial();
    });
    connect(ui_->edConfigPatientName, &QLineEdit::textChanged, this, changed);
    connect(ui_->edConfigPatientID, &QLineEdit::textChanged, this, changed);
    connect(ui_->cbSchedulerEnabled, &QCheckBox::clicked, this, changed);
    connect(ui_->edHourAdjust, &QSpinBox::valueChanged, this, changed);
    new TClockPanelMouse(
        ui_->pnlPCTime, ui_->edHourAdjust, [this] { UpdateClockPanels(); }, this);

    connect(ui_->btOkay, &QPushButton::clicked, this, [this] { btOkayClick(); });
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { CancelPressed(); });
    connect(ui_->btAbort, &QPushButton::clicked, this, [this] { run_.RequestAbort(); });
    connect(ui_->btHelp, &QPushButton::clicked, this, [] {
        if (HelpSystem != nullptr) HelpSystem->ShowHelp();
    });
    connect(secTimer_, &QTimer::timeout, this, [this] { UpdateClockPanels(); });
    connect(actionTimer_, &QTimer::timeout, this, [this] { ActionTimerTimer(); });
}

void TdlgUpload_M2::ControlsChanged() {
    if (showingControls_) return;
    ViewToControls();
    UpdateDial();
    UpdateClockPanels();
}

void TdlgUpload_M2::LoadSettings() {
    run_.LoadSettings();
    ControlsToView();
    UpdateDial();
    UpdateClockPanels();
}

int TdlgUpload_M2::Execute() {
    LoadSettings();
    secTimer_->start();
    const int result = exec();
    secTimer_->stop();
    return result;
}

void TdlgUpload_M2::showEvent(QShowEvent* event) {
    TTransferDialog::showEvent(event);
    if (event->spontaneous()) return;  // restored from the task bar: nothing starts again
    ui_->btOkay->setEnabled(true);
    ui_->memoLog->clear();
    const bool extraInfo = run_.Display().Services().Settings().GetExtraInfoEnabled();
    ui_->memoLog->setVisible(extraInfo);
    setFixedHeight(designHeight_ + (extraInfo ? kMemoHeight : 0));
    actionTimer_->start();
}

void TdlgUpload_M2::ActionTimerTimer() {
    actionTimer_->stop();
    if (run_.StartsByItself()) btOkayClick();
}

void TdlgUpload_M2::btOkayClick() {
    // OK stays disabled for the whole run; a click that still comes through the pumped event loop is
    // not a second upload.
    if (Running()) return;
    ViewToControls();
    RunTransfer([this] {
        const int result = run_.Okay();
        if (result != 0) SetModalResult(result);
    });
}

void TdlgUpload_M2::CancelPressed() {
    run_.LogCancel();
    SetModalResult(2);
}

void TdlgUpload_M2::ShowChange(TransferDisplay::Change change) {
    if (change != TransferDisplay::Change::Controls) {
        MirrorDisplay(run_.Display(), change, *ui_->memoLog, *ui_->ProgressBar);
        return;
    }
    ui_->btOkay->setEnabled(run_.OkayEnabled());
    ui_->btAbort->setVisible(run_.AbortVisible());
    ui_->ProgressBar->setVisible(run_.ProgressVisible());
    ControlsToView();
}

void TdlgUpload_M2::ControlsToView() {
    showingControls_ = true;
    const M2UploadControls& c = run_.Controls;
    ui_->comboAwakeTime->setCurrentIndex(c.AwakeTime);
    ui_->comboAsleepTime->setCurrentIndex(c.AsleepTime);
    ui_->comboSpecialStartTime->setCurrentIndex(c.SpecialStart);
    ui_->comboSpecialEndTime->setCurrentIndex(c.SpecialEnd);
    ui_->comboAwakeInterval->setCurrentIndex(c.AwakeInterval);
    ui_->comboAsleepInterval->setCurrentIndex(c.AsleepInterval);
    ui_->comboSpecialInterval->setCurrentIndex(c.SpecialInterval);
    ui_->comboKeypadEnabled->setCurrentIndex(c.KeypadEnabled);
    ui_->comboDisplayEnabled->setCurrentIndex(c.DisplayEnabled);
    ui_->comboTimeDither->setCurrentIndex(c.TimeDither);
    ui_->comboMaxPressure->setCurrentIndex(c.MaxPressure);
    if (ToCp1252(ui_->edConfigPatientName->text()) != c.PatientName)
        ui_->edConfigPatientName->setText(FromCp1252(c.PatientName));
    if (ToCp1252(ui_->edConfigPatientID->text()) != c.PatientID)
        ui_->edConfigPatientID->setText(FromCp1252(c.PatientID));
    ui_->cbSchedulerEnabled->setChecked(c.SchedulerEnabled);
    ui_->edHourAdjust->setValue(c.HourAdjust);
    showingControls_ = false;
}

void TdlgUpload_M2::ViewToControls() {
    M2UploadControls& c = run_.Controls;
    c.AwakeTime = ui_->comboAwakeTime->currentIndex();
    c.AsleepTime = ui_->comboAsleepTime->currentIndex();
    c.SpecialStart = ui_->comboSpecialStartTime->currentIndex();
    c.SpecialEnd = ui_->comboSpecialEndTime->currentIndex();
    c.AwakeInterval = ui_->comboAwakeInterval->currentIndex();
    c.AsleepInterval = ui_->comboAsleepInterval->currentIndex();
    c.SpecialInterval = ui_->comboSpecialInterval->currentIndex();
    c.KeypadEnabled = ui_->comboKeypadEnabled->currentIndex();
    c.DisplayEnabled = ui_->comboDisplayEnabled->currentIndex();
    c.TimeDither = ui_->comboTimeDither->currentIndex();
    c.MaxPressure = ui_->comboMaxPressure->currentIndex();
    c.PatientName = ToCp1252(ui_->edConfigPatientName->text());
    c.PatientID = ToCp1252(ui_->edConfigPatientID->text());
    c.SchedulerEnabled = ui_->cbSchedulerEnabled->isChecked();
    c.HourAdjust = ui_->edHourAdjust->value();
}

void TdlgUpload_M2::UpdateDial() {
    clockGraph_->ShowRanges(run_.DialRanges());
}

void TdlgUpload_M2::UpdateClockPanels() {
    ui_->pnlPCTime->setCaption(FromCp1252(run_.PCTimeText()));
    ui_->pnlM2Time->setCaption(FromCp1252(run_.M2TimeText()));
}

int UploadM2() {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(kHelpTopic);
    TdlgUpload_M2 dialog(DialogTransferServices(), Merlo2Object());
    return dialog.Execute();
}

}  // namespace quelvin
