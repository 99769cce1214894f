#include "ui/login/UserCommands.h"

#include "core/runtime/ResourceDLL.h"
#include "platform/MessageBoxes.h"
#include "platform/TerminationSignals.h"
#include "ui/users/DlgPasswordPrompt.h"

namespace quelvin {

LoginDialogs ProgramLoginDialogs() {
    LoginDialogs dialogs;
    // Once the run has been asked to end from outside, the dialogs still to come count as cancelled: the
    // handling closed what was open then (a box, or nothing yet while the splash was being shown).
    dialogs.Prompt = [](std::string& userName, bool& mustChange, int vertical, int horizontal) {
        if (TerminationSignals::Received()) return LoginLevel::None;
        return ShowLoginPrompt(userName, mustChange, vertical, horizontal);
    };
    dialogs.ChangePassword = [](const std::string& userName) {
        if (TerminationSignals::Received()) return kPasswordChangeCancelled;
        return ShowChangePassword(userName);
    };
    dialogs.Box = [](int text) {
        if (text == kTextLoginFailed || text == kTextTooManyAttempts)
            ShowWarning("", GetResourceString(text));
        else
            ShowInformation("", GetResourceString(text));
    };
    return dialogs;
}

}  // namespace quelvin
