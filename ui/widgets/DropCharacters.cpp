/*
 * Filters the text in one pass and leaves it untouched when nothing is refused.
 */
#include "ui/widgets/DropCharacters.h"

namespace quelvin {

bool DropCharacters(QString& text, int& cursor, const std::function<bool(QChar)>& allowed) {
    QString kept;
    kept.reserve(text.size());
    // The cursor's starting value is kept for comparison: with "x" refused, "axbx" and cursor 3
    // become "ab" and cursor 2.
    const int at = cursor;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (allowed(text.at(i)))
            kept.append(text.at(i));
        else if (i < at)
            --cursor;
    }
    if (kept.size() == text.size()) return false;
    text = kept;
    return true;
}

}  // namespace quelvin
