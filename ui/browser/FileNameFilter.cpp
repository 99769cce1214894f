#include "ui/browser/FileNameFilter.h"

#include <QApplication>

#include <algorithm>

namespace quelvin {

namespace {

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
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (Allowed(c)) kept.append(c);
    return kept;
}

void FileNameFilter::SetBeep(std::function<void()> beep) {
    BeepHook() = std::move(beep);
}

QValidator::State FileNameFilter::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (Allowed(input.at(i)))
            kept.append(input.at(i));
        else if (i < pos)
            --newPos;
    }
    if (kept.size() != input.size()) {
        input = kept;
        pos = std::max(newPos, 0);
        Beep();
    }
    return Acceptable;
}

}  // namespace quelvin
