/*
 * Edits one caliper window of a list in a modal dialog, while CaliperEditorModel holds the working
 * copy and every rule, so the dialog only moves the model's state onto widgets. The constructor
 * builds and localises the form, wires the buttons, watches the bars and jog buttons for mouse
 * releases and then calls FormCreate. Each bar change goes through the model's MoveStart or
 * MoveStop, and BarMoved then shows the kept position, the time label and the recomputed values.
 * Save checks the name and stores the copy through the model; Cancel and Escape ask first, while
 * the close button ends the dialog as cancelled without asking.
 */
#include "ui/main/DlgEditCalipers.h"

#include "ui_DlgEditCalipers.h"

#include "core/runtime/ResourceDLL.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/widgets/CaliperNameFilter.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <array>
#include <utility>

namespace quelvin {

namespace {

// Results passed to done(); EditCaliper turns any other exec() result into kModalCancel.
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
// The AskYesNo answer that confirms cancelling; any other answer keeps the editor open.
constexpr int kAnswerYes = 6;

// Model texts are CP-1252 bytes and are converted to QString here for display.
void SetText(QLabel* label, const std::string& text) {
    label->setText(FromCp1252(text));
}

}  // namespace

TdlgEditCalipers::TdlgEditCalipers(TCalipersList& list, bool isNew, WindowSummaryProvider provider,
                                   QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::dlgEditCalipers>()),
      list_(list),
      isNew_(isNew),
      model_(list, std::move(provider)) {
    // setupUi must run first, since every later step reaches widgets through ui_.
    ui_->setupUi(this);
    // Localising only happens when a resource library is loaded and ResourceObject is non-null.
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    ui_->edCalipersName->setValidator(new CaliperNameFilter(ui_->edCalipersName));
    // Every button handler is wrapped by Guarded, as all the slots in these files are.
    connect(ui_->btSave, &QPushButton::clicked, this, Guarded([this](bool) { btSaveClick(); }));
    connect(ui_->btCancel, &QPushButton::clicked, this, Guarded([this](bool) { btCancelClick(); }));
    connect(ui_->btStartTimeJogDown, &QPushButton::clicked, this,
            Guarded([this](bool) { btStartTimeJogDownClick(); }));
    connect(ui_->btStartTimeJogUp, &QPushButton::clicked, this,
            Guarded([this](bool) { btStartTimeJogUpClick(); }));
    connect(ui_->btStopTimeJogDown, &QPushButton::clicked, this,
            Guarded([this](bool) { btStopTimeJogDownClick(); }));
    connect(ui_->BitBtn1, &QPushButton::clicked, this, Guarded([this](bool) { BitBtn1Click(); }));
    // The filter lets eventFilter see mouse releases on both bars and on their four jog buttons,
    // and restore the matching bar's page step.
    for (QWidget* widget :
         std::array<QWidget*, 6>{ui_->tbStartTime, ui_->btStartTimeJogDown, ui_->btStartTimeJogUp,
                                 ui_->tbStopTime, ui_->btStopTimeJogDown, ui_->BitBtn1})
        widget->installEventFilter(this);
    // FormCreate runs after the buttons are wired and connects the bars' own valueChanged itself.
    FormCreate();
}

TdlgEditCalipers::~TdlgEditCalipers() = default;

void TdlgEditCalipers::FormCreate() {
    ui_->edCalipersName->setText(FromCp1252(model_.Working().Name));
    for (QSlider* bar : {ui_->tbStartTime, ui_->tbStopTime}) {
        // setRange can clamp the value and emit valueChanged, so signals are blocked while the
        // range and steps are set.
        const QSignalBlocker quiet(bar);
        bar->setRange(0, model_.Maximum());
        bar->setSingleStep(CaliperEditorModel::JogStep);
        bar->setPageStep(CaliperEditorModel::PageStep);
        bar->setTickInterval(model_.TickGap());
    }
    {
        // Both bars are quiet while their first positions are set, so neither sees the other's old
        // value.
        const QSignalBlocker quietStart(ui_->tbStartTime);
        const QSignalBlocker quietStop(ui_->tbStopTime);
        ui_->tbStartTime->setValue(model_.StartPosition());
        ui_->tbStopTime->setValue(model_.StopPosition());
    }
    // The bars are connected only once their first positions are in place.
    connect(ui_->tbStartTime, &QSlider::valueChanged, this, Guarded([this](int p) { tbStartTimeChange(p); }));
    connect(ui_->tbStopTime, &QSlider::valueChanged, this, Guarded([this](int p) { tbStopTimeChange(p); }));
    // Called directly to apply the model's order rule, start first and then stop, and to fill the
    // time labels and values. Through BarMoved this also clears both page steps.
    tbStartTimeChange(ui_->tbStartTime->value());
    tbStopTimeChange(ui_->tbStopTime->value());
    // No mouse button is down yet: the bars start with their page step.
    tbStartTimeMouseUp();
    // The page steps are put back, since no button release will come to restore them.
    tbStopTimeMouseUp();
}

void TdlgEditCalipers::ShowValues() {
    const CaliperValueTexts texts = model_.Values();
    // Each variable maps to its average, maximum and minimum labels. Index k in
    // texts.Values[variable] follows that order: 0 average, 1 maximum, 2 minimum.
    const std::array<std::pair<int, std::array<QLabel*, 3>>, 4> rows{{
        {svSys, {ui_->lblCaliperSysAvg, ui_->lblCaliperSysMax, ui_->lblCaliperSysMin}},
        {svDia, {ui_->lblCaliperDiaAvg, ui_->lblCaliperDiaMax, ui_->lblCaliperDiaMin}},
        {svMAP, {ui_->lblCaliperMAPAvg, ui_->lblCaliperMAPMax, ui_->lblCaliperMAPMin}},
        {svHR, {ui_->lblCaliperHrtAvg, ui_->lblCaliperHrtMax, ui_->lblCaliperHrtMin}},
    }};
    for (const auto& [variable, labels] : rows)
        for (std::size_t k = 0; k < labels.size(); ++k)
            SetText(labels[k], texts.Values[static_cast<std::size_t>(variable)][k]);
    SetText(ui_->lblCaliperSampleCount, texts.SampleCount);
    // The duration text comes from the model, not from the value texts.
    SetText(ui_->lblCaliperDurationValue, model_.DurationText());
}

// The bar keeps no page step until the button is released, so a click on its groove moves it one page and
// holding the button does not move it further.
void TdlgEditCalipers::BarMoved(QSlider* bar, int position, int kept, QLabel* label,
                                const std::string& time) {
    // kept differs from position when the model's order rule refused the move. The bar is blocked
    // so that putting it back does not call the change handler again.
    if (kept != position) {
        const QSignalBlocker quiet(bar);
        bar->setValue(kept);
    }
    SetText(label, time);
    // With a page step of 0, a held button on the groove cannot step the bar again. The mouse-up
    // handlers restore PageStep.
    bar->setPageStep(0);
    ShowValues();
}

void TdlgEditCalipers::tbStartTimeChange(int position) {
    // The model gets the stop bar's current value so it can keep start and stop in order, and it
    // returns the position it accepts.
    const int kept = model_.MoveStart(position, ui_->tbStopTime->value());
    BarMoved(ui_->tbStartTime, position, kept, ui_->lblStartTimeValue, model_.StartText());
}

void TdlgEditCalipers::tbStopTimeChange(int position) {
    const int kept = model_.MoveStop(position, ui_->tbStartTime->value());
    BarMoved(ui_->tbStopTime, position, kept, ui_->lblEndTimeValue, model_.StopText());
}

void TdlgEditCalipers::tbStartTimeMouseUp() {
    ui_->tbStartTime->setPageStep(CaliperEditorModel::PageStep);
}

void TdlgEditCalipers::tbStopTimeMouseUp() {
    ui_->tbStopTime->setPageStep(CaliperEditorModel::PageStep);
}

void TdlgEditCalipers::btStartTimeJogDownClick() {
    // JogStart returns the new position. setValue then emits valueChanged only if the value
    // differs, which runs tbStartTimeChange and the order rule.
    ui_->tbStartTime->setValue(model_.JogStart(-CaliperEditorModel::JogStep));
}

void TdlgEditCalipers::btStartTimeJogUpClick() {
    ui_->tbStartTime->setValue(model_.JogStart(CaliperEditorModel::JogStep));
}

void TdlgEditCalipers::btStopTimeJogDownClick() {
    ui_->tbStopTime->setValue(model_.JogStop(-CaliperEditorModel::JogStep));
}

// This is the stop bar's jog up, the counterpart of btStopTimeJogDownClick.
void TdlgEditCalipers::BitBtn1Click() {
    ui_->tbStopTime->setValue(model_.JogStop(CaliperEditorModel::JogStep));
}

bool TdlgEditCalipers::eventFilter(QObject* watched, QEvent* event) {
    // A release on a bar or on one of its jog buttons restores that bar's page step. The event is
    // never consumed and always goes on to QDialog.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui_->tbStartTime || watched == ui_->btStartTimeJogDown ||
            watched == ui_->btStartTimeJogUp)
            tbStartTimeMouseUp();
        else if (watched == ui_->tbStopTime || watched == ui_->btStopTimeJogDown || watched == ui_->BitBtn1)
            tbStopTimeMouseUp();
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgEditCalipers::btSaveClick() {
    // The name is converted to CP-1252 before the check, the encoding the model's texts use.
    const std::string name = ToCp1252(ui_->edCalipersName->text());
    const CaliperEditorModel::NameCheck check = model_.CheckName(name);
    // On a failed check the focus returns to the name, the reason is shown and the dialog stays
    // open.
    if (check != CaliperEditorModel::NameCheck::Ok) {
        ui_->edCalipersName->setFocus();
        ShowInformation("", CaliperEditorModel::NameCheckText(check));
        return;
    }
    // The edited copy is stored in the list before the dialog closes with kModalOk.
    model_.Save(list_, name);
    done(kModalOk);
}

void TdlgEditCalipers::btCancelClick() {
    // A new caliper and an existing one use different resource strings for the cancel question.
    const int caption = isNew_ ? 496 : 498;
    const int text = isNew_ ? 497 : 499;
    if (AskYesNo(GetResourceString(caption), GetResourceString(text)) == kAnswerYes) done(kModalCancel);
}

// Escape runs the cancel question instead of QDialog::reject, so the dialog closes only on a yes.
void TdlgEditCalipers::reject() {
    Guarded([this] { btCancelClick(); })();
}

void TdlgEditCalipers::closeEvent(QCloseEvent* event) {
    // The close button is accepted and finished as cancelled, with no question.
    event->accept();
    done(kModalCancel);
}

int EditCaliper(TCalipersList& list, bool isNew, WindowSummaryProvider provider, QWidget* parent) {
    TdlgEditCalipers dialog(list, isNew, std::move(provider), parent);
    // Any result other than kModalOk, including a rejected exec(), is reported as kModalCancel.
    return dialog.exec() == kModalOk ? kModalOk : kModalCancel;
}

}  // namespace quelvin
