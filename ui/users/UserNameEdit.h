#pragma once
// The name edit of the users dialog: characters a users-file name cannot hold (control characters, "%",
// characters Windows-1252 lacks: the users file's IsUserNameCharacter) are dropped as they are typed or
// pasted; the rest of the text stays.

#include <QValidator>

namespace quelvin {

class UserNameFilter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // Removes the characters a name cannot hold, moving the cursor back over those before it; Acceptable.
    State validate(QString& input, int& pos) const override;
};

}  // namespace quelvin
