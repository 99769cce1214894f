// The main window's users file and login: the protection switch, the auto-logoff minutes, the menus that
// follow them, and TfrmMain::Login over LoginLoop.
#include "core/runtime/ResourceDLL.h"
#include "platform/MessageBoxes.h"
#include "ui/MainWindow.h"
#include "ui/StartupTexts.h"
#include "ui/actions/CommandFileStart.h"
#include "ui/login/LoginLoop.h"
#include "ui/login/UserCommands.h"

#include "ui_MainWindow.h"

#include <QScopeGuard>

namespace quelvin {

bool TfrmMain::LoadPasswordSettings(bool atStartUp) {
    PasswordFile file(PasswordFileName());
    if (!file.Load()) {
        const std::string text = GetResourceString(kTextUsersFileUnreadable);
        Log(text);
        ShowWarning("", text);
        return false;
    }
    if (atStartUp) {
        // A damaged entry locks its user out, silently otherwise. The box would stop a run nobody attends.
        const std::vector<std::string> warnings = UsersFileWarnings(file);
        for (const std::string& warning : warnings) Log(warning);
        if (!warnings.empty() && !AutomationMode() && CommandFileName().empty()) {
            std::string text;
            for (const std::string& warning : warnings) text += (text.empty() ? "" : "\n\n") + warning;
            ShowWarning(startup::FailureCaption, text);
        }
    }
    AutoLogoffMinutes = file.AutoLogoffMinutes;
    PasswordProtection = file.PasswordsInUse;
    SetPasswordMenus();
    return true;
}

void TfrmMain::SetPasswordMenus() {
    ui->miChangePassword->setVisible(PasswordProtection);
    ui->miChangeUser->setVisible(PasswordProtection);
    ui->miPasswordMaint->setVisible(!PasswordProtection || UserLevel == LoginLevel::Administrator);
}

// The user changes only on a successful login. The activity watch is off while the prompt is up, and comes
// back with the menus on every way out.
LoginLevel TfrmMain::Login(int verticalOffset, int horizontalOffset) {
    LoginPromptUp = true;
    WatchActivity(false);
    const auto finish = qScopeGuard([this] {
        WatchActivity(true);
        LoginPromptUp = false;
        SetPasswordMenus();
    });
    const LoginResult result = LoginLoop(ProgramLoginDialogs(), verticalOffset, horizontalOffset);
    if (result.Level != LoginLevel::None) {
        UserName = result.UserName;
        UserLevel = result.Level;
    }
    return result.Level;
}

}  // namespace quelvin
