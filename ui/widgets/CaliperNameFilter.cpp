/*
 * Accepts every name: "|", characters below 0x20 and those from 0x7F to 0x9F are dropped, so
 * validate never reports Intermediate or Invalid.
 */
#include "ui/widgets/CaliperNameFilter.h"

#include "ui/widgets/DropCharacters.h"

namespace quelvin {

bool CaliperNameFilter::Allowed(QChar c) {
    const char16_t u = c.unicode();
    return u != u'|' && u >= 0x20 && !(u >= 0x7F && u <= 0x9F);
}

QValidator::State CaliperNameFilter::validate(QString& input, int& pos) const {
    DropCharacters(input, pos, Allowed);
    return Acceptable;
}

}  // namespace quelvin
