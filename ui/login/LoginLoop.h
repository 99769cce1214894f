#pragma once
// The login's steps without a window: up to five attempts at the login prompt, the forced change of a
// password that is too short, and the boxes in between. The dialogs and the boxes come in as functions, so
// the main window passes the real ones and tests pass tables.

#include "clinic/users/PasswordFile.h"

#include <functional>
#include <string>

namespace quelvin {

// Texts of the language library the login shows.
inline constexpr int kTextPasswordTooShort = 423;
inline constexpr int kTextPasswordRefused = 424;
inline constexpr int kTextPasswordChanged = 425;
inline constexpr int kTextLoginFailed = 426;
inline constexpr int kTextTooManyAttempts = 427;
inline constexpr int kTextUsersFileUnreadable = 433;

inline constexpr int kLoginAttempts = 5;

// Results of the change-password page.
inline constexpr int kPasswordChanged = 1;
inline constexpr int kPasswordChangeCancelled = 2;
inline constexpr int kPasswordChangeRefused = 7;

struct LoginDialogs {
    // The login prompt (ShowLoginPrompt): the level, the name typed and whether the password must change.
    std::function<LoginLevel(std::string& userName, bool& mustChange, int verticalOffset,
                             int horizontalOffset)>
        Prompt;
    // The change-password page for a user (ShowChangePassword): 1 changed, 2 cancelled, 7 refused.
    std::function<int(const std::string& userName)> ChangePassword;
    // A box with a text of the language library, by number.
    std::function<void(int text)> Box;
};

struct LoginResult {
    LoginLevel Level = LoginLevel::None;  // None: cancelled or failed
    std::string UserName;                 // set for User and Administrator only
};

// The attempts: a cancel stops with None; an unknown user or a wrong password shows text 426 and tries again,
// five times at most, then text 427 and None; a user whose password must change changes it first
// (ChangePasswordLoop with text 423), and cancelling that gives None.
LoginResult LoginLoop(const LoginDialogs& dialogs, int verticalOffset, int horizontalOffset);

// The change-password page until it is changed or cancelled: `firstText` (0: none) before the first showing,
// text 424 before each showing after a refusal, text 425 after the change. Returns 1 or 2.
int ChangePasswordLoop(const LoginDialogs& dialogs, const std::string& userName, int firstText);

}  // namespace quelvin
