/*
 * Cleans file-name text by passing it to DropCharacters with Allowed as the test. validate edits
 * the text and caret in place and beeps through a replaceable hook when something was dropped;
 * Filtered does the same on a copy, without a beep.
 */
#include "ui/browser/FileNameFilter.h"

#include "ui/widgets/DropCharacters.h"

#include <QApplication>

namespace quelvin {

namespace {

// A function-local static, so the hook exists on first use; while it is empty, Beep falls back to
// the system beep.
std::function<void()>& BeepHook() {
    static std::function<void()> hook;
    return hook;
}

void Beep() {
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}

}  // namespace

bool FileNameFilter::Allowed(QChar c) {
    static const QString kRefused = QStringLiteral("\"%*/:<>?\\|");
    return !kRefused.contains(c) && c.category() != QChar::Other_Control;
}

QString FileNameFilter::Filtered(const QString& text) {
    QString kept = text;
    // Filtered has no caret to keep, so it passes a throwaway one.
    int cursor = 0;
    DropCharacters(kept, cursor, Allowed);
    return kept;
}

void FileNameFilter::SetBeep(std::function<void()> beep) {
    BeepHook() = std::move(beep);
}

QValidator::State FileNameFilter::validate(QString& input, int& pos) const {
    if (DropCharacters(input, pos, Allowed)) Beep();
    // Never Intermediate or Invalid: dropping the characters is the whole check.
    return Acceptable;
}

}  // namespace quelvin
