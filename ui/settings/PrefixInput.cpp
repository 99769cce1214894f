/*
 * Limits a line edit to ASCII letters and digits, at most kMaxPrefixLength of them, by comparing
 * each new text with the last accepted one and dropping refused characters.
 */
#include "ui/settings/PrefixInput.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>

namespace quelvin {

namespace {

bool IsPrefixChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

}  // namespace

bool IsValidPrefix(const QString& text) {
    return !text.isEmpty() && text.size() <= kMaxPrefixLength &&
           std::all_of(text.begin(), text.end(), IsPrefixChar);
}

PrefixEdit FilterPrefixEdit(const QString& before, const QString& after) {
    // The change is the part between the longest common start and the longest common end.
    qsizetype head = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (head < shorter && before[head] == after[head]) ++head;
    // The tail stops at shorter - head, so the common start and end never overlap. Example: before
    // "AB", after "A-xB" gives head 1, tail 1 and inserted "-x"; '-' is refused and 'x' kept,
    // giving "AxB" with the cursor at 2.
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QString inserted = after.mid(head, after.size() - head - tail);
    const qsizetype kept = head + tail;  // what the change left of `before`

    PrefixEdit result;
    QString taken;
    for (QChar c : inserted) {
        // The length check counts the kept text, so a paste that would pass the limit keeps only
        // its first characters. A deletion inserts nothing and is never refused.
        if (IsPrefixChar(c) && kept + taken.size() < kMaxPrefixLength)
            taken.append(c);
        else
            result.Refused = true;
    }
    result.Text = after.left(head) + taken + after.right(tail);
    result.Cursor = static_cast<int>(head + taken.size());
    return result;
}

PrefixInputFilter::PrefixInputFilter(QLineEdit* edit)
    : QValidator(edit), edit_(edit), accepted_(edit->text()) {
    edit->setValidator(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
}

void PrefixInputFilter::SetText(const QString& text) {
    accepted_ = text;
    edit_->setText(text);
}

QValidator::State PrefixInputFilter::validate(QString& input, int& pos) const {
    const PrefixEdit edit = FilterPrefixEdit(accepted_, input);
    if (edit.Text != input) {
        QApplication::beep();
        input = edit.Text;
        pos = edit.Cursor;
    }
    // The input has already been rewritten to the filtered text, so every input is reported as
    // Acceptable.
    return Acceptable;
}

}  // namespace quelvin
