#pragma once
// TAutoLogoff: locks the main window after a period without keyboard or mouse activity and asks for a login
// when the program is activated again.
//
// It works over the main window's login state (PasswordProtection, AutoLogoffMinutes, Locked, LoginPromptUp,
// KeyboardWatch, MouseWatch, StartPictureBeforeLock) and its AutoLogoffTimer; TfrmMain's RestartAutoLogoff,
// WatchActivity, AutoLogoffTimerTimer and TheApplicationActivate forward here.

#include "clinic/users/PasswordFile.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace quelvin {

class TfrmMain;

class TAutoLogoff : public QObject {
public:
    // The login asked after a lock (0: failed or cancelled) and the end of the run after a failed one.
    using LoginFunction = std::function<LoginLevel()>;
    using EndRunFunction = std::function<void()>;

    static constexpr int kMinuteMs = 60000;

    explicit TAutoLogoff(TfrmMain& window);
    ~TAutoLogoff() override;
    TAutoLogoff(const TAutoLogoff&) = delete;
    TAutoLogoff& operator=(const TAutoLogoff&) = delete;

    // Milliseconds per auto-logoff minute (60000 in the program; tests shorten it).
    void SetMinuteLength(int milliseconds) { minuteMs_ = milliseconds; }
    int MinuteLength() const { return minuteMs_; }
    // Default: the main window's Login with offsets 0 and 0.
    void SetLoginFunction(LoginFunction login);
    // Default: the main window closes and the event loops end; the program sets its own end of the run.
    void SetEndRunFunction(EndRunFunction endRun);

    void Restart();
    void WatchActivity(bool on);
    // The period has passed without activity.
    void Lock();
    // The application was activated (or the main window restored).
    void ApplicationActivate();
    // From now on activation and the main window's restore call the window's TheApplicationActivate.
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
    void EndRun();

    TfrmMain& window_;
    int minuteMs_ = kMinuteMs;
    LoginFunction login_;
    EndRunFunction endRun_;
    std::vector<LockedWindow> lockedWindows_;
    bool activating_ = false;
    bool hookInstalled_ = false;
    bool restoring_ = false;  // our own restore of the main window is no activation
};

// The main window's TAutoLogoff, made on first use.
TAutoLogoff& AutoLogoffOf(TfrmMain& window);

}  // namespace quelvin
