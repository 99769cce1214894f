#include "ui/login/UserCommands.h"

#include "core/runtime/ResourceDLL.h"
#include "platform/MessageBoxes.h"
#include "platform/TerminationSignals.h"
#include "ui/MainWindow.h"
#include "ui/users/DlgPasswordMaint.h"
#include "ui/users/DlgPasswordPrompt.h"

#include <QScopeGuard>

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

void UsersCommand(TfrmMain& window) {
    if (window.PasswordProtection) {
        if (window.UserLevel != LoginLevel::Administrator) return;
    } else if (window.Login(0, 0) != LoginLevel::Administrator) {
        return;
    }
    ShowUserMaintenance(window.UserName);
    if (!window.LoadPasswordSettings()) {
        window.close();  // the run ends as after Exit
        return;
    }
    // New minutes or a new protection switch count from now, not from the next key or mouse move.
    window.RestartAutoLogoff();
}

void ChangePasswordCommand(TfrmMain& window) {
    window.WatchActivity(false);
    const auto watchAgain = qScopeGuard([&window] { window.WatchActivity(true); });
    ChangePasswordLoop(ProgramLoginDialogs(), window.UserName, 0);
}

void ChangeUserCommand(TfrmMain& window) {
    window.Login(0, 0);
}

}  // namespace quelvin
