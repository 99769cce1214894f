#pragma once
// LoginView: the logged-in state of the main window. It owns who is logged in and at which level, the users
// file's protection switch and auto-logoff minutes, the lock and the activity watch, and the watch on the
// users file; it sets the three user menus and locks the window it is given. What lies outside (the login's
// dialogs and boxes, the users dialog, the users file's name, the log, the start picture, the readings'
// restore) it asks of LoginServices; the main window's implementation is MainWindowLoginHost.

#include "clinic/users/PasswordFile.h"
#include "ui/login/LoginLoop.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QTimer;
class QWidget;

namespace quelvin {

class FolderWatch;

// The widgets the view works on, by the form's component names.
struct LoginWidgets {
    QWidget* Window = nullptr;  // locked (disabled, minimised) after a period without activity
    QAction* miPasswordMaint = nullptr;
    QAction* miChangePassword = nullptr;
    QAction* miChangeUser = nullptr;
};

// What the view needs from outside it.
class LoginServices {
public:
    virtual ~LoginServices() = default;
    // The login prompt, the change-password page and the boxes between them.
    virtual LoginDialogs Dialogs() = 0;
    // The users dialog for the logged-in administrator.
    virtual void ShowUserMaintenance(const std::string& userName) = 0;
    // The users file beside the program.
    virtual std::string UsersFile() = 0;
    virtual void Log(const std::string& line) = 0;
    virtual void ShowWarning(const std::string& caption, const std::string& text) = 0;
    // Whether nobody attends the run (a command file or automation): start-up boxes stay in the log.
    virtual bool Unattended() = 0;
    // The window's start picture, which covers the pages while locked.
    virtual bool StartPictureShown() = 0;
    virtual void ShowStartPicture(bool on) = 0;
    // The window's restore after an activation (the readings graph's cursor and the like).
    virtual void AppRestore() = 0;
};

class LoginView : public QObject {
public:
    // The login asked after a lock (None: failed or cancelled) and the end of the run after a failed one.
    using LoginFunction = std::function<LoginLevel()>;
    using EndRunFunction = std::function<void()>;

    static constexpr int kMinuteMs = 60000;

    // Makes the auto-logoff timer ("AutoLogoffTimer") and the users-file watch ("ShellNotify") as children
    // of the window, which owns them.
    LoginView(const LoginWidgets& widgets, std::unique_ptr<LoginServices> services);
    ~LoginView() override;
    LoginView(const LoginView&) = delete;
    LoginView& operator=(const LoginView&) = delete;

    // Another set of services from now on (tests put recorders in).
    void UseServices(std::unique_ptr<LoginServices> services);

    // ---- The state ----
    const std::string& UserName() const { return userName_; }
    LoginLevel UserLevel() const { return userLevel_; }
    bool PasswordProtection() const { return passwordProtection_; }
    int32_t AutoLogoffMinutes() const { return autoLogoffMinutes_; }
    bool Locked() const { return locked_; }
    bool LoginPromptUp() const { return loginPromptUp_; }
    bool KeyboardWatch() const { return keyboardWatch_; }
    bool MouseWatch() const { return mouseWatch_; }
    QTimer* Timer() const { return timer_; }
    FolderWatch* UsersFileWatch() const { return watch_; }

    // ---- The users file and the login ----
    // Reads the protection switch and the minutes from the users file and sets the menus; false when the file
    // cannot be read (text 433 shown and logged; the caller ends the run). At start-up it also says which
    // users have a damaged entry and whether no administrator can log in (logged; shown unless unattended).
    bool LoadUsersFile(bool atStartUp = false);
    // The switch and the minutes as a users file gives them, and the menus set by them.
    void ApplyUsersSettings(bool protection, int32_t minutes);
    void SetMenus();
    // The user changes only on a successful login; the activity watch is off while the prompt is up.
    LoginLevel Login(int verticalOffset, int horizontalOffset);

    // ---- The user commands ----
    // Users: with protection on only an administrator gets the users dialog; with protection off a login
    // comes first and only an administrator's gets it. Afterwards the users file is read again; an
    // unreadable one closes the window (the run ends as after Exit).
    void UsersCommand();
    // Change password: the logged-in user's change-password page until it is changed or cancelled, with the
    // activity watch off meanwhile.
    void ChangePasswordCommand();
    // Change user: a login; a failed one keeps the previous user.
    void ChangeUserCommand();

    // ---- The users-file watch ----
    // Watches `usersFile` for being created, deleted or renamed by anyone else; this program's own saves
    // (SaveUsersFile) refresh the watch before it looks. Any such change stops the watch, logs its line and
    // ends the run (open dialogs closed as by Cancel, the window closed, the event loop ended).
    void WatchUsersFile(const std::string& usersFile);

    // ---- The auto-logoff ----
    // Milliseconds per auto-logoff minute (60000 in the program; tests shorten it).
    void SetMinuteLength(int milliseconds) { minuteMs_ = milliseconds; }
    // Default: Login with offsets 0 and 0.
    void SetLoginFunction(LoginFunction login);
    // Default: the window closes and the event loops end; the program sets its own end of the run.
    void SetEndRunFunction(EndRunFunction endRun);
    void RestartAutoLogoff();
    void WatchActivity(bool on);
    // The period has passed without activity.
    void Lock();
    // The application was activated (or the window restored).
    void ApplicationActivate();
    // From now on activation and the window's restore call ApplicationActivate.
    void InstallActivationHook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window the lock disabled and minimised, with what it was before.
    struct LockedWindow {
        QPointer<QWidget> Widget;
        Qt::WindowStates State;
        bool Enabled = true;
    };

    bool Running() const;
    void Unlock();
    void QueueActivation();
    void RestorePrompt();
    void EndRunAfterLock();
    void UsersFileChanged(const char* line);

    LoginWidgets w_;
    std::unique_ptr<LoginServices> services_;
    QTimer* timer_ = nullptr;       // owned by the window
    FolderWatch* watch_ = nullptr;  // owned by the window

    std::string userName_;
    LoginLevel userLevel_ = LoginLevel::None;
    bool passwordProtection_ = false;
    int32_t autoLogoffMinutes_ = 0;
    bool locked_ = false;
    bool loginPromptUp_ = false;
    bool keyboardWatch_ = false;
    bool mouseWatch_ = false;
    bool startPictureBeforeLock_ = false;

    int minuteMs_ = kMinuteMs;
    LoginFunction login_;
    EndRunFunction endRun_;
    std::vector<LockedWindow> lockedWindows_;
    bool activating_ = false;
    bool hookInstalled_ = false;
    bool restoring_ = false;  // our own restore of the window is no activation
};

}  // namespace quelvin
