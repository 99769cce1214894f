/*
 * Removes from a profile name every character IsNameBreaker rejects, plus any semicolons that lead
 * the name after blanks, and moves the cursor back over each removed character. The validator runs
 * this on every edit and accepts the result.
 */
#include "ui/profiles/ProfileNameEdit.h"

#include "core/text/EntryName.h"
#include "platform/TextCodec.h"
#include "ui/widgets/DropCharacters.h"

namespace quelvin {

namespace {

bool Breaks(QChar c) {
    // A character that ToCp1252 turns into no bytes is kept. Otherwise only its first byte is
    // tested.
    const std::string bytes = ToCp1252(QString(c));
    return !bytes.empty() && IsNameBreaker(bytes.front());
}

}  // namespace

QString WithoutProfileNameBreakers(const QString& text, int& cursor) {
    QString kept = text;
    DropCharacters(kept, cursor, [](QChar c) { return !Breaks(c); });
    // A ";" first (after blanks) would make the section header a comment.
    for (;;) {
        // Each pass looks again past the leading blanks, so "  ;;a" loses both semicolons and
        // keeps its two blanks.
        int first = 0;
        while (first < kept.size() && kept[first] == QLatin1Char(' ')) ++first;
        if (first >= kept.size() || kept[first] != QLatin1Char(';')) break;
        kept.remove(first, 1);
        // Only a removal in front of the cursor shifts it. The cursor stays on the same character
        // of what is left.
        if (first < cursor) --cursor;
    }
    return kept;
}

QValidator::State ProfileNameValidator::validate(QString& input, int& pos) const {
    // The text is cleaned in place rather than rejected, so a paste keeps everything except the
    // breaking characters.
    input = WithoutProfileNameBreakers(input, pos);
    return Acceptable;
}

}  // namespace quelvin
