#pragma once
// The login view's services in the program: the real login dialogs, boxes and users dialog, the users file
// beside the program, and the main window's log, start picture and restore.

#include "ui/login/LoginView.h"

#include <memory>

namespace quelvin {

class TfrmMain;

std::unique_ptr<LoginServices> MainWindowLoginHost(TfrmMain& window);
// The window's login view: the window and its three user menus, the services above.
std::unique_ptr<LoginView> MakeMainWindowLogin(TfrmMain& window);

}  // namespace quelvin
