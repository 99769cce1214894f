#pragma once
// Date and time display patterns of the language library ("mm/dd/yyyy hh:nn", "n" the minutes) turned into
// Qt's (`QDateTimeEdit::setDisplayFormat`, `QDateTime::toString`): "mm/dd/yyyy" gives "MM/dd/yyyy".

#include <QString>

namespace quelvin {

// d..dddd, m..mmmm (minutes after an hour), yy / yyyy, h, hh, n, nn, s, ss, z, zzz and "am/pm" / "a/p" become
// Qt's specifiers; text quoted with ' or " stays literal, and so does every other letter (quoted for Qt);
// other characters pass through as they are.
QString DatePatternToQtFormat(const QString& pattern);

}  // namespace quelvin
