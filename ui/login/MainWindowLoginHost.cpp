// The login view's services over the main window.
#include "ui/login/MainWindowLoginHost.h"

#include "clinic/users/PasswordFile.h"
#include "platform/MessageBoxes.h"
#include "ui/MainWindow.h"
#include "ui/actions/CommandFileStart.h"
#include "ui/login/UserCommands.h"
#include "ui/users/DlgPasswordMaint.h"

#include "ui_MainWindow.h"

namespace quelvin {

namespace {

// Each service forwards either to the main window, held by reference, or to the program-wide
// function of the same name. The window must therefore outlive the host.
class LoginHost final : public LoginServices {
public:
    explicit LoginHost(TfrmMain& window) : window_(window) {}

    LoginDialogs Dialogs() override { return ProgramLoginDialogs(); }
    // Qualified with the namespace so the call goes to the free function rather than back into
    // this override.
    void ShowUserMaintenance(const std::string& userName) override { quelvin::ShowUserMaintenance(userName); }
    std::string UsersFile() override { return PasswordFileName(); }
    void Log(const std::string& line) override { window_.Log(line); }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        quelvin::ShowWarning(caption, text);
    }
    // Unattended means automation mode is on or a command file was given. This is the same test
    // the window's own start-up warning uses.
    bool Unattended() override { return window_.AutomationMode() || !CommandFileName().empty(); }
    bool StartPictureShown() override { return window_.StartPictureShown(); }
    void ShowStartPicture(bool on) override { window_.ShowStartPicture(on); }
    void AppRestore() override { window_.AppRestore(); }

private:
    TfrmMain& window_;
};

}  // namespace

std::unique_ptr<LoginServices> MainWindowLoginHost(TfrmMain& window) {
    return std::make_unique<LoginHost>(window);
}

// The view locks the window itself and switches its three user menus. Its timer and users-file
// watch become children of this window, and it gets a fresh host over the same window.
std::unique_ptr<LoginView> MakeMainWindowLogin(TfrmMain& window) {
    const Ui::frmMain& ui = window.Form();
    LoginWidgets w;
    w.Window = &window;
    w.miPasswordMaint = ui.miPasswordMaint;
    w.miChangePassword = ui.miChangePassword;
    w.miChangeUser = ui.miChangeUser;
    return std::make_unique<LoginView>(w, MainWindowLoginHost(window));
}

}  // namespace quelvin
