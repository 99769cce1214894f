// The login view on its own: a plain window and the three user menus, a real users file in a temporary
// folder, and services that record and answer the dialogs from a script.
#include "clinic/users/PasswordFile.h"
#include "core/runtime/ResourceDLL.h"
#include "platform/FolderWatch.h"
#include "ui/login/LoginView.h"

#include "support/QtApp.h"
#include "support/RunEvents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace quelvin;

// Handed to every PasswordFile the fixture writes, so the view reads files made with this same
// value.
constexpr int kTestIterations = 1000;

// What the fake dialogs answer and what the view asked of them.
struct Script {
    // One answer per login prompt: the level and the name typed; none left: cancelled.
    std::deque<std::pair<LoginLevel, std::string>> Prompts;
    // Each fake service appends one entry here, and the tests compare the whole vector, so both
    // the order and the count of the view's calls are checked.
    std::vector<std::string> Calls;
    // Answered by UsersFile(); the fixture points it at a file in the temporary folder.
    std::string UsersFile;
    // Written by ShowStartPicture and read back by StartPictureShown, so the view sees the picture
    // state it last set.
    bool StartPicture = false;
    // Seen at each prompt: whether the view counts the prompt as up and whether it watches activity.
    std::vector<std::pair<bool, bool>> AtPrompt;
    // Stays null until the fixture has built the view, so a prompt raised during construction
    // records no AtPrompt entry.
    const LoginView* View = nullptr;
};

// Answers every dialog from the Script and logs each request into Script::Calls; nothing is shown
// on screen.
class FakeServices final : public LoginServices {
public:
    explicit FakeServices(Script& script) : s_(script) {}
    LoginDialogs Dialogs() override {
        LoginDialogs dialogs;
        // Takes one queued answer per prompt. For example, the queue {WrongPassword, "anna"} makes
        // the first prompt fail; the next prompt finds the queue empty and returns None, as a
        // cancel would.
        dialogs.Prompt = [this](std::string& userName, bool& mustChange, int, int) {
            s_.Calls.push_back("Prompt");
            // Snapshots the view's state while the prompt is up: whether it counts the prompt as
            // shown, and whether either activity watch is still on.
            if (s_.View != nullptr)
                s_.AtPrompt.emplace_back(s_.View->LoginPromptUp(),
                                         s_.View->KeyboardWatch() || s_.View->MouseWatch());
            // Never asks for a password change, so these logins never reach the ChangePassword
            // dialog.
            mustChange = false;
            if (s_.Prompts.empty()) return LoginLevel::None;
            // The structured binding copies the front entry, so the pop that follows does not
            // invalidate level or name.
            const auto [level, name] = s_.Prompts.front();
            s_.Prompts.pop_front();
            userName = name;
            return level;
        };
        // Records the request and always answers cancelled.
        dialogs.ChangePassword = [this](const std::string& userName) {
            s_.Calls.push_back("ChangePassword " + userName);
            return kPasswordChangeCancelled;
        };
        // Records only the text number; the tests compare it with constants such as
        // kTextLoginFailed.
        dialogs.Box = [this](int text) { s_.Calls.push_back("Box " + std::to_string(text)); };
        return dialogs;
    }
    void ShowUserMaintenance(const std::string& userName) override {
        s_.Calls.push_back("UserMaintenance " + userName);
    }
    std::string UsersFile() override { return s_.UsersFile; }
    void Log(const std::string& line) override { s_.Calls.push_back("Log " + line); }
    void ShowWarning(const std::string&, const std::string& text) override {
        s_.Calls.push_back("Warning " + text);
    }
    // Always reports an attended run.
    bool Unattended() override { return false; }
    bool StartPictureShown() override { return s_.StartPicture; }
    void ShowStartPicture(bool on) override { s_.StartPicture = on; }
    void AppRestore() override { s_.Calls.push_back("AppRestore"); }

private:
    Script& s_;
};

// Visibility of the three user menus; the defaulted == lets EXPECT_EQ compare a whole set at once.
struct Menus {
    bool PasswordMaint;
    bool ChangePassword;
    bool ChangeUser;
    bool operator==(const Menus&) const = default;
};

class LoginViewTest : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    LoginViewTest() {
        // The users file lives in the temporary folder, so each test starts without one until
        // WriteUsers creates it.
        script.UsersFile = (dir.path() / "_dedov.txt").string();
        // The window owns the actions, so they are deleted with it; the view receives them through
        // LoginWidgets.
        const std::pair<QAction**, const char*> menus[] = {
            {&maint, "miPasswordMaint"}, {&change, "miChangePassword"}, {&user, "miChangeUser"}};
        for (const auto& [action, name] : menus) {
            *action = new QAction(QString::fromLatin1(name), &window);
            (*action)->setObjectName(QString::fromLatin1(name));
            window.addAction(*action);
        }
        LoginWidgets w;
        w.Window = &window;
        w.miPasswordMaint = maint;
        w.miChangePassword = change;
        w.miChangeUser = user;
        view = std::make_unique<LoginView>(w, std::make_unique<FakeServices>(script));
        // Set only after construction; see Script::View.
        script.View = view.get();
        window.show();
    }
    // The view goes first, while the script and the window it uses still exist; then the global
    // users-file save hook is emptied so that the next test starts without it.
    ~LoginViewTest() override {
        view.reset();
        SetUsersFileSaveHook({});
    }

    // admin (administrator) and anna (user).
    void WriteUsers(bool protection, int minutes) const {
        PasswordFile file(script.UsersFile, kTestIterations);
        file.PasswordsInUse = protection;
        file.AutoLogoffMinutes = minutes;
        file.AddUser("admin", "secret1", LoginLevel::Administrator);
        file.AddUser("anna", "annapass", LoginLevel::User);
        file.Save();
    }
    Menus VisibleMenus() const { return {maint->isVisible(), change->isVisible(), user->isVisible()}; }

    testsupport::TempDir dir;
    QWidget window;
    QAction* maint = nullptr;
    QAction* change = nullptr;
    QAction* user = nullptr;
    Script script;
    std::unique_ptr<LoginView> view;
};

// With protection off only the maintenance menu shows, whatever the level; with it on, a user gets
// change-password and change-user, and an administrator gets all three.
TEST_F(LoginViewTest, UsersFileAndLoginSetTheMenus) {
    struct Case {
        bool Protection;
        LoginLevel Level;
        const char* Name;
        Menus Expected;
    };
    const Case cases[] = {
        {false, LoginLevel::User, "anna", {true, false, false}},
        {false, LoginLevel::Administrator, "admin", {true, false, false}},
        {true, LoginLevel::User, "anna", {false, true, true}},
        {true, LoginLevel::Administrator, "admin", {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Protection << " " << c.Name);
        // The file is rewritten and loaded again for each case, so nothing carries over from the
        // previous row.
        WriteUsers(c.Protection, 7);
        ASSERT_TRUE(view->LoadUsersFile());
        EXPECT_EQ(view->PasswordProtection(), c.Protection);
        EXPECT_EQ(view->AutoLogoffMinutes(), 7);
        script.Prompts = {{c.Level, c.Name}};
        EXPECT_EQ(view->Login(0, 0), c.Level);
        EXPECT_EQ(view->UserName(), c.Name);
        EXPECT_EQ(view->UserLevel(), c.Level);
        EXPECT_EQ(VisibleMenus(), c.Expected);
    }
}

// Removing the file makes the load fail; the same resource text goes first to the log and then to
// the warning.
TEST_F(LoginViewTest, UnreadableUsersFileIsLoggedAndShown) {
    std::filesystem::remove(script.UsersFile);
    EXPECT_FALSE(view->LoadUsersFile());
    const std::string text = GetResourceString(kTextUsersFileUnreadable);
    EXPECT_EQ(script.Calls, (std::vector<std::string>{"Log " + text, "Warning " + text}));
}

// The prompt counts as up and the activity watch is off while it is shown; a failed or cancelled login keeps
// the user, and the watch comes back either way.
TEST_F(LoginViewTest, ALoginThatFailsKeepsTheUser) {
    // An administrator logs in first, so the failed change of user has a user to keep.
    WriteUsers(true, 5);
    ASSERT_TRUE(view->LoadUsersFile());
    script.Prompts = {{LoginLevel::Administrator, "admin"}};
    ASSERT_EQ(view->Login(0, 0), LoginLevel::Administrator);
    // The watch is turned on so the test can see it switched off during the prompts and restored
    // afterwards.
    view->WatchActivity(true);
    script.Calls.clear();
    script.AtPrompt.clear();
    script.Prompts = {{LoginLevel::WrongPassword, "anna"}};  // then cancelled
    // The wrong password brings the failure box and then a second prompt; the empty queue cancels
    // that one, and the administrator stays logged in.
    view->ChangeUserCommand();
    EXPECT_EQ(script.Calls,
              (std::vector<std::string>{"Prompt", "Box " + std::to_string(kTextLoginFailed), "Prompt"}));
    EXPECT_EQ(script.AtPrompt, (std::vector<std::pair<bool, bool>>{{true, false}, {true, false}}));
    EXPECT_FALSE(view->LoginPromptUp());
    EXPECT_TRUE(view->KeyboardWatch() && view->MouseWatch());
    EXPECT_EQ(view->UserName(), "admin");
    EXPECT_EQ(view->UserLevel(), LoginLevel::Administrator);
}

// Users: who gets the dialog, by the switch and the level; the users file is read again after it.
TEST_F(LoginViewTest, UsersCommandGivesTheDialogToAnAdministratorOnly) {
    struct Case {
        const char* Name;
        bool Protection;
        std::deque<std::pair<LoginLevel, std::string>> LoggedIn;  // before the command (protection on)
        std::deque<std::pair<LoginLevel, std::string>> AtCommand;
        std::vector<std::string> Calls;
    };
    const std::vector<Case> cases = {
        {"off, a user's login", false, {}, {{LoginLevel::User, "anna"}}, {"Prompt"}},
        {"off, an administrator's login",
         false,
         {},
         {{LoginLevel::Administrator, "admin"}},
         {"Prompt", "UserMaintenance admin"}},
        {"on, a user", true, {{LoginLevel::User, "anna"}}, {}, {}},
        {"on, an administrator", true, {{LoginLevel::Administrator, "admin"}}, {}, {"UserMaintenance admin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteUsers(c.Protection, 0);
        ASSERT_TRUE(view->LoadUsersFile());
        script.Prompts = c.LoggedIn;
        // Only the protected cases log in beforehand; the unprotected ones get their login from
        // the command's own prompt.
        if (!c.LoggedIn.empty()) view->Login(0, 0);
        script.Calls.clear();
        script.Prompts = c.AtCommand;
        view->UsersCommand();
        EXPECT_EQ(script.Calls, c.Calls);
        EXPECT_TRUE(window.isVisible());
    }

    // The users file spoilt meanwhile: the window closes.
    std::filesystem::remove(script.UsersFile);
    script.Calls.clear();
    view->UsersCommand();
    const std::string text = GetResourceString(kTextUsersFileUnreadable);
    EXPECT_EQ(script.Calls,
              (std::vector<std::string>{"UserMaintenance admin", "Log " + text, "Warning " + text}));
    EXPECT_FALSE(window.isVisible());
}

// The lock covers the pages with the start picture, disables and minimises the window; the login on
// activation gives back what was there; a failed one ends the run.
TEST_F(LoginViewTest, LockAndActivation) {
    // The timer's interval after this is checked below against LoginView::kMinuteMs.
    view->ApplyUsersSettings(true, 1);
    int logins = 0;
    LoginLevel answer = LoginLevel::User;
    // Replaces the view's login with a counter whose answer the test switches halfway through.
    view->SetLoginFunction([&] {
        ++logins;
        return answer;
    });
    int ends = 0;
    view->SetEndRunFunction([&] { ++ends; });
    view->WatchActivity(true);
    EXPECT_TRUE(view->Timer()->isActive());
    EXPECT_EQ(view->Timer()->interval(), LoginView::kMinuteMs);

    // Emits the timer's timeout signal directly, so the lock comes without waiting for the
    // interval.
    QMetaObject::invokeMethod(view->Timer(), "timeout");
    EXPECT_TRUE(view->Locked());
    EXPECT_TRUE(script.StartPicture);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(view->Timer()->isActive());

    // A User answer unlocks the view, removes the start picture, re-enables and restores the
    // window, restarts the timer and calls AppRestore once.
    view->ApplicationActivate();
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(view->Locked());
    EXPECT_FALSE(script.StartPicture);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(view->Timer()->isActive());
    EXPECT_EQ(script.Calls, std::vector<std::string>{"AppRestore"});

    QMetaObject::invokeMethod(view->Timer(), "timeout");
    // A None answer on the second activation ends the run once and leaves the view locked, with no
    // further AppRestore.
    answer = LoginLevel::None;
    view->ApplicationActivate();
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(view->Locked());
    EXPECT_EQ(script.Calls, std::vector<std::string>{"AppRestore"});
}

// Someone else deleting the users file ends the run with its log line; the watch stops.
TEST_F(LoginViewTest, TheUsersFileDeletedByAnotherEndsTheRun) {
    WriteUsers(false, 0);
    view->WatchUsersFile(script.UsersFile);
    ASSERT_TRUE(view->UsersFileWatch()->Active());
    std::filesystem::remove(script.UsersFile);
    // Processes events until the deletion has been noticed and the window hidden.
    testsupport::RunEventsUntil([this] { return !window.isVisible(); });
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(view->UsersFileWatch()->Active());
    EXPECT_EQ(script.Calls, std::vector<std::string>{"Log Attempt to delete password file."});
}

}  // namespace
