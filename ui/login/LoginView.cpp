// The logged-in state: the users file's switch and minutes and the menus that follow them, the login over
// LoginLoop, the user commands, the auto-logoff's lock and the login on activation, and the users-file watch.
#include "ui/login/LoginView.h"

#include "core/runtime/ResourceDLL.h"
#include "platform/FolderWatch.h"
#include "platform/ModalDialogs.h"
#include "platform/SlotGuard.h"
#include "ui/StartupTexts.h"
#include "ui/users/DlgPasswordMaint.h"
#include "ui/users/DlgPasswordPrompt.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <utility>

namespace quelvin {

namespace {

bool IsRestoreFromMinimised(const QWidget& widget, const QEvent& event) {
    const auto& change = static_cast<const QWindowStateChangeEvent&>(event);
    return change.oldState().testFlag(Qt::WindowMinimized) && !widget.isMinimized();
}

// Windows the user works in: the lock leaves menus, tool tips and the like alone.
bool IsUserWindow(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

}  // namespace

LoginView::LoginView(const LoginWidgets& widgets, std::unique_ptr<LoginServices> services)
    : w_(widgets), services_(std::move(services)) {
    timer_ = new QTimer(w_.Window);
    timer_->setObjectName(QStringLiteral("AutoLogoffTimer"));
    watch_ = new FolderWatch(w_.Window);
    watch_->setObjectName(QStringLiteral("ShellNotify"));
    login_ = [this] { return Login(0, 0); };
    // The program replaces this with its own end of the run at the first showing.
    endRun_ = [this] {
        if (w_.Window != nullptr) w_.Window->close();
        QCoreApplication::quit();
    };
    connect(timer_, &QTimer::timeout, this, [this] { Guarded([this] { Lock(); })(); });
    if (qApp != nullptr) qApp->installEventFilter(this);
}

LoginView::~LoginView() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

void LoginView::UseServices(std::unique_ptr<LoginServices> services) {
    services_ = std::move(services);
}

// ---- The users file and the login ----

bool LoginView::LoadUsersFile(bool atStartUp) {
    PasswordFile file(services_->UsersFile());
    if (!file.Load()) {
        const std::string text = GetResourceString(kTextUsersFileUnreadable);
        services_->Log(text);
        services_->ShowWarning("", text);
        return false;
    }
    if (atStartUp) {
        // A damaged entry locks its user out, silently otherwise. The box would stop a run nobody attends.
        const std::vector<std::string> warnings = UsersFileWarnings(file);
        for (const std::string& warning : warnings) services_->Log(warning);
        if (!warnings.empty() && !services_->Unattended()) {
            std::string text;
            for (const std::string& warning : warnings) text += (text.empty() ? "" : "\n\n") + warning;
            services_->ShowWarning(startup::FailureCaption, text);
        }
    }
    ApplyUsersSettings(file.PasswordsInUse, file.AutoLogoffMinutes);
    return true;
}

void LoginView::ApplyUsersSettings(bool protection, int32_t minutes) {
    autoLogoffMinutes_ = minutes;
    passwordProtection_ = protection;
    SetMenus();
}

void LoginView::SetMenus() {
    w_.miChangePassword->setVisible(passwordProtection_);
    w_.miChangeUser->setVisible(passwordProtection_);
    w_.miPasswordMaint->setVisible(!passwordProtection_ || userLevel_ == LoginLevel::Administrator);
}

LoginLevel LoginView::Login(int verticalOffset, int horizontalOffset) {
    loginPromptUp_ = true;
    WatchActivity(false);
    // The activity watch and the menus come back on every way out.
    const auto finish = qScopeGuard([this] {
        WatchActivity(true);
        loginPromptUp_ = false;
        SetMenus();
    });
    const LoginResult result = LoginLoop(services_->Dialogs(), verticalOffset, horizontalOffset);
    if (result.Level != LoginLevel::None) {
        userName_ = result.UserName;
        userLevel_ = result.Level;
    }
    return result.Level;
}

// ---- The user commands ----

void LoginView::UsersCommand() {
    if (passwordProtection_) {
        if (userLevel_ != LoginLevel::Administrator) return;
    } else if (Login(0, 0) != LoginLevel::Administrator) {
        return;
    }
    services_->ShowUserMaintenance(userName_);
    if (!LoadUsersFile()) {
        if (w_.Window != nullptr) w_.Window->close();  // the run ends as after Exit
        return;
    }
    // New minutes or a new protection switch count from now, not from the next key or mouse move.
    RestartAutoLogoff();
}

void LoginView::ChangePasswordCommand() {
    WatchActivity(false);
    const auto watchAgain = qScopeGuard([this] { WatchActivity(true); });
    ChangePasswordLoop(services_->Dialogs(), userName_, 0);
}

void LoginView::ChangeUserCommand() {
    Login(0, 0);
}

// ---- The users-file watch ----

void LoginView::WatchUsersFile(const std::string& usersFile) {
    const std::filesystem::path path(usersFile);
    if (!watch_->Start(path.parent_path().string(), path.filename().string())) {
        services_->Log("Users file not watched: " + path.parent_path().string());
        return;
    }
    disconnect(watch_, &FolderWatch::Changed, this, nullptr);
    connect(watch_, &FolderWatch::Changed, this, [this](FolderWatch::Change change) {
        switch (change) {
            case FolderWatch::Change::Created:
                UsersFileChanged("Attempt to create password file.");
                break;
            case FolderWatch::Change::Deleted:
                UsersFileChanged("Attempt to delete password file.");
                break;
            case FolderWatch::Change::Renamed:
                UsersFileChanged("Attempt to rename password file.");
                break;
        }
    });
    // The program's own save replaces the file by a rename: the watch takes the new file as expected.
    SetUsersFileSaveHook([watch = QPointer<FolderWatch>(watch_)](const std::string&) {
        if (watch) watch->Expect();
    });
}

// The run ends: open dialogs close as by Cancel, without their questions (the users dialog's unsaved
// changes go), the window closes and the event loop ends, also when the window was never shown.
void LoginView::UsersFileChanged(const char* line) {
    watch_->Stop();
    services_->Log(line);
    CloseModalDialogs(2);
    if (w_.Window != nullptr) w_.Window->close();
    QCoreApplication::quit();
}

// ---- The auto-logoff ----

void LoginView::SetLoginFunction(LoginFunction login) {
    login_ = std::move(login);
}

void LoginView::SetEndRunFunction(EndRunFunction endRun) {
    endRun_ = std::move(endRun);
}

bool LoginView::Running() const {
    return autoLogoffMinutes_ > 0 && passwordProtection_;
}

void LoginView::RestartAutoLogoff() {
    timer_->stop();
    if (!Running()) return;
    // Minutes come from the users file: a huge value waits as long as a timer can, not a wrapped-around time.
    const int64_t period = int64_t{autoLogoffMinutes_} * minuteMs_;
    timer_->start(static_cast<int>(std::clamp<int64_t>(period, 1, INT_MAX)));
}

void LoginView::WatchActivity(bool on) {
    timer_->stop();
    if (on && autoLogoffMinutes_ > 0) RestartAutoLogoff();
    keyboardWatch_ = on;
    mouseWatch_ = on;
}

void LoginView::Lock() {
    TfrmPasswordPrompt* prompt = loginPromptUp_ ? LoginPromptHandle() : nullptr;
    if (prompt != nullptr) prompt->setWindowState(prompt->windowState() | Qt::WindowMinimized);
    // Closed with 2 and no question: a question at lock time would wait for a user who has gone.
    CancelUserMaintenanceForLock();

    // A second lock (the watch was switched on again while locked) keeps what the first one remembered.
    const bool alreadyLocked = locked_;
    locked_ = true;
    WatchActivity(false);
    if (!alreadyLocked) {
        startPictureBeforeLock_ = services_->StartPictureShown();
        lockedWindows_.clear();
    }
    services_->ShowStartPicture(true);

    // Every window first, then disable: disabling the main window also disables the dialogs it owns.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == prompt || !widget->isVisible() || !IsUserWindow(*widget)) continue;
        const bool known =
            std::any_of(lockedWindows_.begin(), lockedWindows_.end(),
                        [widget](const LockedWindow& locked) { return locked.Widget == widget; });
        if (!known) lockedWindows_.push_back({widget, widget->windowState(), widget->isEnabled()});
    }
    w_.Window->setEnabled(false);
    for (const LockedWindow& locked : lockedWindows_) {
        QWidget* widget = locked.Widget.data();
        if (widget == nullptr) continue;
        widget->setEnabled(false);
        widget->setWindowState(locked.State | Qt::WindowMinimized);
    }
}

void LoginView::Unlock() {
    locked_ = false;
    services_->ShowStartPicture(startPictureBeforeLock_);
    w_.Window->setEnabled(true);

    // The main window first, so that the dialogs come back above it.
    std::stable_partition(lockedWindows_.begin(), lockedWindows_.end(),
                          [this](const LockedWindow& locked) { return locked.Widget == w_.Window; });
    for (const LockedWindow& locked : lockedWindows_) {
        QWidget* widget = locked.Widget.data();
        if (widget == nullptr) continue;
        widget->setEnabled(locked.Enabled);
        widget->setWindowState(locked.State);
        if (widget->isHidden()) widget->show();
    }
    lockedWindows_.clear();
    QWidget* top = QApplication::activeModalWidget();
    if (top == nullptr && w_.Window->isVisible()) top = w_.Window;
    if (top != nullptr) {
        top->raise();
        top->activateWindow();
    }
    WatchActivity(true);
}

void LoginView::ApplicationActivate() {
    // The login shown from here activates the application again.
    if (activating_) {
        if (locked_) w_.Window->hide();
        return;
    }
    activating_ = true;
    const auto leave = qScopeGuard([this] { activating_ = false; });

    if (locked_) {
        const LoginLevel level = login_ ? login_() : LoginLevel::None;
        if (level != LoginLevel::User && level != LoginLevel::Administrator) {
            EndRunAfterLock();
            return;
        }
        restoring_ = true;
        const auto restored = qScopeGuard([this] { restoring_ = false; });
        Unlock();
    }
    if (!loginPromptUp_) services_->AppRestore();
}

void LoginView::InstallActivationHook() {
    if (hookInstalled_) return;
    hookInstalled_ = true;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) return;
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) QueueActivation();
    });
}

void LoginView::QueueActivation() {
    // Not from inside Qt's own state-change handling: the login runs a modal loop.
    QMetaObject::invokeMethod(this, Guarded([this] { ApplicationActivate(); }), Qt::QueuedConnection);
}

void LoginView::RestorePrompt() {
    TfrmPasswordPrompt* prompt = LoginPromptHandle();
    if (prompt == nullptr) return;
    prompt->setWindowState(prompt->windowState() & ~Qt::WindowMinimized);
    prompt->show();
    prompt->raise();
    prompt->activateWindow();
}

void LoginView::EndRunAfterLock() {
    lockedWindows_.clear();
    if (endRun_) endRun_();
}

bool LoginView::eventFilter(QObject* watched, QEvent* event) {
    bool keyboard = false;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            keyboard = true;
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            break;
        case QEvent::WindowStateChange: {
            if (!watched->isWidgetType()) return false;
            const auto* widget = static_cast<const QWidget*>(watched);
            if (!widget->isWindow() || !IsRestoreFromMinimised(*widget, *event)) return false;
            if (loginPromptUp_ && widget != LoginPromptHandle()) RestorePrompt();
            if (hookInstalled_ && !restoring_ && widget == w_.Window) QueueActivation();
            return false;
        }
        default:
            return false;
    }
    if (!Running()) {
        if (timer_->isActive()) timer_->stop();
        return false;
    }
    if (keyboard ? keyboardWatch_ : mouseWatch_) RestartAutoLogoff();
    return false;
}

}  // namespace quelvin
