#include "monitor/dialogs/DlgUploadM1.h"

#include "ui_DlgUploadM1.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "monitor/dialogs/ClockGraph.h"
#include "monitor/dialogs/TransferBoxes.h"
#include "monitor/dialogs/UploadClockParts.h"
#include "monitor/merlo1/Merlo1Object.h"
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

// The combo's items from `items`, without the first when `dropFirst`.
void FillCombo(QComboBox* combo, const QStringList& items, bool dropFirst = false) {
    combo->clear();
    combo->addItems(items);
    if (dropFirst && combo->count() > 0) combo->removeItem(0);
}

std::vector<std::string> TextsOf(const QComboBox* combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo->count(); ++i) texts.push_back(ToCp1252(combo->itemText(i)));
    return texts;
}

}  // namespace

TdlgUpload_M1::TdlgUpload_M1(TransferServices services, TMerlo1Object& link, QWidget* parent)
    : TTransferDialog(parent), ui_(std::make_unique<Ui::dlgUpload_M1>()), run_(std::move(services), link) {
    ui_->setupUi(this);
    designHeight_ = height();
    secTimer_ = new QTimer(this);
    secTimer_->setObjectName("SecTimer");
    secTimer_->setInterval(1000);
    FormCreate();
    ConnectControls();
    run_.Display().SetListener([this](TransferDisplay::Change change) { ShowChange(change); });
}

TdlgUpload_M1::~TdlgUpload_M1() {
    run_.Display().SetListener({});
}

void TdlgUpload_M1::FormCreate() {
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);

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
    run_.TimeItems = ui_->comboAwakeTime->count();
    run_.SpecialTimeItems = ui_->comboSpecialStartTime->count();
    run_.PressureItems = TextsOf(ui_->comboM1MaxPressure);
    run_.DurationItems = TextsOf(ui_->comboDuration);

    clockGraph_ = MakeDayDial(ui_->pnlClockGraph);

    ui_->ProgressBar->setMaximum(kM1LastBlock);
    ui_->ProgressBar->hide();
    ui_->btAbort->hide();
    ui_->memoLog->hide();
    ui_->edHourAdjust->hide();
}

void TdlgUpload_M1::ConnectControls() {
    const auto changed = [this] { ControlsChanged(); };
    for (QComboBox* combo : {ui_->comboAwakeTime, ui_->comboAsleepTime, ui_->comboSpecialEndTime,
                             ui_->comboAwakeInterval, ui_->comboAsleepInterval, ui_->comboSpecialInterval,
                             ui_->comboDisplayEnabled, ui_->comboM1MaxPressure, ui_->comboDuration})
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    connect(ui_->comboSpecialStartTime, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (showingControls_) return;
        ViewToControls();
        run_.SpecialStartChanged(index);
        ControlsToView();
        UpdateDial();
    });
    connect(ui_->edConfigPatientName, &QLineEdit::textChanged, this, changed);
    connect(ui_->edConfigPatientID, &QLineEdit::textChanged, this, changed);
    connect(ui_->edHourAdjust, &QSpinBox::valueChanged, this, changed);
    new TClockPanelMouse(
        ui_->pnlPCTime, ui_->edHourAdjust, [this] { UpdateClock(); }, this);

    connect(ui_->btOkay, &QPushButton::clicked, this, [this] { btOkayClick(); });
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { CancelPressed(); });
    connect(ui_->btAbort, &QPushButton::clicked, this, [this] { run_.AbortPressed(); });
    connect(ui_->btHelp, &QPushButton::clicked, this, [] {
        if (HelpSystem != nullptr) HelpSystem->ShowHelp();
    });
    connect(secTimer_, &QTimer::timeout, this, [this] { UpdateClock(); });
}

void TdlgUpload_M1::ControlsChanged() {
    if (showingControls_) return;
    ViewToControls();
    UpdateDial();
    UpdateClock();
}

void TdlgUpload_M1::LoadSettings() {
    run_.LoadSettings();
    ControlsToView();
    UpdateDial();
    UpdateClock();
}

int TdlgUpload_M1::Execute() {
    LoadSettings();
    secTimer_->start();
    const int result = exec();
    secTimer_->stop();
    return result;
}

void TdlgUpload_M1::showEvent(QShowEvent* event) {
    TTransferDialog::showEvent(event);
    if (event->spontaneous()) return;  // restored from the task bar: nothing starts again
    ui_->btOkay->setEnabled(true);
    ui_->memoLog->clear();
    const bool extraInfo = run_.Display().Services().Settings().GetExtraInfoEnabled();
    ui_->memoLog->setVisible(extraInfo);
    setFixedHeight(designHeight_ + (extraInfo ? kMemoHeight : 0));
}

void TdlgUpload_M1::btOkayClick() {
    // OK stays disabled for the whole run; a click that still comes through the pumped event loop is
    // not a second upload.
    if (Running()) return;
    ViewToControls();
    RunTransfer([this] {
        const int result = run_.Okay();
        if (result != 0) SetModalResult(result);
    });
}

void TdlgUpload_M1::CancelPressed() {
    run_.LogCancel();
    SetModalResult(2);
}

void TdlgUpload_M1::ShowChange(TransferDisplay::Change change) {
    if (change != TransferDisplay::Change::Controls) {
        MirrorDisplay(run_.Display(), change, *ui_->memoLog, *ui_->ProgressBar);
        return;
    }
    ui_->btOkay->setEnabled(run_.OkayEnabled());
    ui_->btAbort->setVisible(run_.AbortVisible());
    ui_->ProgressBar->setVisible(run_.ProgressVisible());
    ControlsToView();
}

void TdlgUpload_M1::ControlsToView() {
    showingControls_ = true;
    const TM1UploadControls& c = run_.Controls;
    ui_->comboAwakeTime->setCurrentIndex(c.AwakeTime);
    ui_->comboAsleepTime->setCurrentIndex(c.AsleepTime);
    ui_->comboSpecialStartTime->setCurrentIndex(c.SpecialStart);
    ui_->comboSpecialEndTime->setCurrentIndex(c.SpecialEnd);
    ui_->comboAwakeInterval->setCurrentIndex(c.AwakeInterval);
    ui_->comboAsleepInterval->setCurrentIndex(c.AsleepInterval);
    ui_->comboSpecialInterval->setCurrentIndex(c.SpecialInterval);
    ui_->comboDisplayEnabled->setCurrentIndex(c.DisplayEnabled);
    ui_->comboM1MaxPressure->setCurrentIndex(c.MaxPressure);
    ui_->comboDuration->setCurrentIndex(c.Duration);
    if (ToCp1252(ui_->edConfigPatientName->text()) != c.PatientName)
        ui_->edConfigPatientName->setText(FromCp1252(c.PatientName));
    if (ToCp1252(ui_->edConfigPatientID->text()) != c.PatientID)
        ui_->edConfigPatientID->setText(FromCp1252(c.PatientID));
    ui_->edHourAdjust->setValue(c.HourAdjust);
    showingControls_ = false;
}

void TdlgUpload_M1::ViewToControls() {
    TM1UploadControls& c = run_.Controls;
    c.AwakeTime = ui_->comboAwakeTime->currentIndex();
    c.AsleepTime = ui_->comboAsleepTime->currentIndex();
    c.SpecialStart = ui_->comboSpecialStartTime->currentIndex();
    c.SpecialEnd = ui_->comboSpecialEndTime->currentIndex();
    c.AwakeInterval = ui_->comboAwakeInterval->currentIndex();
    c.AsleepInterval = ui_->comboAsleepInterval->currentIndex();
    c.SpecialInterval = ui_->comboSpecialInterval->currentIndex();
    c.DisplayEnabled = ui_->comboDisplayEnabled->currentIndex();
    c.MaxPressure = ui_->comboM1MaxPressure->currentIndex();
    c.Duration = ui_->comboDuration->currentIndex();
    c.PatientName = ToCp1252(ui_->edConfigPatientName->text());
    c.PatientID = ToCp1252(ui_->edConfigPatientID->text());
    c.HourAdjust = ui_->edHourAdjust->value();
}

void TdlgUpload_M1::UpdateDial() {
    clockGraph_->ShowRanges(run_.DialRanges());
}

void TdlgUpload_M1::UpdateClock() {
    ui_->pnlPCTime->setCaption(FromCp1252(run_.PCTimeText()));
    ui_->pnlM1Time->setCaption(FromCp1252(run_.M1TimeText()));
}

int UploadM1() {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(kHelpTopic);
    TdlgUpload_M1 dialog(DialogTransferServices(), Merlo1Object());
    return dialog.Execute();
}

}  // namespace quelvin
