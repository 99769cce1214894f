// The main window's users file, login and user commands on the offscreen platform, against a real users
// file beside this program (its own output folder) and the real login, change-password and users dialogs,
// driven by their components' names. CTest runs the cases as parallel processes, so each holds a lock on
// the folder for its whole run.

#include "MainWindowFixture.h"

#include "clinic/users/PasswordFile.h"
#include "core/fs/FileLock.h"
#include "core/fs/ProgramFolder.h"
#include "ui/CommandLine.h"
#include "ui/MainWindowStartup.h"
#include "ui/login/LoginLoop.h"
#include "ui/login/LoginSplash.h"
#include "ui/login/LoginView.h"

#include "support/FormInput.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace quelvin;
using mainwintest::MainWindowTest;
using testsupport::Child;
using testsupport::Click;
using testsupport::Type;

// Acts on each modal window as it comes up, one step per window, and records the windows' names. A window
// that comes after the last step is recorded and closed with 2, so a wrong turn fails instead of hanging.
class DialogScript {
public:
    using Step = std::function<void(QWidget&)>;

    explicit DialogScript(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }

    std::vector<std::string> Seen;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last_.data()) return;
        last_ = modal;
        Seen.push_back(modal->objectName().toStdString());
        if (steps_.empty()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(2);
            return;
        }
        const Step step = steps_.front();
        steps_.pop_front();
        step(*modal);
    }

    std::deque<Step> steps_;
    QPointer<QWidget> last_;
    QTimer timer_;
};

DialogScript::Step LogIn(const char* name, const char* password) {
    return [name, password](QWidget& prompt) {
        Type(prompt, "edUserName", name);
        Type(prompt, "edUserPassword", password);
        Click(prompt, "btOkay");
    };
}

DialogScript::Step Cancel() {
    return [](QWidget& dialog) { Click(dialog, "btCancel"); };
}

class LoginTest : public MainWindowTest {
protected:
    void SetUp() override {
        lockFd_ = ::open((GetExeDir() + "_dedov.test-lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        ASSERT_GE(lockFd_, 0);
        ASSERT_EQ(LockWholeFile(lockFd_, true), 0);
        RemoveBesideProgram();
        SetDefaultHashIterations(1000);
    }
    void TearDown() override {
        RemoveBesideProgram();
        if (lockFd_ >= 0) ::close(lockFd_);
    }

    static void RemoveBesideProgram() {
        std::error_code ec;
        std::filesystem::remove(PasswordFileName(), ec);
        std::filesystem::remove(GetExeDir() + ConfigFileName, ec);
    }

    // admin (administrator, "secret1") and anna (user, "annapass").
    static void WriteUsers(bool protection, int minutes) {
        PasswordFile file(PasswordFileName());
        file.PasswordsInUse = protection;
        file.AutoLogoffMinutes = minutes;
        file.AddUser("admin", "secret1", LoginLevel::Administrator);
        file.AddUser("anna", "annapass", LoginLevel::User);
        file.Save();
    }

    LoginView& Login() { return window->LoginState(); }

    // A login through the real prompt, as the users file has the user.
    void LogInAs(const char* name, const char* password, LoginLevel level) {
        DialogScript script({LogIn(name, password)});
        ASSERT_EQ(Login().Login(0, 0), level);
        ASSERT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordPrompt"}));
    }
    void LogInAsAdmin() { LogInAs("admin", "secret1", LoginLevel::Administrator); }
    void LogInAsAnna() { LogInAs("anna", "annapass", LoginLevel::User); }

    struct Menus {
        bool PasswordMaint;
        bool ChangePassword;
        bool ChangeUser;
        bool operator==(const Menus&) const = default;
    };
    Menus VisibleMenus() const {
        return {window->Form().miPasswordMaint->isVisible(), window->Form().miChangePassword->isVisible(),
                window->Form().miChangeUser->isVisible()};
    }

    static std::string Text(int number) { return GetResourceString(number); }

    int lockFd_ = -1;
};

TEST_F(LoginTest, MenusFollowProtectionAndLevel) {
    struct Case {
        bool Protection;
        LoginLevel Level;
        Menus Expected;
    };
    const std::vector<Case> cases = {
        {false, LoginLevel::User, {true, false, false}},
        {false, LoginLevel::Administrator, {true, false, false}},
        {true, LoginLevel::User, {false, true, true}},
        {true, LoginLevel::Administrator, {true, true, true}},
    };
    for (const Case& c : cases) {
        WriteUsers(c.Protection, 0);
        ASSERT_TRUE(Login().LoadUsersFile());
        if (c.Level == LoginLevel::Administrator)
            LogInAsAdmin();
        else
            LogInAsAnna();
        Login().SetMenus();
        EXPECT_EQ(VisibleMenus(), c.Expected) << c.Protection << " " << static_cast<int>(c.Level);
    }
}

TEST_F(LoginTest, UsersFileGivesSwitchAndMinutes) {
    WriteUsers(true, 7);
    ASSERT_TRUE(Login().LoadUsersFile());
    EXPECT_TRUE(Login().PasswordProtection());
    EXPECT_EQ(Login().AutoLogoffMinutes(), 7);
    EXPECT_EQ(VisibleMenus(), (Menus{false, true, true}));  // nobody logged in yet
    EXPECT_TRUE(Boxes.empty());

    WriteUsers(false, -5);
    ASSERT_TRUE(Login().LoadUsersFile());
    EXPECT_FALSE(Login().PasswordProtection());
    EXPECT_EQ(Login().AutoLogoffMinutes(), -5);
    EXPECT_EQ(VisibleMenus(), (Menus{true, false, false}));
}

TEST_F(LoginTest, UnreadableUsersFileIsShownAndLogged) {
    NewLogLines();
    EXPECT_FALSE(Login().LoadUsersFile());  // no file
    std::ofstream(PasswordFileName(), std::ios::binary) << "not enciphered at all";
    EXPECT_FALSE(Login().LoadUsersFile());
    const std::string text = Text(kTextUsersFileUnreadable);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Boxes, (std::vector<std::string>{text, text}));
    const std::vector<std::string> lines = NewLogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), text), 2);
}

// Change user: the activity watch is off and the prompt counts as up while it is shown; a cancelled login
// keeps the user, a correct one takes the new user and sets the menus by the new level.
TEST_F(LoginTest, ChangeUserKeepsTheUserUnlessTheLoginSucceeds) {
    WriteUsers(true, 5);
    ASSERT_TRUE(Login().LoadUsersFile());
    LogInAsAdmin();
    Login().WatchActivity(true);
    bool promptUp = false;
    bool watching = true;
    {
        DialogScript script({[&](QWidget& prompt) {
            promptUp = Login().LoginPromptUp();
            watching = Login().KeyboardWatch() || Login().MouseWatch();
            Click(prompt, "btCancel");
        }});
        Login().ChangeUserCommand();
        EXPECT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordPrompt"}));
    }
    EXPECT_TRUE(promptUp);
    EXPECT_FALSE(watching);
    EXPECT_FALSE(Login().LoginPromptUp());
    EXPECT_TRUE(Login().KeyboardWatch() && Login().MouseWatch());
    EXPECT_EQ(Login().UserName(), "admin");
    EXPECT_EQ(Login().UserLevel(), LoginLevel::Administrator);
    EXPECT_TRUE(Boxes.empty());

    {
        DialogScript script({LogIn("anna", "wrong one"), LogIn("anna", "annapass")});
        window->Form().miChangeUser->trigger();  // through the command table and the program's entry
        EXPECT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordPrompt", "frmPasswordPrompt"}));
    }
    EXPECT_EQ(Login().UserName(), "anna");
    EXPECT_EQ(Login().UserLevel(), LoginLevel::User);
    EXPECT_EQ(Boxes, (std::vector<std::string>{Text(kTextLoginFailed)}));
    EXPECT_EQ(VisibleMenus(), (Menus{false, true, true}));
}

// Protection off: Users asks for a login first; a user's login is refused without a dialog or a box, an
// administrator's gets the users dialog, and the users file is read again after it.
TEST_F(LoginTest, UsersWithProtectionOffAsksALogin) {
    WriteUsers(false, 0);
    ASSERT_TRUE(Login().LoadUsersFile());
    {
        DialogScript script({LogIn("anna", "annapass")});
        window->Form().miPasswordMaint->trigger();
        EXPECT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordPrompt"}));
    }
    EXPECT_TRUE(Boxes.empty());

    {
        DialogScript script({LogIn("admin", "secret1"), [](QWidget& users) {
                                 if (auto* box = Child<QCheckBox>(users, "cbPasswordsInUse")) box->click();
                                 Click(users, "btDone");
                             }});
        window->Form().miPasswordMaint->trigger();
        EXPECT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordPrompt", "frmPasswordMaint"}));
    }
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Login().UserName(), "admin");
    EXPECT_TRUE(Login().PasswordProtection());  // read again after the dialog
    EXPECT_EQ(VisibleMenus(), (Menus{true, true, true}));
}

// Protection on: no login; only an administrator gets the dialog.
TEST_F(LoginTest, UsersWithProtectionOnNeedsAnAdministrator) {
    WriteUsers(true, 0);
    ASSERT_TRUE(Login().LoadUsersFile());
    LogInAsAnna();
    {
        DialogScript script({});
        Login().UsersCommand();
        EXPECT_TRUE(script.Seen.empty());
    }
    LogInAsAdmin();
    {
        DialogScript script({Cancel()});
        Login().UsersCommand();
        EXPECT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordMaint"}));
    }
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Login().PasswordProtection());
}

// The users file read again after the users dialog cannot be read (spoilt meanwhile by someone else): text
// 433 is shown and logged, and the main window closes as after Exit.
TEST_F(LoginTest, UsersFileUnreadableAfterTheUsersDialogClosesTheWindow) {
    WriteUsers(true, 0);
    ASSERT_TRUE(Login().LoadUsersFile());
    LogInAsAdmin();
    window->show();
    NewLogLines();
    {
        DialogScript script({[](QWidget& users) {
            std::ofstream(PasswordFileName(), std::ios::binary | std::ios::trunc) << "spoilt";
            Click(users, "btCancel");
        }});
        Login().UsersCommand();
        EXPECT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordMaint"}));
    }
    const std::string text = Text(kTextUsersFileUnreadable);
    EXPECT_EQ(Boxes, (std::vector<std::string>{text}));
    const std::vector<std::string> lines = NewLogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), text), 1);
    EXPECT_FALSE(window->isVisible());
}

// A change of the auto-logoff in the users dialog takes effect when the dialog closes: the timer runs with
// the new period at once, and stops at once when protection is switched off.
TEST_F(LoginTest, UsersDialogChangesTheAutoLogoffAtOnce) {
    WriteUsers(true, 0);
    ASSERT_TRUE(Login().LoadUsersFile());
    LogInAsAdmin();
    Login().WatchActivity(true);
    ASSERT_FALSE(Login().Timer()->isActive());
    {
        DialogScript script({[](QWidget& users) {
            if (auto* box = Child<QCheckBox>(users, "cbAutoLogoffEnabled")) box->click();
            if (auto* minutes = Child<QSpinBox>(users, "edAutoLogoffTime")) minutes->setValue(2);
            Click(users, "btDone");
        }});
        Login().UsersCommand();
        EXPECT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordMaint"}));
    }
    EXPECT_EQ(Login().AutoLogoffMinutes(), 2);
    EXPECT_TRUE(Login().Timer()->isActive());
    EXPECT_EQ(Login().Timer()->interval(), 2 * 60000);

    {
        DialogScript script({[](QWidget& users) {
            if (auto* box = Child<QCheckBox>(users, "cbPasswordsInUse")) box->click();
            Click(users, "btDone");
        }});
        Login().UsersCommand();
    }
    EXPECT_FALSE(Login().PasswordProtection());
    EXPECT_FALSE(Login().Timer()->isActive());
    EXPECT_TRUE(Boxes.empty());
}

// Change password: a refusal shows text 424 and the page again; a change shows text 425 and is on disk. The
// activity watch is off meanwhile.
TEST_F(LoginTest, ChangePasswordRepeatsAfterARefusal) {
    WriteUsers(true, 5);
    ASSERT_TRUE(Login().LoadUsersFile());
    LogInAsAdmin();
    Login().WatchActivity(true);
    bool watching = true;
    {
        DialogScript script({[](QWidget& page) {
                                 Type(page, "edOldPassword", "secret1");
                                 Type(page, "edNewPassword", "newsecret");
                                 Type(page, "edConfirmPassword", "otherthing");
                                 Click(page, "btOkay");
                             },
                             [&](QWidget& page) {
                                 watching = Login().KeyboardWatch() || Login().MouseWatch();
                                 Type(page, "edOldPassword", "secret1");
                                 Type(page, "edNewPassword", "newsecret");
                                 Type(page, "edConfirmPassword", "newsecret");
                                 Click(page, "btOkay");
                             }});
        Login().ChangePasswordCommand();
        EXPECT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordPrompt", "frmPasswordPrompt"}));
    }
    EXPECT_FALSE(watching);
    EXPECT_TRUE(Login().KeyboardWatch() && Login().MouseWatch());
    EXPECT_EQ(Boxes, (std::vector<std::string>{Text(kTextPasswordRefused), Text(kTextPasswordChanged)}));
    PasswordFile file(PasswordFileName());
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Verify("admin", "newsecret"), LoginLevel::Administrator);
}

// Creation with protection on: the splash is up, sized to its picture and centred; the prompt sits 35 pixels
// below its centred place; a correct login ends creation well and the first showing follows.
TEST_F(LoginTest, StartUpLoginBehindTheSplash) {
    WriteUsers(true, 0);
    SetProgramParams({"/R:" + std::string(SHIPPED_LANG_DIR) + "/uitext.dll"});
    QRect splashGeometry;
    QSize pictureSize;
    bool splashVisible = false;
    QRect promptGeometry;
    bool created = false;
    {
        DialogScript script({[&](QWidget& prompt) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() != QLatin1String("frmLoginSplashScreen")) continue;
                splashVisible = top->isVisible();
                splashGeometry = top->geometry();
                if (auto* picture = top->findChild<QLabel*>(QStringLiteral("imgSplash")))
                    pictureSize = picture->pixmap().size();
            }
            promptGeometry = QRect(prompt.pos(), prompt.size());  // the window's place, its frame included
            Type(prompt, "edUserName", "admin");
            Type(prompt, "edUserPassword", "secret1");
            Click(prompt, "btOkay");
        }});
        created = window->Create();
        EXPECT_EQ(script.Seen, (std::vector<std::string>{"frmPasswordPrompt"}));
    }
    SetProgramParams({});
    EXPECT_TRUE(created);
    EXPECT_FALSE(TerminationRequested());
    EXPECT_EQ(Login().UserName(), "admin");
    EXPECT_EQ(Login().UserLevel(), LoginLevel::Administrator);
    EXPECT_TRUE(Boxes.empty());

    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(splashVisible);
    EXPECT_FALSE(pictureSize.isEmpty());
    EXPECT_EQ(splashGeometry.size(), pictureSize);
    EXPECT_EQ(splashGeometry.topLeft(),
              QPoint(desktop.left() + (desktop.width() - pictureSize.width()) / 2,
                     desktop.top() + (desktop.height() - pictureSize.height()) / 2));
    EXPECT_EQ(promptGeometry.left(), desktop.left() + (desktop.width() - promptGeometry.width()) / 2);
    EXPECT_EQ(promptGeometry.top(),
              desktop.top() + (desktop.height() - promptGeometry.height()) / 2 + kSplashPromptVerticalOffset);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_NE(top->objectName(), QLatin1String("frmLoginSplashScreen"));  // gone with the login

    ASSERT_TRUE(FirstShowingPending());
    window->StartUp();
    EXPECT_FALSE(FirstShowingPending());
    EXPECT_EQ(ConfigFile().GetPreviousConfig(), "Default");
    window.reset();
    ReleaseResourceLibrary();
}

}  // namespace
