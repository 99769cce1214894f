#pragma once
// The main window's user commands (entries PasswordMaintenance, ChangePassword, ChangeUser) and the real
// dialogs and boxes the login runs on.

#include "ui/login/LoginLoop.h"

namespace quelvin {

class TfrmMain;

// ShowLoginPrompt, ShowChangePassword, and the boxes: texts 423 to 425 as information, 426 and 427 as
// warnings.
LoginDialogs ProgramLoginDialogs();

// Users: with protection on only an administrator gets the users dialog; with protection off a login comes
// first and only an administrator's gets it. Afterwards the users file is read again; an unreadable one
// closes the main window (the run ends as after Exit).
void UsersCommand(TfrmMain& window);
// Change password: the logged-in user's change-password page until it is changed or cancelled, with the
// activity watch off meanwhile.
void ChangePasswordCommand(TfrmMain& window);
// Change user: a login; a failed one keeps the previous user.
void ChangeUserCommand(TfrmMain& window);

}  // namespace quelvin
