// The auto-logoff on the real main window: activity restarts the timer, the lock disables and minimises every
// window (the users dialog closed without a question), the login on activation gives everything back, and a
// failed login ends the run.
#include "MainWindowFixture.h"

#include "core/fs/WholeFile.h"
#include "ui/MainWindowStartup.h"
#include "ui/login/LoginView.h"
#include "ui/login/MainWindowLoginHost.h"
#include "ui/users/DlgPasswordMaint.h"
#include "ui/users/DlgPasswordPrompt.h"

#include "support/Scoped.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

using namespace quelvin;
using mainwintest::MainWindowTest;

namespace {

using EventMaker = std::function<QEvent*()>;

QMouseEvent* Mouse(QEvent::Type type, Qt::MouseButton button) {
    const QPointF at(10, 10);
    return new QMouseEvent(type, at, at, button,
                           button == Qt::NoButton ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
}

QKeyEvent* Key(QEvent::Type type) {
    return new QKeyEvent(type, Qt::Key_Shift, Qt::NoModifier);
}

// Every kind of event that counts as activity.
const std::vector<std::pair<const char*, EventMaker>>& ActivityEvents() {
    static const std::vector<std::pair<const char*, EventMaker>> events = {
        {"key press", [] { return Key(QEvent::KeyPress); }},
        {"key release", [] { return Key(QEvent::KeyRelease); }},
        {"mouse move", [] { return Mouse(QEvent::MouseMove, Qt::NoButton); }},
        {"mouse press", [] { return Mouse(QEvent::MouseButtonPress, Qt::LeftButton); }},
        {"mouse release", [] { return Mouse(QEvent::MouseButtonRelease, Qt::LeftButton); }},
        {"double click", [] { return Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton); }},
        {"wheel",
         [] {
             const QPointF at(10, 10);
             return new QWheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                    Qt::NoScrollPhase, false);
         }},
    };
    return events;
}

std::string Bytes(const std::string& path) {
    std::string bytes;
    EXPECT_EQ(ReadWholeFileAt(path, bytes), 0) << path;
    return bytes;
}

// The window's login services with the window's restore recorded instead of run.
class RestoreRecorder final : public LoginServices {
public:
    RestoreRecorder(std::unique_ptr<LoginServices> program, std::vector<std::string>& calls)
        : program_(std::move(program)), calls_(calls) {}
    LoginDialogs Dialogs() override { return program_->Dialogs(); }
    void ShowUserMaintenance(const std::string& userName) override {
        program_->ShowUserMaintenance(userName);
    }
    std::string UsersFile() override { return program_->UsersFile(); }
    void Log(const std::string& line) override { program_->Log(line); }
    void ShowWarning(const std::string& caption, const std::string& text) override {
        program_->ShowWarning(caption, text);
    }
    bool Unattended() override { return program_->Unattended(); }
    bool StartPictureShown() override { return program_->StartPictureShown(); }
    void ShowStartPicture(bool on) override { program_->ShowStartPicture(on); }
    void AppRestore() override { calls_.push_back("AppRestore"); }

private:
    std::unique_ptr<LoginServices> program_;
    std::vector<std::string>& calls_;
};

class AutoLogoffTest : public MainWindowTest {
protected:
    AutoLogoffTest() {
        Logoff().ApplyUsersSettings(true, 1);
        Logoff().SetLoginFunction([this] {
            ++logins;
            if (onLogin) onLogin();
            return loginResult;
        });
        window->LoginState().UseServices(
            std::make_unique<RestoreRecorder>(MainWindowLoginHost(*window), Calls));
        window->show();
    }

    LoginView& Logoff() { return window->LoginState(); }
    // The window's first showing (which installs the activation hook), past the first run's setup.
    void FirstShowing() {
        const testsupport::CurrentFolder folder(dir.path());
        ConfigFile().SetFirstTime(false);
        window->StartUp();
    }
    QTimer* Timer() const { return window->LoginState().Timer(); }
    // The timer's period ends: through its own signal, as the event loop would deliver it.
    void Fire() { QMetaObject::invokeMethod(Timer(), "timeout"); }
    void Post(const EventMaker& make) {
        QCoreApplication::postEvent(window.get(), make());
        QCoreApplication::sendPostedEvents();
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(Calls.begin(), Calls.end(), call));
    }

    int logins = 0;
    LoginLevel loginResult = LoginLevel::User;
    std::function<void()> onLogin;
};

TEST_F(AutoLogoffTest, ActivityRestartsTheTimerWhileWatched) {
    Logoff().WatchActivity(true);
    EXPECT_TRUE(Timer()->isActive());
    EXPECT_EQ(Timer()->interval(), 60000);
    EXPECT_TRUE(Logoff().KeyboardWatch() && Logoff().MouseWatch());

    for (const auto& [name, make] : ActivityEvents()) {
        Timer()->stop();
        Post(make);
        EXPECT_TRUE(Timer()->isActive()) << name;
    }
    Timer()->stop();
    Post([] { return new QEvent(QEvent::User); });
    EXPECT_FALSE(Timer()->isActive()) << "no activity";

    Logoff().WatchActivity(false);
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_FALSE(Logoff().KeyboardWatch() || Logoff().MouseWatch());
    for (const auto& [name, make] : ActivityEvents()) {
        Post(make);
        EXPECT_FALSE(Timer()->isActive()) << name << " while the watch is off";
    }

    // On again: a full period of the current minutes.
    Logoff().ApplyUsersSettings(true, 3);
    Logoff().SetMinuteLength(1000);
    Logoff().WatchActivity(true);
    EXPECT_TRUE(Timer()->isActive());
    EXPECT_EQ(Timer()->interval(), 3000);
}

// A key the window's key preview takes (a typed key while a caliper is drawn) is activity all the same: the
// activity watch sees every key before the window does.
TEST_F(AutoLogoffTest, AKeyTheWindowsPreviewTakesStillRestartsTheTimer) {
    int previewed = 0;
    window->SetKeyPreview([&](int, Qt::KeyboardModifiers) {
        ++previewed;
        return true;
    });
    Logoff().WatchActivity(true);
    Timer()->stop();
    QWidget* focus = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(focus != nullptr && window->isAncestorOf(focus) ? focus : window.get(), &press);
    ASSERT_EQ(previewed, 1) << "the window's preview took the key";
    EXPECT_TRUE(Timer()->isActive());
}

TEST_F(AutoLogoffTest, NoMinutesOrNoProtectionNeverStarts) {
    const struct {
        int minutes;
        bool protection;
    } cases[] = {{0, true}, {-5, true}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << " minutes, protection " << c.protection);
        Logoff().ApplyUsersSettings(c.protection, c.minutes);
        Logoff().WatchActivity(true);
        EXPECT_FALSE(Timer()->isActive());
        Logoff().RestartAutoLogoff();
        EXPECT_FALSE(Timer()->isActive());
        Post(ActivityEvents().front().second);
        EXPECT_FALSE(Timer()->isActive());
        // A timer left running from before the change stops at the next activity.
        Timer()->start(60000);
        Post(ActivityEvents()[2].second);
        EXPECT_FALSE(Timer()->isActive());
    }
}

// The lock while a modal dialog is open; the login on activation brings both windows back as they were.
TEST_F(AutoLogoffTest, LockAndLoginGiveEverythingBack) {
    window->ShowStartPicture(false);
    Logoff().WatchActivity(true);
    QDialog other(window.get());
    other.setObjectName("other");
    bool ran = false;
    bool hiddenWhileReentered = false;
    QTimer::singleShot(0, &other, [&] {
        ran = true;
        Fire();
        EXPECT_TRUE(Logoff().Locked());
        EXPECT_FALSE(window->isEnabled());
        EXPECT_TRUE(window->isMinimized());
        EXPECT_TRUE(window->StartPictureShown());
        EXPECT_TRUE(other.isMinimized());
        EXPECT_FALSE(other.isEnabled());
        EXPECT_FALSE(Timer()->isActive());
        Post(ActivityEvents().front().second);
        EXPECT_FALSE(Timer()->isActive()) << "activity while locked";
        EXPECT_EQ(logins, 0);

        // The login dialog activates the program again while the first activation waits for it.
        onLogin = [&] {
            Logoff().ApplicationActivate();
            hiddenWhileReentered = window->isHidden();
        };
        Logoff().ApplicationActivate();
        EXPECT_EQ(logins, 1);
        EXPECT_TRUE(hiddenWhileReentered);
        EXPECT_FALSE(Logoff().Locked());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(window->isMinimized());
        EXPECT_FALSE(window->StartPictureShown());
        EXPECT_TRUE(other.isVisible());
        EXPECT_TRUE(other.isEnabled());
        EXPECT_FALSE(other.isMinimized());
        EXPECT_TRUE(Timer()->isActive());
        EXPECT_TRUE(Logoff().KeyboardWatch() && Logoff().MouseWatch());
        EXPECT_EQ(Count("AppRestore"), 1);
        other.done(1);
    });
    EXPECT_EQ(other.exec(), 1);
    EXPECT_TRUE(ran);

    // Without a lock an activation only restores.
    Logoff().ApplicationActivate();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(Count("AppRestore"), 2);
}

// The start picture's state before the lock (shown or not) comes back after it; a second period ending while
// locked (the watch switched on again by a transfer) keeps what the first lock remembered, not the locked
// state.
TEST_F(AutoLogoffTest, SecondLockKeepsTheRememberedState) {
    for (const bool startPicture : {true, false}) {
        SCOPED_TRACE(startPicture ? "start picture shown" : "pages shown");
        window->ShowStartPicture(startPicture);
        window->showMaximized();
        Logoff().WatchActivity(true);
        Fire();
        Logoff().WatchActivity(true);
        Fire();
        ASSERT_TRUE(Logoff().Locked());
        Logoff().ApplicationActivate();
        EXPECT_FALSE(Logoff().Locked());
        EXPECT_EQ(window->StartPictureShown(), startPicture);
        EXPECT_TRUE(window->isMaximized());
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isEnabled());
    }
}

// Minutes from the users file beyond what a timer holds wait as long as a timer can, instead of a period
// that wraps around to a negative or short one.
TEST_F(AutoLogoffTest, HugeMinutesWaitTheLongestPeriod) {
    Logoff().ApplyUsersSettings(true, 40000);  // 2 400 000 000 ms
    Logoff().WatchActivity(true);
    EXPECT_TRUE(Timer()->isActive());
    EXPECT_EQ(Timer()->interval(), std::numeric_limits<int>::max());
}

// Mend: the users dialog with unsaved changes closes with 2, without the question and without saving.
// Then a failed login ends the run.
TEST_F(AutoLogoffTest, LockClosesTheUsersDialogAndFailedLoginEndsTheRun) {
    SetDefaultHashIterations(1000);
    const std::string path = Path("_dedov.txt");
    {
        PasswordFile file(path);
        file.PasswordsInUse = true;
        file.AutoLogoffMinutes = 1;
        file.AddUser("admin", "admin-pw1", LoginLevel::Administrator);
        file.Save();
    }
    const std::string before = Bytes(path);
    Logoff().WatchActivity(true);
    bool changed = false;
    int closedWith = 0;
    QTimer::singleShot(0, [&] {
        TfrmPasswordMaint* open = UserMaintenanceHandle();
        if (open == nullptr) {
            ADD_FAILURE() << "no users dialog";
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->done(2);
            return;
        }
        open->findChild<QAbstractButton*>("btNewUser")->click();
        open->findChild<QLineEdit*>("edName")->setText("carol");
        open->findChild<QAbstractButton*>("btOkay_Edit")->click();
        changed = open->File().Modified();
        Boxes.clear();
        Fire();
        closedWith = open->result();
        if (open->isVisible()) {
            ADD_FAILURE() << "the lock left the users dialog open";
            open->done(1);
        }
    });
    EXPECT_FALSE(ShowUserMaintenance("admin", path));
    SetDefaultHashIterations(kProgramHashIterations);
    EXPECT_TRUE(changed);
    EXPECT_EQ(closedWith, 2);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    EXPECT_EQ(UserMaintenanceHandle(), nullptr);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_TRUE(Logoff().Locked());

    loginResult = LoginLevel::None;
    Logoff().ApplicationActivate();
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Logoff().Locked());
    EXPECT_EQ(Count("AppRestore"), 0);
}

// Once the activation hook is in (the first showing), restoring the locked main window asks the login, and
// so does the program becoming the active application. (The offscreen platform does not keep a window
// minimised: it reports it restored at the next turn of the event loop, as a user restoring it would.)
TEST_F(AutoLogoffTest, RestoringTheLockedWindowAsksTheLogin) {
    FirstShowing();
    Logoff().WatchActivity(true);
    Fire();
    ASSERT_TRUE(window->isMinimized());
    window->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(Logoff().Locked());
    EXPECT_TRUE(window->isEnabled());

    // (Hidden, so that no restore of the window can be what asks.)
    window->hide();
    QCoreApplication::processEvents();
    Fire();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Logoff().Locked());
    ASSERT_EQ(logins, 1);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QCoreApplication::processEvents();
    EXPECT_EQ(logins, 2);
    EXPECT_FALSE(Logoff().Locked());
}

// After the first showing a failed login after a lock ends the run as Exit does.
TEST_F(AutoLogoffTest, FailedLoginAfterTheFirstShowingEndsTheRun) {
    FirstShowing();
    Logoff().WatchActivity(true);
    Fire();
    loginResult = LoginLevel::None;
    Logoff().ApplicationActivate();
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(TerminationRequested());
    EXPECT_FALSE(window->isVisible());
}

// While the login prompt is up, restoring a window brings the prompt back; a lock minimises it.
TEST_F(AutoLogoffTest, RestoreBringsThePromptBack) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        TfrmPasswordPrompt* prompt = LoginPromptHandle();
        if (prompt == nullptr) {
            ADD_FAILURE() << "no prompt";
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->done(2);
            return;
        }
        ran = true;
        prompt->showMinimized();
        window->showMinimized();
        window->showNormal();
        EXPECT_FALSE(prompt->isMinimized());
        EXPECT_TRUE(prompt->isVisible());

        Fire();
        EXPECT_TRUE(prompt->isMinimized());
        EXPECT_TRUE(prompt->isEnabled());
        window->showNormal();
        EXPECT_FALSE(prompt->isMinimized());
        prompt->done(2);
    });
    EXPECT_EQ(Logoff().Login(0, 0), LoginLevel::None);  // the prompt is up meanwhile
    EXPECT_TRUE(ran);
}

// On a real timer, one second per minute: a key every 200 ms keeps the window unlocked; a minute without
// one locks it.
TEST_F(AutoLogoffTest, RealTimerLocksOnlyWithoutActivity) {
    Logoff().SetMinuteLength(1000);
    Logoff().WatchActivity(true);
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [this] { Post(ActivityEvents().front().second); });
    keys.start(200);
    QEventLoop loop;
    QTimer::singleShot(2500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(Logoff().Locked());
    keys.stop();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Logoff().Locked()) loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);  // a lock that never comes fails below
    loop.exec();
    EXPECT_TRUE(Logoff().Locked());
    EXPECT_FALSE(window->isEnabled());
}

}  // namespace
