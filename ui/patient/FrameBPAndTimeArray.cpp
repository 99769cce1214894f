/*
 * Backs the pre-study readings panel. The constructor gives every reading field a shared
 * digits-only validator and a starting "0", and sends the key events of all fields and date
 * pickers through the frame's eventFilter. The k-indexed accessors map slot numbers onto the
 * designer widgets and give null for slots out of range, which the getters and setters turn into
 * 0, a fixed date or no action. The key handlers move the focus forward after Enter, a separator,
 * a third digit or Right at the end of a systolic field, and backward from the start of a
 * diastolic field, so a row of readings can be typed in one run.
 */
#include "ui/patient/FrameBPAndTimeArray.h"

#include "ui_FrameBPAndTimeArray.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/SysUtils.h"
#include "platform/Localizer.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <array>

namespace quelvin {

namespace {

// The length at which a field counts as full, the same as the validator's limit of three digits.
constexpr int kMaxDigits = 3;

// Slots are numbered from 1, so slot k is array index k - 1; 0 and negative numbers are out of
// range.
bool InRange(int k, int last) {
    return k >= 1 && k <= last;
}

// An empty field gives 0 without calling StrToInt; any other text is converted to code-page bytes
// and then parsed.
int32_t FieldValue(const QLineEdit* field) {
    const QString text = field->text();
    return text.isEmpty() ? 0 : StrToInt(ToCp1252(text));
}

void SetFieldValue(QLineEdit* field, int32_t value) {
    field->setText(QString::number(value));
}

// The main Return key and the keypad Enter both count.
bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The characters of a display format that separate its sections: typed in a picker, they move to the next
// section (QDateEdit does that itself).
bool IsFormatSeparator(const QDateEdit* picker, QChar c) {
    // Letters and digits are excluded so that the format's own codes, such as d or M, never count
    // as separators; with "dd/MM/yyyy" only '/' qualifies.
    return !c.isLetterOrNumber() && picker->displayFormat().contains(c);
}

}  // namespace

TFrameBPAndTimeArray::TFrameBPAndTimeArray(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FrameBPAndTimeArray>()) {
    ui_->setupUi(this);
    if (ResourceObject != nullptr) LocalizeFrame(*ResourceObject, this);
    // Digits only, at most three; a paste holding anything else is refused whole.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    // For slots 4 and 5, SysAField and DiaAField give null and the null check skips them, so those
    // slots get only a first reading and a picker.
    for (int k = 1; k <= SlotCount; ++k) {
        for (QLineEdit* field : {SysField(k), DiaField(k), SysAField(k), DiaAField(k)}) {
            if (field == nullptr) continue;
            field->setValidator(digits);
            field->installEventFilter(this);
            // Only an empty field gets "0", so the getters find a number there from the start.
            if (field->text().isEmpty()) field->setText(QStringLiteral("0"));
        }
        QDateEdit* picker = DatePicker(k);
        // The stored dates and 1 January 2002 must fit; QDateEdit's own range starts in 1752.
        picker->setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
        // The picker's key presses also pass through eventFilter, which decides which typed
        // characters reach the picker.
        picker->installEventFilter(this);
    }
}

TFrameBPAndTimeArray::~TFrameBPAndTimeArray() = default;

QLineEdit* TFrameBPAndTimeArray::SysField(int k) const {
    const std::array<QLineEdit*, SlotCount> fields = {ui_->edSys1, ui_->edSys2, ui_->edSys3, ui_->edSys4,
                                                      ui_->edSys5};
    return InRange(k, SlotCount) ? fields[static_cast<std::size_t>(k - 1)] : nullptr;
}

QLineEdit* TFrameBPAndTimeArray::DiaField(int k) const {
    const std::array<QLineEdit*, SlotCount> fields = {ui_->edDia1, ui_->edDia2, ui_->edDia3, ui_->edDia4,
                                                      ui_->edDia5};
    return InRange(k, SlotCount) ? fields[static_cast<std::size_t>(k - 1)] : nullptr;
}

// There are only three clinic slots, so slots 4 and 5 give null here even though SysField has a
// field for them.
QLineEdit* TFrameBPAndTimeArray::SysAField(int k) const {
    const std::array<QLineEdit*, ClinicSlotCount> fields = {ui_->edSys1a, ui_->edSys2a, ui_->edSys3a};
    return InRange(k, ClinicSlotCount) ? fields[static_cast<std::size_t>(k - 1)] : nullptr;
}

QLineEdit* TFrameBPAndTimeArray::DiaAField(int k) const {
    const std::array<QLineEdit*, ClinicSlotCount> fields = {ui_->edDia1a, ui_->edDia2a, ui_->edDia3a};
    return InRange(k, ClinicSlotCount) ? fields[static_cast<std::size_t>(k - 1)] : nullptr;
}

QDateEdit* TFrameBPAndTimeArray::DatePicker(int k) const {
    const std::array<QDateEdit*, SlotCount> pickers = {ui_->DatePicker1, ui_->DatePicker2, ui_->DatePicker3,
                                                       ui_->DatePicker4, ui_->DatePicker5};
    return InRange(k, SlotCount) ? pickers[static_cast<std::size_t>(k - 1)] : nullptr;
}

int32_t TFrameBPAndTimeArray::GetSys(int k) const {
    const QLineEdit* field = SysField(k);
    return field != nullptr ? FieldValue(field) : 0;
}

int32_t TFrameBPAndTimeArray::GetDia(int k) const {
    const QLineEdit* field = DiaField(k);
    return field != nullptr ? FieldValue(field) : 0;
}

int32_t TFrameBPAndTimeArray::GetSysA(int k) const {
    const QLineEdit* field = SysAField(k);
    return field != nullptr ? FieldValue(field) : 0;
}

int32_t TFrameBPAndTimeArray::GetDiaA(int k) const {
    const QLineEdit* field = DiaAField(k);
    return field != nullptr ? FieldValue(field) : 0;
}

TDateTime TFrameBPAndTimeArray::GetDate(int k) const {
    const QDateEdit* picker = DatePicker(k);
    if (picker == nullptr) return EncodeDate(2002, 1, 1);
    const QDate date = picker->date();
    return EncodeDate(date.year(), date.month(), date.day());
}

void TFrameBPAndTimeArray::SetSys(int k, int32_t value) {
    if (QLineEdit* field = SysField(k)) SetFieldValue(field, value);
}

void TFrameBPAndTimeArray::SetDia(int k, int32_t value) {
    if (QLineEdit* field = DiaField(k)) SetFieldValue(field, value);
}

void TFrameBPAndTimeArray::SetSysA(int k, int32_t value) {
    if (QLineEdit* field = SysAField(k)) SetFieldValue(field, value);
}

void TFrameBPAndTimeArray::SetDiaA(int k, int32_t value) {
    if (QLineEdit* field = DiaAField(k)) SetFieldValue(field, value);
}

void TFrameBPAndTimeArray::SetDate(int k, TDateTime value) {
    QDateEdit* picker = DatePicker(k);
    uint16_t year = 0, month = 0, day = 0;
    // If DecodeDate fails, the picker keeps its current date.
    if (picker != nullptr && DecodeDate(value, year, month, day)) picker->setDate(QDate(year, month, day));
}

void TFrameBPAndTimeArray::SetDisplayFormat(const QString& format) {
    // Every k here is in 1..SlotCount, so DatePicker never gives null.
    for (int k = 1; k <= SlotCount; ++k) DatePicker(k)->setDisplayFormat(format);
}

void TFrameBPAndTimeArray::StepValue(QLineEdit* field, int delta) {
    bool ok = false;
    // toInt fails on empty text, so an empty field is not stepped. Example: "5" with Down gives 4,
    // which is clamped up to 10; "400" with Up stays at 400.
    const int value = field->text().toInt(&ok);
    if (!ok) return;
    const int caret = field->cursorPosition();
    field->setText(QString::number(std::clamp(value + delta, MinStepValue, MaxStepValue)));
    // The caret keeps its index unless the text got shorter: stepping "100" down to "99" with the
    // caret at 3 leaves the caret at 2.
    field->setCursorPosition(std::min(caret, static_cast<int>(field->text().size())));
}

bool TFrameBPAndTimeArray::IsSystolic(const QObject* field) const {
    // SysAField gives null for k 4 and 5, so the null check stops a null object from matching at
    // those slots.
    for (int k = 1; k <= SlotCount; ++k)
        if (field == SysField(k) || (field != nullptr && field == SysAField(k))) return true;
    return false;
}

bool TFrameBPAndTimeArray::IsDiastolic(const QObject* field) const {
    for (int k = 1; k <= SlotCount; ++k)
        if (field == DiaField(k) || (field != nullptr && field == DiaAField(k))) return true;
    return false;
}

bool TFrameBPAndTimeArray::IsPicker(const QObject* widget) const {
    for (int k = 1; k <= SlotCount; ++k)
        if (widget == DatePicker(k)) return true;
    return false;
}

void TFrameBPAndTimeArray::MoveFocus(QWidget* from, bool next) {
    // focusNextPrevChild moves on from the window's current focus widget. The focus is therefore
    // put on `from` first; otherwise the move could start from some other widget.
    if (QApplication::focusWidget() != from) from->setFocus(Qt::OtherFocusReason);
    focusNextPrevChild(next);
}

bool TFrameBPAndTimeArray::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsSystolic(watched) || IsDiastolic(watched)) {
        auto* field = static_cast<QLineEdit*>(watched);
        // Reading fields see both presses and releases: the press handles the navigation keys, and
        // the release handles the move after the third digit.
        return type == QEvent::KeyPress ? ReadingKeyPress(field, key) : ReadingKeyRelease(field, key);
    }
    if (IsPicker(watched) && type == QEvent::KeyPress)
        return PickerKeyPress(static_cast<QDateEdit*>(watched), key);
    return QWidget::eventFilter(watched, event);
}

// True when the key was taken here; everything else goes on to the field (and its digits-only validator).
bool TFrameBPAndTimeArray::ReadingKeyPress(QLineEdit* field, QKeyEvent* key) {
    const int code = key->key();
    const bool systolic = IsSystolic(field);
    // Read before any focus change, so the test further down sees the selection that the key met.
    const bool noSelection = !field->hasSelectedText();
    if (IsEnter(code)) {
        MoveFocus(field, true);
        return true;
    }
    if (code == Qt::Key_Up || code == Qt::Key_Down) {
        StepValue(field, code == Qt::Key_Up ? 1 : -1);
        return true;
    }
    // Typing "120/80" or "120 80" fills the systolic and diastolic fields, and the separator never
    // reaches a field.
    if (systolic && (key->text() == QLatin1String("/") || key->text() == QLatin1String(" "))) {
        MoveFocus(field, true);
        return true;
    }
    if (systolic && code == Qt::Key_Right && key->modifiers() == Qt::NoModifier) {
        // With a selection, its end counts as the caret: in "120" with the caret at 3, Right moves
        // on; with the caret at 2, it moves the caret as usual.
        const int end = field->hasSelectedText() ? field->selectionEnd() : field->cursorPosition();
        if (end < field->text().size()) return false;
        MoveFocus(field, true);
        return true;
    }
    // At position 0 of a diastolic field (nothing selected: a selection is deleted as usual) the caret leaves
    // for the systolic field, its text selected as Shift+Tab selects it; after Backspace the caret goes to
    // the end of that text, ready to correct its last digit.
    if (!systolic && noSelection && field->cursorPosition() == 0 &&
        (code == Qt::Key_Backspace || (code == Qt::Key_Left && key->modifiers() == Qt::NoModifier))) {
        MoveFocus(field, false);
        // After MoveFocus the systolic field is the application's focus widget, so it is read back
        // from QApplication to place its caret.
        if (code == Qt::Key_Backspace)
            if (auto* previous = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                previous->setCursorPosition(static_cast<int>(previous->text().size()));
        return true;
    }
    return false;
}

// Three digits typed on the main keyboard move on by themselves (the numeric keypad does not count).
bool TFrameBPAndTimeArray::ReadingKeyRelease(QLineEdit* field, const QKeyEvent* key) {
    const int code = key->key();
    // Releases are used because by then the typed digit is already in the text; auto-repeated keys
    // and keys other than 0-9 are ignored.
    if (key->isAutoRepeat() || code < Qt::Key_0 || code > Qt::Key_9) return false;
    if ((key->modifiers() & Qt::KeypadModifier) != 0 || field->text().size() < kMaxDigits) return false;
    // If the press already took the focus elsewhere, nothing moves now, so one key never skips two
    // fields.
    if (QApplication::focusWidget() != field) return false;
    MoveFocus(field, true);
    return false;
}

// Enter moves on; a typed character other than a digit or the format's separator is swallowed, Backspace too.
bool TFrameBPAndTimeArray::PickerKeyPress(QDateEdit* picker, const QKeyEvent* key) {
    if (IsEnter(key->key())) {
        MoveFocus(picker, true);
        return true;
    }
    // Backspace is swallowed whatever the selection, so a picker section is never blanked.
    if (key->key() == Qt::Key_Backspace) return true;
    const QString text = key->text();
    // Keys with no printable text, such as arrows, Tab and Delete, go on to the picker unchanged.
    if (text.isEmpty() || !text.front().isPrint()) return false;
    const QChar c = text.front();
    // Returning true swallows the key: with "dd/MM/yyyy", a typed 'x' stops here, while '7' or '/'
    // reach the picker.
    return !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !IsFormatSeparator(picker, c);
}

}  // namespace quelvin
