#pragma once
// The caliper name edit's filter: the study file separates a caliper's fields with "|" and keeps one caliper
// per line, so "|" and control characters are dropped as they are typed or pasted; the rest of the text
// stays.

#include <QValidator>

namespace quelvin {

class CaliperNameFilter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // Removes the characters a name cannot hold, moving the cursor back over those before it; Acceptable.
    State validate(QString& input, int& pos) const override;
    static bool Allowed(QChar c);
};

}  // namespace quelvin
