#include "ui/widgets/LengthFilter.h"

#include "platform/TextCodec.h"

#include <QLineEdit>

#include <algorithm>

namespace quelvin {

int CodePageLength(const QString& text) {
    return static_cast<int>(ToCp1252(text).size());
}

LengthFilter::LengthFilter(QLineEdit* edit, int limit) : QObject(edit), edit_(edit), limit_(limit) {
    last_ = edit->text();
    connect(edit, &QLineEdit::textEdited, this, &LengthFilter::OnEdited);
    // Read from the edit, not the signal: a clipped edit signals its unclipped text once more afterwards.
    connect(edit, &QLineEdit::textChanged, this, [this] { last_ = edit_->text(); });
}

// An edit may not make the text longer than the limit, or than it already was (a longer text set by code
// can still be shortened or corrected). What is too much is cut from the end of the inserted run, which ends
// at the caret, as a maximum length cuts a paste.
void LengthFilter::OnEdited(const QString& text) {
    const int allowed = std::max(limit_, CodePageLength(last_));
    int excess = CodePageLength(text) - allowed;
    if (excess <= 0) return;
    QString clipped = text;
    int caret = edit_->cursorPosition();
    while (excess > 0 && caret > 0) {
        int width = 1;
        if (caret >= 2 && clipped[caret - 1].isLowSurrogate() && clipped[caret - 2].isHighSurrogate())
            width = 2;
        clipped.remove(caret - width, width);
        caret -= width;
        --excess;
    }
    edit_->setText(clipped);
    edit_->setCursorPosition(caret);
}

}  // namespace quelvin
