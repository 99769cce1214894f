/*
 * Converts the library's date and time display patterns into Qt format strings in one
 * left-to-right pass. Quoted text and letters with no mapping are re-quoted through AppendLiteral.
 * Letter runs, counted case-insensitively by RunLength, are mapped and capped to the longest Qt
 * specifier; any excess letters start a new run on the next pass. The flag afterHour carries state
 * from one run to the next, so an m after an hour reads as minutes.
 */
#include "platform/DatePattern.h"

namespace quelvin {

namespace {
// Appends `text` so that Qt shows it as it stands.
void AppendLiteral(QString& out, const QString& text) {
    // An empty quoted run adds nothing, so two quotes with nothing between them leave no empty
    // literal behind.
    if (text.isEmpty()) return;
    QString quoted = text;
    // Qt reads two single quotes inside a quoted run as one quote, so o'clock becomes 'o''clock'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    out += QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

int RunLength(const QString& s, qsizetype at, QChar lowerLetter) {
    int n = 0;
    while (at + n < s.size() && s[at + n].toLower() == lowerLetter) ++n;
    return n;
}

bool StartsWithNoCase(const QString& s, qsizetype at, QLatin1String word) {
    // mid returns fewer characters near the end of s, so a word that runs past the end never
    // matches.
    return s.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}
}  // namespace

QString DatePatternToQtFormat(const QString& pattern) {
    QString out;
    bool afterHour = false;  // an "m" right after an hour means minutes, as the library's patterns read it
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote with no closing partner makes the rest of the pattern literal; otherwise i
            // steps past the closing quote.
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            AppendLiteral(out, pattern.mid(i + 1, stop - i - 1));
            i = end < 0 ? stop : stop + 1;
            continue;
        }
        if (StartsWithNoCase(pattern, i, QLatin1String("am/pm")) ||
            StartsWithNoCase(pattern, i, QLatin1String("a/p"))) {
            // The case of the first letter decides the output: AM/PM gives "AP" and am/pm gives
            // "ap".
            const bool upper = c.isUpper();
            out += upper ? QLatin1String("AP") : QLatin1String("ap");
            // The second character tells the two forms apart: the '/' in "a/p" means 3 characters
            // are consumed, and the 'm' in "am/pm" means 5.
            i += pattern[i + 1] == QLatin1Char('/') ? 3 : 5;
            continue;
        }
        // Non-letters such as ':' leave afterHour as it is, so in "hh:mm" the m still reads as
        // minutes.
        if (!c.isLetter()) {
            if (c == QLatin1Char('\''))
                out += QLatin1String("''");
            else
                out += c;
            ++i;
            continue;
        }
        const QChar lower = c.toLower();
        const int run = RunLength(pattern, i, lower);
        int used = run;
        switch (lower.unicode()) {
            case 'd':
                // "ddddd" and "dddddd" name the desktop's own date formats, which a pattern cannot carry
                // here.
                used = std::min(run, run >= 5 ? 6 : 4);
                if (used >= 5)
                    AppendLiteral(out, pattern.mid(i, used));
                else
                    out += QString(used, QLatin1Char('d'));
                afterHour = false;
                break;
            case 'm':
                // With no hour just before it, m is the month, so "mm/dd" gives "MM/dd". A run of
                // 5 gives "MMMM" and then "M" on the next pass.
                if (afterHour) {
                    used = std::min(run, 2);
                    out += QString(used, QLatin1Char('m'));
                } else {
                    used = std::min(run, 4);
                    out += QString(used, QLatin1Char('M'));
                }
                afterHour = false;
                break;
            case 'y':
                // The whole run is consumed here, so "y" widens to "yy" and "yyyyy" shrinks to
                // "yyyy".
                out += run <= 2 ? QLatin1String("yy") : QLatin1String("yyyy");
                afterHour = false;
                break;
            case 'h':
                used = std::min(run, 2);
                out += QString(used, QLatin1Char('h'));
                afterHour = true;
                break;
            case 'n':
                used = std::min(run, 2);
                out += QString(used, QLatin1Char('m'));
                afterHour = false;
                break;
            case 's':
                used = std::min(run, 2);
                out += QString(used, QLatin1Char('s'));
                afterHour = false;
                break;
            case 'z':
                // A run of 2 takes one z, so "zz" comes out as "zz" over two passes; 3 or more
                // take "zzz".
                used = run >= 3 ? 3 : 1;
                out += QString(used, QLatin1Char('z'));
                afterHour = false;
                break;
            default:
                AppendLiteral(out, pattern.mid(i, run));
                break;
        }
        i += used;
    }
    return out;
}

}  // namespace quelvin
