/*
 * Drives the login attempts and the forced password change through LoginDialogs' functions, so the
 * same order of prompts and boxes runs with real windows or test tables.
 */
#include "ui/login/LoginLoop.h"

namespace quelvin {

namespace {

bool LoggedIn(LoginLevel level) {
    return level == LoginLevel::User || level == LoginLevel::Administrator;
}

}  // namespace

// Any result other than 1 or 7 counts as cancelled. Refusals have no limit: each shows 424 and
// opens the page again.
int ChangePasswordLoop(const LoginDialogs& dialogs, const std::string& userName, int firstText) {
    int text = firstText;
    while (true) {
        if (text != 0) dialogs.Box(text);
        const int result = dialogs.ChangePassword(userName);
        if (result == kPasswordChanged) {
            dialogs.Box(kTextPasswordChanged);
            return kPasswordChanged;
        }
        if (result != kPasswordChangeRefused) return kPasswordChangeCancelled;
        text = kTextPasswordRefused;
    }
}

// Example: five wrong passwords show 426 five times, then 427, and return None. A cancel (any
// other non-login level) returns None at once, with no box.
LoginResult LoginLoop(const LoginDialogs& dialogs, int verticalOffset, int horizontalOffset) {
    for (int attempt = 1; attempt <= kLoginAttempts; ++attempt) {
        std::string userName;
        bool mustChange = false;
        const LoginLevel level = dialogs.Prompt(userName, mustChange, verticalOffset, horizontalOffset);
        if (LoggedIn(level)) {
            if (mustChange &&
                ChangePasswordLoop(dialogs, userName, kTextPasswordTooShort) != kPasswordChanged)
                return {};
            return {level, userName};
        }
        if (level != LoginLevel::UnknownUser && level != LoginLevel::WrongPassword) return {};
        dialogs.Box(kTextLoginFailed);
    }
    dialogs.Box(kTextTooManyAttempts);
    return {};
}

}  // namespace quelvin
