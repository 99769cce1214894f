/*
 * Shows the threshold calculator: sex and unit radio groups, one notebook page of height entries
 * per unit, and the limits for the current height and sex. A ThreshCalculatorModel owns the
 * height. Enter in an entry, or Apply, reads the shown page's entry into the model through
 * TimerEditChangeTimer; ShowEntries then writes all four entries back from the model, and
 * ShowLimits redraws the limits and the description. Each showing restores sex and unit from
 * ThreshCalcStorage and resets the height, and a change of unit saves the entries.
 * ShowThresholdCalculator runs the one program-wide instance.
 */
#include "ui/dialogs/DlgThreshCalculator.h"

#include "ui_DlgThreshCalculator.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"
#include "platform/Localizer.h"
#include "platform/SlotGuard.h"
#include "platform/TextCodec.h"
#include "ui/dialogs/ThreshCalcStorage.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <string>

namespace quelvin {

namespace {

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int kTextCm = 501;
constexpr int kTextInches = 502;
constexpr int kTextFeetInches = 503;
// The height FormActivate sets at each showing; it is the model's minimum and falls in band 0.
constexpr int kResetCm = 120;

// Puts each label right after the one before it, in one row.
void PlaceInRow(std::initializer_list<QLabel*> labels) {
    // Needs a non-empty list of labels that share one parent. Each label is sized to its text and
    // placed at the right edge of the one before, and the parent's minimum size becomes their
    // total width and the tallest label's height.
    int x = 0;
    int height = 0;
    for (QLabel* label : labels) {
        label->adjustSize();
        label->move(x, 0);
        x += label->width();
        height = std::max(height, label->height());
    }
    QWidget* row = (*labels.begin())->parentWidget();
    row->setMinimumSize(x, height);
}

// For example, 127 and 85 give " 127/85 "; the spaces keep the pair apart from the labels on
// either side of it in its row.
QString PairText(int32_t sys, int32_t dia) {
    return FromCp1252(" " + std::to_string(sys) + "/" + std::to_string(dia) + " ");
}

}  // namespace

TfrmThreshCalculator::TfrmThreshCalculator(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmThreshCalculator>()) {
    ui_->setupUi(this);
    FormCreate();
}

TfrmThreshCalculator::~TfrmThreshCalculator() = default;

void TfrmThreshCalculator::FormCreate() {
    ui_->rgSex->setItems({QStringLiteral("Male"), QStringLiteral("Female")});
    ui_->rgUnits->setItems({QStringLiteral("cm"), QStringLiteral("inch"), QStringLiteral("feet/inch")});
    if (ResourceObject != nullptr) LocalizeForm(*ResourceObject, this);
    // The colons are added after LocalizeForm, so they follow the translated captions.
    ui_->lblAwake->setText(ui_->lblAwake->text() + QLatin1Char(':'));
    ui_->lblAsleep->setText(ui_->lblAsleep->text() + QLatin1Char(':'));

    // The entries start at 0, below the tables' range; the model clamps on apply, so 100 typed in
    // cm becomes 120.
    ui_->edCM->setRange(0, ThreshCalculatorModel::MaxCm);
    ui_->edInches->setRange(0, model_.MaxInches());
    ui_->edFeet->setRange(0, model_.MaxFeet());
    // One step below 0 borrows a foot and one past 11 carries one; 13 and beyond is no height.
    ui_->edFInches->setRange(-1, 12);

    // A zero-interval single-shot timer runs the apply on a later event-loop pass, after the key
    // event that started it has returned.
    TimerEditChange.setSingleShot(true);
    TimerEditChange.setInterval(0);
    connect(&TimerEditChange, &QTimer::timeout, this,
            [this] { Guarded([this] { TimerEditChangeTimer(); })(); });
    connect(ui_->rgSex, &TRadioGroup::clicked, this, Guarded([this](int) { rgSexClick(); }));
    connect(ui_->rgUnits, &TRadioGroup::clicked, this, Guarded([this](int) { rgUnitsClick(); }));
    connect(ui_->btApply, &QPushButton::clicked, this, Guarded([this](bool) { btApplyClick(); }));
    connect(ui_->btCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    for (QSpinBox* edit : {ui_->edCM, ui_->edInches, ui_->edFeet, ui_->edFInches})
        edit->installEventFilter(this);
    // Fills the entries and limits from the fresh model: 120 cm, 47 in, 3 ft 11 in.
    ShowEntries();
    ShowLimits();
}

void TfrmThreshCalculator::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // the window system restoring it is no new showing
    Guarded([this] {
        FormShow();
        // Once per showing: coming back from another program activates the window again and must keep the
        // height the user entered.
        FormActivate();
    })();
}

void TfrmThreshCalculator::FormShow() {
    ui_->btCancel->setFocus();
    // The entries' current values serve as Restore's defaults, so any value the registry lacks
    // keeps its form value.
    ThreshCalcEntries entries{ui_->edCM->value(), ui_->rgSex->itemIndex(), ui_->rgUnits->itemIndex()};
    if (ThreshCalcStorage::Restore(entries)) {
        const QSignalBlocker quiet(ui_->edCM);
        ui_->edCM->setValue(entries.Cm);
        ui_->rgSex->setItemIndex(entries.Sex);
        ui_->rgUnits->setItemIndex(entries.Units);
    }
    // With nothing stored or chosen, the first items apply: male and cm.
    if (ui_->rgSex->itemIndex() < 0) ui_->rgSex->setItemIndex(0);
    if (ui_->rgUnits->itemIndex() < 0) ui_->rgUnits->setItemIndex(0);
    ui_->nbInput->setCurrentIndex(ui_->rgUnits->itemIndex());
}

void TfrmThreshCalculator::FormActivate() {
    // Rewrites all four entries from 120 cm, replacing the height FormShow restored, and redraws
    // the limits for it.
    set_cm(kResetCm);
    ShowLimits();
}

// Reads the cm entry, which ShowEntries keeps equal to the model's centimetres. Any sex index
// other than 0, including -1, takes the female rows.
ThreshLimits TfrmThreshCalculator::GetLimits() const {
    return ThreshCalculatorModel::Limits(ui_->edCM->value(), ui_->rgSex->itemIndex() == 0);
}

void TfrmThreshCalculator::set_cm(int cm) {
    model_.set_cm(cm);
    ShowEntries();
}

void TfrmThreshCalculator::set_inches(int inches) {
    model_.set_inches(inches);
    ShowEntries();
}

void TfrmThreshCalculator::set_feet_inches(int feet, int inches) {
    model_.set_feet_inches(feet, inches);
    ShowEntries();
}

// Blocks each entry's signals while its value is written, so writing back the model emits no
// valueChanged.
void TfrmThreshCalculator::ShowEntries() {
    const std::array<std::pair<QSpinBox*, int>, 4> entries{{{ui_->edCM, model_.Cm()},
                                                            {ui_->edInches, model_.Inches()},
                                                            {ui_->edFeet, model_.Feet()},
                                                            {ui_->edFInches, model_.FInches()}}};
    for (const auto& [edit, value] : entries) {
        const QSignalBlocker quiet(edit);
        edit->setValue(value);
    }
}

void TfrmThreshCalculator::ShowLimits() {
    const ThreshLimits limits = GetLimits();
    ui_->lblAwakeThresh->setText(PairText(limits.AwakeSys, limits.AwakeDia));
    ui_->lblAsleepThresh->setText(PairText(limits.AsleepSys, limits.AsleepDia));
    PlaceInRow({ui_->lblAwake, ui_->lblAwakeThresh, ui_->lblmmHg});
    PlaceInRow({ui_->lblAsleep, ui_->lblAsleepThresh, ui_->lblmmHg_2});

    const int sexIndex = ui_->rgSex->itemIndex();
    const QStringList sexes = ui_->rgSex->items();
    const std::string sex =
        sexIndex >= 0 && sexIndex < sexes.size() ? ToCp1252(sexes[sexIndex].toLower()) : "";
    std::string text;
    switch (ui_->rgUnits->itemIndex()) {
        case PageCm:
            text = Format(GetResourceString(kTextCm), {ui_->edCM->value(), sex});
            break;
        case PageInch:
            text = Format(GetResourceString(kTextInches), {ui_->edInches->value(), sex});
            break;
        case PageFeet:
            text = Format(GetResourceString(kTextFeetInches),
                          {ui_->edFeet->value(), ui_->edFInches->value(), sex});
            break;
        default:
            break;
    }
    ui_->lblText->setText(FromCp1252(text));
}

// Enter in any of the four entries is consumed here by returning true, so no other handler sees
// the key; all other events go to QDialog.
bool TfrmThreshCalculator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (QSpinBox* edit : {ui_->edCM, ui_->edInches, ui_->edFeet, ui_->edFInches}) {
                if (watched != edit) continue;
                Guarded([this, edit] {
                    // On the inch part of feet and inches, both entries apply at once, so a -1 or
                    // a 12 carries right away: 4 ft -1 in shows 3 ft 11 in.
                    if (edit == ui_->edFInches) {
                        ui_->edFeet->interpretText();
                        ui_->edFInches->interpretText();
                        set_feet_inches(ui_->edFeet->value(), ui_->edFInches->value());
                    }
                    EditEnter(edit);
                })();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmThreshCalculator::EditEnter(QSpinBox* edit) {
    edit->interpretText();
    TimerEditChange.start();
    edit->selectAll();
}

void TfrmThreshCalculator::TimerEditChangeTimer() {
    // Stops the timer first, so a direct call also cancels an apply still pending from Enter.
    TimerEditChange.stop();
    switch (ui_->nbInput->currentIndex()) {
        case PageCm:
            ui_->edCM->interpretText();
            set_cm(ui_->edCM->value());
            break;
        case PageInch:
            ui_->edInches->interpretText();
            set_inches(ui_->edInches->value());
            break;
        case PageFeet:
            ui_->edFeet->interpretText();
            ui_->edFInches->interpretText();
            set_feet_inches(ui_->edFeet->value(), ui_->edFInches->value());
            break;
        default:
            break;
    }
    ShowLimits();
}

// Applies the shown page's entry and redraws the limits for the new sex.
void TfrmThreshCalculator::rgSexClick() {
    ShowLimits();
    TimerEditChangeTimer();
}

void TfrmThreshCalculator::rgUnitsClick() {
    const int units = ui_->rgUnits->itemIndex();
    if (units < 0 || units == ui_->nbInput->currentIndex()) return;  // the unit shown: no change
    TimerEditChangeTimer();                                          // the entry of the page still shown
    ui_->nbInput->setCurrentIndex(units);
    // Only a change of unit saves; the saved height is the cm entry as it stands after the apply
    // above.
    ThreshCalcStorage::Save({ui_->edCM->value(), ui_->rgSex->itemIndex(), units});
}

void TfrmThreshCalculator::btApplyClick() {
    QSpinBox* entry = ui_->edCM;
    // The entry of the shown page; on the feet-and-inches page it is the feet entry, though the
    // apply reads both.
    if (ui_->nbInput->currentIndex() == PageInch) entry = ui_->edInches;
    if (ui_->nbInput->currentIndex() == PageFeet) entry = ui_->edFeet;
    EditEnter(entry);
    // Applies now rather than waiting for the timer, which this call stops, so the limits are
    // current when done(1) ends exec.
    TimerEditChangeTimer();
    done(kModalOk);
}

void TfrmThreshCalculator::reject() {
    done(kModalCancel);
}

TfrmThreshCalculator& frmThreshCalculator() {
    static TfrmThreshCalculator* form =
        new TfrmThreshCalculator();  // kept for the run; Qt tears windows down
    return *form;
}

int ShowThresholdCalculator(ThreshLimits& limits) {
    TfrmThreshCalculator& form = frmThreshCalculator();
    if (form.exec() != kModalOk) return kModalCancel;
    limits = form.GetLimits();
    return kModalOk;
}

}  // namespace quelvin
