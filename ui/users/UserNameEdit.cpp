/*
 * Filters every edit of a name: it walks the text by code point, keeps those that
 * IsUserNameCharacter accepts, and moves the cursor back over dropped ones before it.
 */
#include "ui/users/UserNameEdit.h"

#include "clinic/users/PasswordFile.h"

#include <algorithm>

namespace quelvin {

QValidator::State UserNameFilter::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (qsizetype i = 0; i < input.size();) {
        char32_t codePoint = input.at(i).unicode();
        qsizetype width = 1;
        if (input.at(i).isHighSurrogate() && i + 1 < input.size() && input.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(input.at(i), input.at(i + 1));
            width = 2;
        }
        if (IsUserNameCharacter(codePoint))
            kept.append(input.mid(i, width));
        else if (i < pos)
            newPos -= static_cast<int>(std::min<qsizetype>(width, pos - i));
        i += width;
    }
    input = kept;
    pos = newPos;
    return Acceptable;
}

}  // namespace quelvin
