#include "ui/widgets/CaliperNameFilter.h"

namespace quelvin {

bool CaliperNameFilter::Allowed(QChar c) {
    const char16_t u = c.unicode();
    return u != u'|' && u >= 0x20 && !(u >= 0x7F && u <= 0x9F);
}

QValidator::State CaliperNameFilter::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (Allowed(input.at(i)))
            kept.append(input.at(i));
        else if (i < pos)
            --newPos;
    }
    input = kept;
    pos = newPos;
    return Acceptable;
}

}  // namespace quelvin
