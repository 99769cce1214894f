// The login and change-password dialog on the offscreen platform, against a real users file beside this
// program (its own output folder). A driver acts on the modal prompt by its components' object names. The
// form's labels are read with the shipped language library.

#include "ui/users/DlgPasswordPrompt.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/StringEncoder.h"
#include "core/fs/FileLock.h"
#include "core/fs/ProgramFolder.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "platform/ResourceLoader.h"
#include "tests/support/FormInput.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quelvin;
using testsupport::Child;
using testsupport::Click;
using testsupport::readBytes;
using testsupport::Type;

// Acts on the modal dialog once it is up; the event loop of its exec runs the timer.
class ModalDriver {
public:
    // The zero-interval timer fires on every pass of the event loop, so a driver must be built
    // before the Show call whose exec runs that loop.
    explicit ModalDriver(std::function<void(QWidget&)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Keeps polling while no modal dialog is up yet.
            if (modal == nullptr) return;
            // Stops before acting, so `act_` runs once even if it processes events or opens
            // another modal dialog.
            timer_.stop();
            act_(*modal);
        });
        timer_.start(0);
    }

private:
    // Runs with the modal dialog once it appears; the lambda connected above captures `this`, so
    // the driver must stay where it was built for its whole life.
    std::function<void(QWidget&)> act_;
    QTimer timer_;
};

// Sends Enter to a component; true when the key was taken before the component saw it.
bool PressEnter(QWidget& form, const char* name) {
    QWidget* target = Child<QWidget>(form, name);
    // sendEvent delivers the key straight to the target without focus routing, and the event's
    // accepted flag afterwards is the result.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    return press.isAccepted();
}

// Every case works on the users file beside this program. CTest runs the cases as parallel processes, so
// each holds a lock for its whole run and starts from no file.
class PasswordPrompt : public ::testing::Test, public testsupport::QtAppFirst {
protected:
    void SetUp() override {
        // The lock file sits beside the program, next to the users file that every case shares.
        // The descriptor stays open until TearDown, so the lock lasts the whole case.
        lockFd_ = ::open((GetExeDir() + "_dedov.test-lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        ASSERT_GE(lockFd_, 0);
        ASSERT_EQ(LockWholeFile(lockFd_, true), 0);
        // Removes any users file that a crashed earlier case left behind.
        RemoveUsersFile();
        SetDefaultHashIterations(1000);
        // Counts every users-file save, so a case can tell whether a login or a change wrote the
        // file.
        SetUsersFileSaveHook([this](const std::string&) { ++saves_; });
    }
    void TearDown() override {
        SetUsersFileSaveHook({});
        RemoveUsersFile();
        if (lockFd_ >= 0) ::close(lockFd_);
    }

    static void RemoveUsersFile() {
        std::error_code ec;
        // Owner read and write are restored first because
        // FailedRehashSaveIsLoggedAndTheLoginStands makes the file read-only. The error_code
        // overloads make a missing file a no-op instead of an exception.
        std::filesystem::permissions(
            PasswordFileName(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
        std::filesystem::remove(PasswordFileName(), ec);
    }

    // admin (administrator, "secret") and anna (user, the 4-letter "abcd"), saved as the program saves.
    void WriteUsers() {
        PasswordFile file(PasswordFileName());
        file.PasswordsInUse = true;
        file.AddUser("admin", "secret", LoginLevel::Administrator);
        file.AddUser("anna", "abcd", LoginLevel::User);
        file.Save();
    }

    // A file of an older installation: plain passwords, enciphered as the program enciphers.
    static void WriteLegacyUsers() {
        // A header with protection on and 30 minutes, followed by CRLF lines of a level digit, the
        // name, a tab and the plain password. LegacyEntryIsHashedAtLogin checks that both settings
        // survive the rehash.
        const std::string plain = FormatUsersFileHeader(true, 30) + "\r\n1admin\tsecret\r\n0anna\tabcd\r\n";
        // Enciphered with the built-in field IV and key, as the program enciphers.
        TStringEncoder encoder(BuiltInKeys().FieldIV, BuiltInKeys().FieldKey);
        std::string cipher;
        encoder.EncryptStream(plain, cipher);
        std::FILE* out = std::fopen(PasswordFileName().c_str(), "wb");
        // A failed open returns from this function only; the recorded failure still fails the
        // case.
        ASSERT_NE(out, nullptr);
        std::fwrite(cipher.data(), 1, cipher.size(), out);
        std::fclose(out);
    }

    struct Login {
        // The defaults show which outputs the prompt wrote: a "before" name or a None level means
        // the prompt left them alone.
        LoginLevel Level = LoginLevel::None;
        std::string Name = "before";
        bool MustChange = false;
    };

    // vertical and horizontal are passed through to the placement; PlacementSizeAndHandle shows
    // that a vertical of 35 moves the prompt 35 pixels below centre.
    static Login LogIn(const QString& name, const QString& password, int vertical = 0, int horizontal = 0) {
        Login login;
        login.MustChange = true;  // as the caller set it; OK overwrites it
        ModalDriver driver([&](QWidget& form) {
            Type(form, "edUserName", name);
            Type(form, "edUserPassword", password);
            Click(form, "btOkay");
        });
        // Blocks in the prompt's exec until the driver clicks OK.
        login.Level = ShowLoginPrompt(login.Name, login.MustChange, vertical, horizontal);
        return login;
    }

    // Always changes admin's password and returns the dialog's result: 1 when stored, 7 when
    // refused, 2 when cancelled.
    static int Change(const QString& oldPassword, const QString& newPassword, const QString& confirmation) {
        ModalDriver driver([&](QWidget& form) {
            Type(form, "edOldPassword", oldPassword);
            Type(form, "edNewPassword", newPassword);
            Type(form, "edConfirmPassword", confirmation);
            Click(form, "btOkay");
        });
        return ShowChangePassword("admin");
    }

    int saves_ = 0;

private:
    // -1 means the lock file was never opened, and TearDown closes only an open descriptor.
    int lockFd_ = -1;
};

TEST(IsAcceptablePassword, SixToTenThousandBytesAsGiven) {
    // The length counts bytes as given, without trimming: 6 through 10000 are accepted, and the
    // checks on both sides of each limit fix them.
    EXPECT_FALSE(IsAcceptablePassword(""));
    EXPECT_FALSE(IsAcceptablePassword("abcde"));
    EXPECT_TRUE(IsAcceptablePassword("abcdef"));
    EXPECT_TRUE(IsAcceptablePassword(" abcde"));  // the blank counts
    EXPECT_TRUE(IsAcceptablePassword(std::string(10000, 'x')));
    EXPECT_FALSE(IsAcceptablePassword(std::string(10001, 'x')));
}

// With the shipped language library: on both pages every label shows its whole text above its edit, and the
// change page names the least length a new password needs before one is refused.
TEST(PasswordPromptForm, LabelsStandWholeAndTheRuleIsSaidBeforehand) {
    testsupport::EnsureQtApp();
    const std::unique_ptr<TResourceDLL> library =
        LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
    ASSERT_NE(library, nullptr);
    for (const auto page :
         {TfrmPasswordPrompt::Page::EnterPassword, TfrmPasswordPrompt::Page::ChangePassword}) {
        TfrmPasswordPrompt form(page);
        form.show();
        // Lets the layout run so the label and edit geometries are final before they are measured.
        QApplication::processEvents();
        QWidget* shown = Child<QStackedWidget>(form, "Pages")->currentWidget();
        const QList<QLabel*> labels = shown->findChildren<QLabel*>();
        EXPECT_FALSE(labels.isEmpty());
        for (const QLabel* label : labels) {
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_FALSE(label->text().isEmpty());
            // Each label must be at least one line tall, wide enough for its whole text, inside
            // the shown page, and clear of every edit on that page.
            EXPECT_GE(label->height(), label->fontMetrics().height());
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_TRUE(shown->rect().contains(label->geometry()));
            for (const QLineEdit* edit : shown->findChildren<QLineEdit*>())
                EXPECT_FALSE(label->geometry().intersects(edit->geometry()))
                    << edit->objectName().toStdString();
        }
    }
    TfrmPasswordPrompt change(TfrmPasswordPrompt::Page::ChangePassword);
    const std::string rule = Child<QLabel>(change, "lblEnterNewPassword")->text().toStdString();
    const size_t digit = rule.find_first_of("0123456789");
    ASSERT_NE(digit, std::string::npos) << rule;
    // Reads the first run of digits in the label. If the label states 6, for example, six x's must
    // pass and five must fail, so the stated length is exactly the least one accepted.
    const size_t least = std::stoul(rule.substr(digit));
    EXPECT_TRUE(IsAcceptablePassword(std::string(least, 'x'))) << rule;
    EXPECT_FALSE(IsAcceptablePassword(std::string(least - 1, 'x'))) << rule;
}

TEST_F(PasswordPrompt, LoginTable) {
    WriteUsers();
    struct Case {
        QString Name, Password;
        LoginLevel Level;
        std::string Returned;
        bool MustChange;
    };
    const std::vector<Case> cases = {
        {" admin ", " secret ", LoginLevel::Administrator, "admin", false},
        {"ADMIN", "secret", LoginLevel::Administrator, "ADMIN", false},
        {"nobody", "secret", LoginLevel::UnknownUser, "nobody", false},
        {"admin", "Secret", LoginLevel::WrongPassword, "admin", false},
        {"admin", "wrong", LoginLevel::WrongPassword, "admin", true},  // the typed length decides
        {"anna", "abcd", LoginLevel::User, "anna", true},
    };
    for (const Case& c : cases) {
        const Login login = LogIn(c.Name, c.Password);
        EXPECT_EQ(login.Level, c.Level) << c.Name.toStdString();
        EXPECT_EQ(login.Name, c.Returned);
        EXPECT_EQ(login.MustChange, c.MustChange) << c.Name.toStdString();
    }
    // Entries that are already current hashes are not written again after a successful login.
    EXPECT_EQ(saves_, 0);  // current hashes are not stored again
}

TEST_F(PasswordPrompt, CancelLeavesTheOutValues) {
    WriteUsers();
    // nullptr selects the reject() path instead of a button.
    for (const char* button : std::vector<const char*>{"btCancel", nullptr}) {
        std::string name = "before";
        bool mustChange = true;
        ModalDriver driver([&](QWidget& form) {
            Type(form, "edUserName", "admin");
            Type(form, "edUserPassword", "secret");
            if (button != nullptr)
                Click(form, button);
            else
                static_cast<QDialog&>(form).reject();  // Escape, the close button
        });
        EXPECT_EQ(ShowLoginPrompt(name, mustChange, 0, 0), LoginLevel::None);
        EXPECT_EQ(name, "before");
        // Neither way out may write the outputs, and both return None.
        EXPECT_TRUE(mustChange);
    }
}

TEST_F(PasswordPrompt, MissingFileMakesEveryNameUnknown) {
    EXPECT_EQ(LogIn("admin", "secret").Level, LoginLevel::UnknownUser);
    // Logging in against a missing file must not create one.
    EXPECT_FALSE(std::filesystem::exists(PasswordFileName()));
}

TEST_F(PasswordPrompt, LegacyEntryIsHashedAtLogin) {
    WriteLegacyUsers();
    // The trimmed " secret " matches the plain legacy entry, and the login saves the file once.
    const Login login = LogIn("admin", " secret ");
    EXPECT_EQ(login.Level, LoginLevel::Administrator);
    EXPECT_EQ(saves_, 1);
    PasswordFile file(PasswordFileName());
    ASSERT_TRUE(file.Load());
    std::string field;
    LoginLevel level = LoginLevel::None;
    ASSERT_TRUE(file.FindUser("admin", field, level));
    // The stored field must start with the hash prefix and the 1000 iterations set in SetUp, so
    // NeedsRehash is false afterwards.
    EXPECT_EQ(field.rfind("$pbkdf2-sha256$1000$", 0), 0u) << "the stored field is a hash entry";
    EXPECT_FALSE(file.NeedsRehash("admin"));
    EXPECT_TRUE(file.CheckPassword("admin", "secret"));
    EXPECT_TRUE(file.CheckPassword("anna", "abcd"));  // the save hashed the other plain entry too
    EXPECT_TRUE(file.PasswordsInUse);
    // The header's protection flag and its 30 minutes survive the rewrite.
    EXPECT_EQ(file.AutoLogoffMinutes, 30);
    // A wrong password stores nothing.
    WriteLegacyUsers();
    const std::string before = readBytes(PasswordFileName());
    // A wrong password against plain entries leaves the bytes and the save count unchanged.
    EXPECT_EQ(LogIn("admin", "secreT").Level, LoginLevel::WrongPassword);
    EXPECT_EQ(readBytes(PasswordFileName()), before);
    EXPECT_EQ(saves_, 1);
}

TEST_F(PasswordPrompt, FailedRehashSaveIsLoggedAndTheLoginStands) {
    WriteLegacyUsers();
    // A read-only file makes the rehash save fail.
    ASSERT_EQ(::chmod(PasswordFileName().c_str(), 0444), 0);
    const std::string before = readBytes(PasswordFileName());
    testsupport::TempDir dir;
    TLog log(dir.file("log.txt"));
    // The global log is set only around the login and cleared before any assertion can end the
    // case early.
    LogFile = &log;
    const Login login = LogIn("admin", "secret");
    LogFile = nullptr;
    EXPECT_EQ(login.Level, LoginLevel::Administrator);
    EXPECT_EQ(login.Name, "admin");
    EXPECT_EQ(readBytes(PasswordFileName()), before);
    // The save hook does not count the failed save, yet the login still succeeds with the typed
    // name.
    EXPECT_EQ(saves_, 0);
    const std::string text = readBytes(dir.file("log.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("Users file not updated: "), std::string::npos) << text;
    // Exactly one line is logged, it carries the fixed prefix, and it must not contain the
    // password.
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

TEST_F(PasswordPrompt, ChangeTable) {
    WriteUsers();
    struct Case {
        QString Old, New, Confirmation;
    };
    const std::vector<Case> refused = {
        {"secret", "abcde", "abcde"},       // too short
        {"secret", "abcdefg", "ABCDEFG"},   // confirmation differs in case
        {"secreT", "abcdefg", "abcdefg"},   // wrong old password
        {"", "abcdefg", "abcdefg"},         // no old password
        {"secret", "abcdefg", "abcdefg "},  // confirmation untrimmed
    };
    // Each refused change returns 7 and leaves the file byte-for-byte unchanged.
    const std::string before = readBytes(PasswordFileName());
    for (const Case& c : refused) {
        EXPECT_EQ(Change(c.Old, c.New, c.Confirmation), 7) << c.New.toStdString();
        EXPECT_EQ(readBytes(PasswordFileName()), before);
    }
    EXPECT_EQ(saves_, 0);

    // The old password is matched after trimming. The new entry and its confirmation must agree
    // exactly as typed, since a trailing blank in the confirmation alone is refused, yet " abcdef"
    // is stored so that "abcdef" checks.
    EXPECT_EQ(Change(" secret ", " abcdef", " abcdef"), 1);
    EXPECT_EQ(saves_, 1);
    PasswordFile file(PasswordFileName());
    ASSERT_TRUE(file.Load());
    EXPECT_TRUE(file.CheckPassword("admin", "abcdef"));
    EXPECT_FALSE(file.CheckPassword("admin", "secret"));
    // anna's entry is untouched by admin's change.
    EXPECT_TRUE(file.CheckPassword("anna", "abcd"));
}

TEST_F(PasswordPrompt, ChangeCancelledOrForAnUnknownUser) {
    WriteUsers();
    const std::string before = readBytes(PasswordFileName());
    // Cancel returns 2 even with a valid change typed.
    ModalDriver driver([](QWidget& form) {
        Type(form, "edOldPassword", "secret");
        Type(form, "edNewPassword", "abcdefg");
        Type(form, "edConfirmPassword", "abcdefg");
        Click(form, "btCancel");
    });
    EXPECT_EQ(ShowChangePassword("admin"), 2);
    ModalDriver second([](QWidget& form) {
        EXPECT_EQ(form.windowTitle(), "nobody");  // the caption is the user's name
        Type(form, "edNewPassword", "abcdefg");
        Type(form, "edConfirmPassword", "abcdefg");
        Click(form, "btOkay");
    });
    // "nobody" is not in the file, so OK returns 7 and nothing is saved.
    EXPECT_EQ(ShowChangePassword("nobody"), 7);
    EXPECT_EQ(readBytes(PasswordFileName()), before);
    EXPECT_EQ(saves_, 0);
}

TEST_F(PasswordPrompt, PlacementSizeAndHandle) {
    WriteUsers();
    EXPECT_EQ(LoginPromptHandle(), nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    bool checked = false;
    ModalDriver driver([&](QWidget& form) {
        // The handle points at the prompt only while it is open, and it is null before and after.
        EXPECT_EQ(LoginPromptHandle(), &form);
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(form.minimumSize(), form.maximumSize());
        EXPECT_EQ(form.height(), 191);
        EXPECT_EQ(Child<QStackedWidget>(form, "Pages")->height(), 115);
        EXPECT_EQ(Child<QStackedWidget>(form, "Pages")->currentWidget()->objectName(), "EnterPassword");
        EXPECT_EQ(form.x(), screen.x() + (screen.width() - form.width()) / 2);
        // The prompt is centred, then moved down by the vertical offset. On a screen at y 0 that
        // is 1000 pixels high, a 191-pixel prompt gets (1000 - 191) / 2 + 35 = 404 + 35 = 439.
        EXPECT_EQ(form.y(), screen.y() + (screen.height() - form.height()) / 2 + 35);
        EXPECT_EQ(Child<QLineEdit>(form, "edUserPassword")->echoMode(), QLineEdit::Password);
        Type(form, "edUserName", "admin");
        Type(form, "edUserPassword", "secret");
        auto* name = Child<QLineEdit>(form, "edUserName");
        int returns = 0;
        QObject::connect(name, &QLineEdit::returnPressed, [&returns] { ++returns; });
        name->setFocus();
        // Enter on the name is taken before the edit sees it, so returnPressed never fires and
        // focus moves on to the password.
        EXPECT_TRUE(PressEnter(form, "edUserName"));
        EXPECT_EQ(returns, 0) << "the key went on to the edit";
        EXPECT_EQ(form.focusWidget(), Child<QLineEdit>(form, "edUserPassword"));
        EXPECT_TRUE(form.isVisible());
        checked = true;
        // Enter on the password acts as OK, which closes the prompt and logs in as administrator.
        PressEnter(form, "edUserPassword");  // acts as OK
    });
    std::string name;
    bool mustChange = false;
    EXPECT_EQ(ShowLoginPrompt(name, mustChange, 35, 0), LoginLevel::Administrator);
    EXPECT_TRUE(checked);
    EXPECT_EQ(LoginPromptHandle(), nullptr);

    ModalDriver change([&](QWidget& form) {
        EXPECT_EQ(LoginPromptHandle(), &form);
        // The change page makes the prompt taller, 205 against 191, because its page is 129 high
        // against 115.
        EXPECT_EQ(form.height(), 205);
        EXPECT_EQ(Child<QStackedWidget>(form, "Pages")->height(), 129);
        EXPECT_EQ(Child<QStackedWidget>(form, "Pages")->currentWidget()->objectName(), "ChangePassword");
        EXPECT_EQ(form.x(), screen.x() + (screen.width() - form.width()) / 2);
        for (const char* edit : {"edOldPassword", "edNewPassword", "edConfirmPassword"}) {
            EXPECT_EQ(Child<QLineEdit>(form, edit)->maxLength(), 30);
            EXPECT_EQ(Child<QLineEdit>(form, edit)->echoMode(), QLineEdit::Password);
        }
        EXPECT_EQ(form.focusWidget(), Child<QLineEdit>(form, "edOldPassword"));
        Type(form, "edOldPassword", "secret");
        Type(form, "edNewPassword", "abcdefg");
        Type(form, "edConfirmPassword", "abcdefg");
        // On the change page, Enter moves through the three edits in order, and Enter on the last
        // one acts as OK.
        EXPECT_TRUE(PressEnter(form, "edOldPassword"));
        EXPECT_EQ(form.focusWidget(), Child<QLineEdit>(form, "edNewPassword"));
        EXPECT_TRUE(PressEnter(form, "edNewPassword"));
        EXPECT_EQ(form.focusWidget(), Child<QLineEdit>(form, "edConfirmPassword"));
        PressEnter(form, "edConfirmPassword");  // acts as OK
    });
    EXPECT_EQ(ShowChangePassword("admin"), 1);
}

// Once read, no password stays in an edit.
TEST_F(PasswordPrompt, PasswordEditsAreEmptyOnceRead) {
    WriteUsers();
    TfrmPasswordPrompt login(TfrmPasswordPrompt::Page::EnterPassword);
    Type(login, "edUserName", " admin ");
    Type(login, "edUserPassword", " secret ");
    std::string name, password;
    // Both values come back trimmed, and the password edit is emptied with no undo step left to
    // restore it.
    login.TakeLogin(name, password);
    EXPECT_EQ(name, "admin");
    EXPECT_EQ(password, "secret");
    EXPECT_TRUE(Child<QLineEdit>(login, "edUserPassword")->text().isEmpty());
    EXPECT_FALSE(Child<QLineEdit>(login, "edUserPassword")->isUndoAvailable());

    TfrmPasswordPrompt change(TfrmPasswordPrompt::Page::ChangePassword);
    Type(change, "edOldPassword", "secret");
    Type(change, "edNewPassword", "abcdefg");
    Type(change, "edConfirmPassword", "abcdefg");
    // A successful change empties all three edits and clears their undo history.
    EXPECT_TRUE(change.ChangePassword("admin"));
    for (const char* edit : {"edOldPassword", "edNewPassword", "edConfirmPassword"}) {
        EXPECT_TRUE(Child<QLineEdit>(change, edit)->text().isEmpty()) << edit;
        EXPECT_FALSE(Child<QLineEdit>(change, edit)->isUndoAvailable()) << edit;
    }
    // Refused early (confirmation differs): the edits are emptied all the same.
    Type(change, "edOldPassword", "abcdefg");
    Type(change, "edNewPassword", "abcdefgh");
    Type(change, "edConfirmPassword", "abcdefgX");
    EXPECT_FALSE(change.ChangePassword("admin"));
    for (const char* edit : {"edOldPassword", "edNewPassword", "edConfirmPassword"})
        EXPECT_TRUE(Child<QLineEdit>(change, edit)->text().isEmpty()) << edit;
}

TEST_F(PasswordPrompt, HelpOpensThePagesTopic) {
    std::vector<std::string> opened;
    THelpSystem help("help.chm",
                     [&opened](const std::string&, const std::string& topic) { opened.push_back(topic); });
    HelpSystem = &help;
    for (auto page : {TfrmPasswordPrompt::Page::EnterPassword, TfrmPasswordPrompt::Page::ChangePassword}) {
        TfrmPasswordPrompt form(page);
        // Clicking help only records each page's topic, in page order.
        Click(form, "btHelp");
    }
    // Cleared before the assertions, so the global never outlives the local `help`.
    HelpSystem = nullptr;
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "Topics\\Logging_in\\Entering_your_user_name_and_password.htm");
    EXPECT_EQ(opened[1], "Topics\\Logging_in\\Changing_your_password.htm");
    for (std::string topic : opened) {
        // Topics use backslashes, so they are turned into a path under the source tree's help
        // folder to check that each page exists.
        std::replace(topic.begin(), topic.end(), '\\', '/');
        EXPECT_TRUE(std::filesystem::exists(std::string(SOURCE_DIR) + "/resources/help/" + topic)) << topic;
    }
}

}  // namespace
