/*
 * Wires a generation's form to its run. FinishForm connects each control to ControlsChanged, which
 * reads the view into the run and redraws the dial and clocks. The run's display changes come back
 * through ShowChange. Caption, list and progress changes are mirrored as they are; a Controls
 * change refreshes the buttons and writes the run's values into the view under showingControls_,
 * so those writes are not read back. BeginForm comes before FinishForm, and FinishForm before
 * Execute or any show, as parts_ and display_ are used unchecked. A one-second timer redraws the
 * clock panels only while Execute's exec() runs.
 */
#include "monitor/dialogs/UploadDialog.h"

#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "monitor/dialogs/ClockGraph.h"
#include "monitor/dialogs/UploadClockParts.h"
#include "platform/Localizer.h"
#include "platform/Panel.h"
#include "platform/TextCodec.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>

namespace quelvin {

TUploadDialog::TUploadDialog(QWidget* parent) : TTransferDialog(parent), secTimer_(new QTimer(this)) {
    secTimer_->setObjectName("SecTimer");
    secTimer_->setInterval(1000);
    connect(secTimer_, &QTimer::timeout, this, [this] { UpdateClock(); });
}

QStringList TUploadDialog::ItemsOf(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

void TUploadDialog::FillCombo(QComboBox* combo, const QStringList& items, bool dropFirst) {
    combo->clear();
    combo->addItems(items);
    // An empty list with dropFirst leaves the combo empty.
    if (dropFirst && combo->count() > 0) combo->removeItem(0);
}

std::vector<std::string> TUploadDialog::TextsOf(const QComboBox* combo) {
    std::vector<std::string> texts;
    // Item order is kept, so entry i of the result is item i of the combo.
    for (int i = 0; i < combo->count(); ++i) texts.push_back(ToCp1252(combo->itemText(i)));
    return texts;
}

void TUploadDialog::BeginForm() {
    // Taken before anything grows the window, so it is the height without the list; showEvent adds
    // kListHeight to it.
    designHeight_ = height();
    // Without a loaded language library the form keeps its design texts.
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
}

void TUploadDialog::FinishForm(const UploadParts& parts, std::initializer_list<QComboBox*> changing,
                               TransferDisplay& display) {
    parts_ = parts;
    display_ = &display;
    // The dial goes into parts_.DialPanel, so parts_ must be set first.
    clockGraph_ = MakeDayDial(parts_.DialPanel);
    // Bar and Abort stay hidden until a Controls change shows them; the list's visibility is set
    // anew on each show.
    parts_.Bar->hide();
    parts_.Abort->hide();
    parts_.List->hide();

    const auto changed = [this] { ControlsChanged(); };
    for (QComboBox* combo :
         {parts_.AwakeTime, parts_.AsleepTime, parts_.SpecialEnd, parts_.AwakeInterval, parts_.AsleepInterval,
          parts_.SpecialInterval, parts_.DisplayEnabled, parts_.MaxPressure})
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    for (QComboBox* combo : changing) connect(combo, &QComboBox::currentIndexChanged, this, changed);
    // SpecialStart is handled apart: the run is told the new item and may change other values, so
    // all values are written back to the view and the dial is redrawn.
    connect(parts_.SpecialStart, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (showingControls_) return;
        ViewToControls();
        SpecialStartChanged(item);
        ShowValues();
        UpdateDial();
    });
    connect(parts_.PatientName, &QLineEdit::textChanged, this, changed);
    connect(parts_.PatientID, &QLineEdit::textChanged, this, changed);
    connect(parts_.HourAdjust, &QSpinBox::valueChanged, this, changed);
    // Parented to the dialog, so it is freed with it; no pointer to it is kept.
    new TClockPanelMouse(
        parts_.PCTime, parts_.HourAdjust, [this] { UpdateClock(); }, this);

    connect(parts_.Okay, &QPushButton::clicked, this, [this] { OkayPressed(); });
    connect(parts_.Cancel, &QPushButton::clicked, this, [this] { CancelPressed(); });
    connect(parts_.Abort, &QPushButton::clicked, this, [this] { AbortRun(); });
    connect(parts_.Help, &QPushButton::clicked, this, [] {
        if (HelpSystem != nullptr) HelpSystem->ShowHelp();
    });
    // TUploadDialogOf's destructor clears this listener, so the run does not call a freed dialog.
    display.SetListener([this](TransferDisplay::Change change) { ShowChange(change); });
}

void TUploadDialog::ControlsChanged() {
    // ShowValues's writes raise the same signals; the flag keeps them from being read back into
    // the run halfway through the copy.
    if (showingControls_) return;
    ViewToControls();
    UpdateDial();
    UpdateClock();
}

void TUploadDialog::LoadSettings() {
    LoadValues();
    ShowValues();
    UpdateDial();
    UpdateClock();
}

int TUploadDialog::Execute() {
    LoadSettings();
    secTimer_->start();
    // Blocks until done(); for example, a run whose Okay returns 1 ends it with 1.
    const int result = exec();
    secTimer_->stop();
    return result;
}

void TUploadDialog::showEvent(QShowEvent* event) {
    TTransferDialog::showEvent(event);
    if (event->spontaneous()) return;  // restored from the task bar: nothing starts again
    // An earlier run may have left OK disabled; each new show enables it again.
    parts_.Okay->setEnabled(true);
    parts_.List->clear();
    // display_ is used here, so FinishForm must have run before the dialog is shown.
    const bool extraInfo = display_->Services().Settings().GetExtraInfoEnabled();
    parts_.List->setVisible(extraInfo);
    // For example, a design height of 300 becomes 420 with the list and stays 300 without it; the
    // height is fixed, so it cannot be dragged.
    setFixedHeight(designHeight_ + (extraInfo ? kListHeight : 0));
}

void TUploadDialog::OkayPressed() {
    // OK stays disabled for the whole run; a click that still comes through the pumped event loop is
    // not a second upload.
    if (Running()) return;
    // The run starts from what the controls show.
    ViewToControls();
    RunTransfer([this] {
        int result = 0;
        try {
            result = Okay();
        } catch (...) {
            // A run that throws leaves OK disabled, and a command-file run has nobody to press Cancel: it
            // closes the dialog as not programmed. The failure itself is logged by RunTransfer.
            SetModalResult(kFailedResult);
            throw;
        }
        // A result of 0 sets nothing, so unless Cancel was pressed meanwhile, the dialog stays
        // open for another try.
        if (result != 0) SetModalResult(result);
    });
}

void TUploadDialog::CancelPressed() {
    // The cancel is logged even when it only waits for a running upload to end.
    LogCancel();
    SetModalResult(2);
}

void TUploadDialog::ShowShared(const UploadValues& values) {
    parts_.AwakeTime->setCurrentIndex(values.AwakeTime);
    parts_.AsleepTime->setCurrentIndex(values.AsleepTime);
    parts_.SpecialStart->setCurrentIndex(values.SpecialStart);
    parts_.SpecialEnd->setCurrentIndex(values.SpecialEnd);
    parts_.AwakeInterval->setCurrentIndex(values.AwakeInterval);
    parts_.AsleepInterval->setCurrentIndex(values.AsleepInterval);
    parts_.SpecialInterval->setCurrentIndex(values.SpecialInterval);
    parts_.DisplayEnabled->setCurrentIndex(values.DisplayEnabled);
    parts_.MaxPressure->setCurrentIndex(values.MaxPressure);
    // A text set again would move the cursor of a field being typed in.
    if (ToCp1252(parts_.PatientName->text()) != values.PatientName)
        parts_.PatientName->setText(FromCp1252(values.PatientName));
    if (ToCp1252(parts_.PatientID->text()) != values.PatientID)
        parts_.PatientID->setText(FromCp1252(values.PatientID));
    parts_.HourAdjust->setValue(values.HourAdjust);
}

UploadValues TUploadDialog::ReadShared() const {
    UploadValues values;
    values.AwakeTime = parts_.AwakeTime->currentIndex();
    values.AsleepTime = parts_.AsleepTime->currentIndex();
    values.SpecialStart = parts_.SpecialStart->currentIndex();
    values.SpecialEnd = parts_.SpecialEnd->currentIndex();
    values.AwakeInterval = parts_.AwakeInterval->currentIndex();
    values.AsleepInterval = parts_.AsleepInterval->currentIndex();
    values.SpecialInterval = parts_.SpecialInterval->currentIndex();
    values.DisplayEnabled = parts_.DisplayEnabled->currentIndex();
    values.MaxPressure = parts_.MaxPressure->currentIndex();
    values.PatientName = ToCp1252(parts_.PatientName->text());
    values.PatientID = ToCp1252(parts_.PatientID->text());
    values.HourAdjust = parts_.HourAdjust->value();
    return values;
}

void TUploadDialog::ShowValues() {
    showingControls_ = true;
    ControlsToView();
    showingControls_ = false;
}

void TUploadDialog::ShowChange(TransferDisplay::Change change) {
    // Every change other than Controls goes to the shared mirror of caption, list and progress.
    if (change != TransferDisplay::Change::Controls) {
        MirrorDisplay(*display_, change, *parts_.List, *parts_.Bar);
        return;
    }
    // OK, Abort and the bar follow the run's own answers on each Controls change.
    parts_.Okay->setEnabled(OkayEnabled());
    parts_.Abort->setVisible(AbortVisible());
    parts_.Bar->setVisible(ProgressVisible());
    // Values the run changed are then put into the view without being read back.
    ShowValues();
}

void TUploadDialog::UpdateDial() {
    clockGraph_->ShowRanges(DialRanges());
}

void TUploadDialog::UpdateClock() {
    // Both texts come from the run as Windows-1252; secTimer_ calls this each second while Execute
    // runs.
    parts_.PCTime->setCaption(FromCp1252(PCTimeText()));
    parts_.MonitorTime->setCaption(FromCp1252(MonitorTimeText()));
}

}  // namespace quelvin
