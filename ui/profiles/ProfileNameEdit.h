#pragma once
// In-place editing of profile names: the characters that would break the settings file's section header
// ("[", "]", "=", control characters, a leading ";") are dropped as they are typed or pasted, so the rest of
// a pasted name stays.

#include <QValidator>

namespace quelvin {

class ProfileNameValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // Takes the breaking characters out of `input` (the cursor kept where it was in the rest); always
    // Acceptable.
    State validate(QString& input, int& pos) const override;
};

// The text without the characters a profile name cannot hold, and the cursor moved to match.
QString WithoutProfileNameBreakers(const QString& text, int& cursor);

}  // namespace quelvin
