/*
 * Locks the application after inactivity and unlocks it after a login. An application-wide event
 * filter restarts the main window's AutoLogoffTimer on keyboard or mouse events when the matching
 * watch flag is set. Lock disables and minimises each visible user window, remembering its state.
 * ApplicationActivate asks for a login while locked; on success Unlock restores those states,
 * otherwise the run ends. After InstallActivationHook, activation and the main window's restore
 * reach it through a queued call to the window's TheApplicationActivate.
 */
#include "ui/login/AutoLogoff.h"

#include "platform/SlotGuard.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowEntries.h"
#include "ui/users/DlgPasswordMaint.h"
#include "ui/users/DlgPasswordPrompt.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace quelvin {

namespace {

bool IsRestoreFromMinimised(const QWidget& widget, const QEvent& event) {
    // The caller has already checked that this is a WindowStateChange event, so the cast holds. It
    // is a restore when the window was minimised before the change and is not now.
    const auto& change = static_cast<const QWindowStateChangeEvent&>(event);
    return change.oldState().testFlag(Qt::WindowMinimized) && !widget.isMinimized();
}

// Windows the user works in: the lock leaves menus, tool tips and the like alone.
bool IsUserWindow(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

}  // namespace

// The timer is connected only if it exists now. A filter on qApp sees every object's events before
// they are delivered.
TAutoLogoff::TAutoLogoff(TfrmMain& window) : window_(window) {
    login_ = [this] { return window_.Login(0, 0); };
    // The program replaces this with its own end of the run at the first showing.
    endRun_ = [this] {
        window_.close();
        QCoreApplication::quit();
    };
    if (window_.AutoLogoffTimer != nullptr)
        connect(window_.AutoLogoffTimer, &QTimer::timeout, this,
                [this] { Guarded([this] { window_.AutoLogoffTimerTimer(); })(); });
    if (qApp != nullptr) qApp->installEventFilter(this);
}

TAutoLogoff::~TAutoLogoff() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

void TAutoLogoff::SetLoginFunction(LoginFunction login) {
    login_ = std::move(login);
}

void TAutoLogoff::SetEndRunFunction(EndRunFunction endRun) {
    endRun_ = std::move(endRun);
}

bool TAutoLogoff::Running() const {
    return window_.AutoLogoffMinutes > 0 && window_.PasswordProtection;
}

void TAutoLogoff::Restart() {
    // Stops first, so each call starts a full period; while not Running the timer stays stopped.
    QTimer* timer = window_.AutoLogoffTimer;
    if (timer == nullptr) return;
    timer->stop();
    if (!Running()) return;
    // Minutes come from the users file: a huge value waits as long as a timer can, not a wrapped-around time.
    const int64_t period = int64_t{window_.AutoLogoffMinutes} * minuteMs_;
    timer->start(static_cast<int>(std::clamp<int64_t>(period, 1, INT_MAX)));
}

void TAutoLogoff::WatchActivity(bool on) {
    // The watch flags decide which event kinds restart the timer in eventFilter.
    if (window_.AutoLogoffTimer != nullptr) window_.AutoLogoffTimer->stop();
    if (on && window_.AutoLogoffMinutes > 0) Restart();
    window_.KeyboardWatch = on;
    window_.MouseWatch = on;
}

void TAutoLogoff::Lock() {
    // An open login prompt is only minimised; it stays out of the remembered windows and stays
    // enabled.
    TfrmPasswordPrompt* prompt = window_.LoginPromptUp ? LoginPromptHandle() : nullptr;
    if (prompt != nullptr) prompt->setWindowState(prompt->windowState() | Qt::WindowMinimized);
    // Closed with 2 and no question: a question at lock time would wait for a user who has gone.
    CancelUserMaintenanceForLock();

    // A second lock (the watch was switched on again while locked) keeps what the first one remembered.
    const bool alreadyLocked = window_.Locked;
    window_.Locked = true;
    WatchActivity(false);
    if (!alreadyLocked) {
        window_.StartPictureBeforeLock = window_.StartPictureShown();
        lockedWindows_.clear();
    }
    window_.ShowStartPicture(true);

    // Every window first, then disable: disabling the main window also disables the dialogs it owns.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == prompt || !widget->isVisible() || !IsUserWindow(*widget)) continue;
        const bool known =
            std::any_of(lockedWindows_.begin(), lockedWindows_.end(),
                        [widget](const LockedWindow& locked) { return locked.Widget == widget; });
        if (!known) lockedWindows_.push_back({widget, widget->windowState(), widget->isEnabled()});
    }
    window_.setEnabled(false);
    // QPointer reads null for a window destroyed since, and that entry is skipped. Minimised is
    // added on top of the remembered state.
    for (const LockedWindow& locked : lockedWindows_) {
        QWidget* widget = locked.Widget.data();
        if (widget == nullptr) continue;
        widget->setEnabled(false);
        widget->setWindowState(locked.State | Qt::WindowMinimized);
    }
}

void TAutoLogoff::Unlock() {
    window_.Locked = false;
    window_.ShowStartPicture(window_.StartPictureBeforeLock);
    window_.setEnabled(true);

    // The main window first, so that the dialogs come back above it.
    std::stable_partition(lockedWindows_.begin(), lockedWindows_.end(),
                          [this](const LockedWindow& locked) { return locked.Widget == &window_; });
    // Each window gets back exactly its enabled flag and state; one hidden in the meantime is
    // shown again.
    for (const LockedWindow& locked : lockedWindows_) {
        QWidget* widget = locked.Widget.data();
        if (widget == nullptr) continue;
        widget->setEnabled(locked.Enabled);
        widget->setWindowState(locked.State);
        if (widget->isHidden()) widget->show();
    }
    lockedWindows_.clear();
    // Focus goes to the active modal dialog if there is one, otherwise to the main window when it
    // is visible.
    QWidget* top = QApplication::activeModalWidget();
    if (top == nullptr && window_.isVisible()) top = &window_;
    if (top != nullptr) {
        top->raise();
        top->activateWindow();
    }
    WatchActivity(true);
}

void TAutoLogoff::ApplicationActivate() {
    // The login shown from here activates the application again.
    if (activating_) {
        if (window_.Locked) window_.hide();
        return;
    }
    activating_ = true;
    const auto leave = qScopeGuard([this] { activating_ = false; });

    if (window_.Locked) {
        // Without a login function the level is None. Anything but User or Administrator ends the
        // run.
        const LoginLevel level = login_ ? login_() : LoginLevel::None;
        if (level != LoginLevel::User && level != LoginLevel::Administrator) {
            EndRun();
            return;
        }
        // restoring_ stops eventFilter from treating Unlock's own restore of the main window as a
        // new activation.
        restoring_ = true;
        const auto restored = qScopeGuard([this] { restoring_ = false; });
        Unlock();
    }
    if (!window_.LoginPromptUp && Entries().AppRestore) Entries().AppRestore(window_);
}

void TAutoLogoff::InstallActivationHook() {
    // The flag is set even when there is no QGuiApplication, so eventFilter still queues
    // activations on the main window's restore.
    if (hookInstalled_) return;
    hookInstalled_ = true;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) return;
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) QueueActivation();
    });
}

void TAutoLogoff::QueueActivation() {
    // Not from inside Qt's own state-change handling: the login runs a modal loop.
    QMetaObject::invokeMethod(this, Guarded([this] { window_.TheApplicationActivate(); }),
                              Qt::QueuedConnection);
}

void TAutoLogoff::RestorePrompt() {
    TfrmPasswordPrompt* prompt = LoginPromptHandle();
    if (prompt == nullptr) return;
    prompt->setWindowState(prompt->windowState() & ~Qt::WindowMinimized);
    prompt->show();
    prompt->raise();
    prompt->activateWindow();
}

void TAutoLogoff::EndRun() {
    // Clearing the list first means a later Unlock restores nothing.
    lockedWindows_.clear();
    if (endRun_) endRun_();
}

bool TAutoLogoff::eventFilter(QObject* watched, QEvent* event) {
    // Only key and mouse or wheel events count as activity. Window-state changes are handled
    // apart, and every event is passed on, since the filter returns false.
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
            // Restoring any other window while the login prompt is up brings the prompt back in
            // front.
            if (window_.LoginPromptUp && widget != LoginPromptHandle()) RestorePrompt();
            if (hookInstalled_ && !restoring_ && widget == &window_) QueueActivation();
            return false;
        }
        default:
            return false;
    }
    // When not Running, a timer still active is stopped, so no lock follows.
    if (!Running()) {
        if (window_.AutoLogoffTimer != nullptr && window_.AutoLogoffTimer->isActive())
            window_.AutoLogoffTimer->stop();
        return false;
    }
    if (keyboard ? window_.KeyboardWatch : window_.MouseWatch) Restart();
    return false;
}

TAutoLogoff& AutoLogoffOf(TfrmMain& window) {
    // Created on first use and owned by the window.
    if (!window.AutoLogoff) window.AutoLogoff = std::make_unique<TAutoLogoff>(window);
    return *window.AutoLogoff;
}

}  // namespace quelvin
