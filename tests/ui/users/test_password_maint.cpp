// The users dialog on the offscreen platform: the actions' rules on a users file made by the test, the boxes
// answered through the message-box seam, the name filter, and that no password field reaches a widget.
#include "ui/users/DlgPasswordMaint.h"

#include "clinic/users/PasswordFile.h"
#include "core/fs/WholeFile.h"
#include "core/runtime/HelpSystem.h"
#include "core/runtime/ResourceDLL.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"

#include "support/FormInput.h"
#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using quelvin::LoginLevel;
using quelvin::PasswordFile;
using quelvin::TfrmPasswordMaint;

// Passed to every dialog as the password that added and reset accounts receive; the file checks
// below verify it for zoe, cy and dee.
constexpr const char* kDefaultPassword = "abcd";

// Records a failure without stopping the test when the read returns non-zero, and returns whatever
// was read; used to compare the users file before and after.
std::string Bytes(const std::string& path) {
    std::string bytes;
    EXPECT_EQ(quelvin::ReadWholeFileAt(path, bytes), 0) << path;
    return bytes;
}

struct Box {
    quelvin::MessageKind kind;
    QString text;
};

class PasswordMaintTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    // The hash iterations drop to 1000 here and TearDown restores the program's count. The shipped
    // library must be loaded so that Text(n) and the list header resolve.
    void SetUp() override {
        quelvin::SetDefaultHashIterations(1000);
        library = quelvin::LoadResourceDLL(std::string(SHIPPED_LANG_DIR) + "/uitext.dll");
        // Every box is recorded. Queued answers are used front first, and once the queue is empty
        // a Confirmation gets 6 and any other kind gets 1. DeleteAndResetAskFirst shows the
        // effect: after a queued 7 refuses the first delete, the default answer lets the second
        // one through.
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& request) {
            boxes.push_back({request.Kind, request.Text});
            if (answers.empty()) return request.Kind == quelvin::MessageKind::Confirmation ? 6 : 1;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Each case writes its users file inside its own temporary folder.
        path = dir.file("_dedov.txt");
    }
    void TearDown() override {
        // The dialog is destroyed before the responder and the library it was built with are
        // removed.
        dialog.reset();
        quelvin::SetMessageResponder({});
        library.reset();
        quelvin::SetDefaultHashIterations(quelvin::kProgramHashIterations);
    }

    // A users file in file order; the passwords are each name followed by "-pw1".
    void MakeFile(const std::vector<std::pair<std::string, LoginLevel>>& users, bool protection = true,
                  int minutes = 30) {
        // Each call replaces the file at `path`, which lets AutoLogoffControls write a second one
        // with other settings.
        PasswordFile file(path);
        file.PasswordsInUse = protection;
        file.AutoLogoffMinutes = minutes;
        for (const auto& [name, level] : users) file.AddUser(name, name + "-pw1", level);
        file.Save();
    }
    void MakeStandardFile() { MakeFile({{"admin", LoginLevel::Administrator}, {"bob", LoginLevel::User}}); }

    // Any earlier dialog is destroyed first. The file is read before the dialog is shown, so the
    // list is filled when a case starts clicking.
    TfrmPasswordMaint& Open(const std::string& userName = "admin") {
        dialog = std::make_unique<TfrmPasswordMaint>(userName, path, kDefaultPassword);
        dialog->LoadFile();
        dialog->show();
        return *dialog;
    }

    template <typename T = QWidget>
    T* Find(const char* name) {
        return testsupport::Child<T>(*dialog, name);
    }
    void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
    QTreeWidget* List() { return Find<QTreeWidget>("lbUsers"); }
    // Matches the first column exactly, with case counted, and selects the first matching row.
    // When no row matches, it records a failure instead of stopping the test.
    void Select(const QString& name) {
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            if (List()->topLevelItem(i)->text(0) == name)
                return List()->setCurrentItem(List()->topLevelItem(i));
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    QStringList Names() {
        QStringList names;
        for (int i = 0; i < List()->topLevelItemCount(); ++i) names << List()->topLevelItem(i)->text(0);
        return names;
    }
    void AddUser(const QString& name) {
        Click("btNewUser");
        Find<QLineEdit>("edName")->setText(name);
        Click("btOkay_Edit");
    }
    // Resource strings are converted from Windows-1252, so they compare equal to the QString texts
    // that the dialog shows.
    static QString Text(int number) { return quelvin::FromCp1252(quelvin::GetResourceString(number)); }
    // The one box shown since the last call, its text.
    QString OnlyBox() {
        // Any count other than one gives the text "N boxes", which matches no real message and
        // shows the count in the failure. The list is cleared either way, so the next check sees
        // only new boxes.
        const QString text = boxes.size() == 1 ? boxes.front().text : QString("%1 boxes").arg(boxes.size());
        boxes.clear();
        return text;
    }

    testsupport::TempDir dir;
    std::string path;
    std::unique_ptr<quelvin::TResourceDLL> library;
    std::unique_ptr<TfrmPasswordMaint> dialog;
    // Every message request since the last clear, in the order shown.
    std::vector<Box> boxes;
    // Replies that the responder hands out front first before it falls back to its defaults.
    std::deque<int> answers;
};

TEST_F(PasswordMaintTest, RowsAreSortedWithoutCaseAndHoldLevelCodes) {
    // Given in file order, which is not the order the list shows.
    MakeFile({{"zed", LoginLevel::User},
              {"Admin", LoginLevel::Administrator},
              {"bob", LoginLevel::User},
              {"\xC4rztin", LoginLevel::User}});
    Open("Admin");
    // The order ignores case, and the non-ASCII name (byte 0xC4 in the file) is expected after
    // "zed".
    EXPECT_EQ(Names(), (QStringList{"Admin", "bob", "zed", QString::fromUtf8("Ärztin")}));
    EXPECT_EQ(List()->headerItem()->text(0), quelvin::GetLinesQ(*library, "lbUsers").value(0));
    EXPECT_EQ(List()->headerItem()->text(1), quelvin::GetLinesQ(*library, "lbUsers").value(1));
    std::string name;
    LoginLevel level = LoginLevel::None;
    // ParseUserRow gives back the stored name and level of a row; for the last row the name comes
    // back as the file's single byte.
    ASSERT_TRUE(dialog->ParseUserRow(List()->topLevelItem(0), name, level));
    EXPECT_EQ(name, "Admin");
    EXPECT_EQ(level, LoginLevel::Administrator);
    EXPECT_EQ(List()->topLevelItem(0)->text(1), Text(420));
    EXPECT_EQ(List()->topLevelItem(1)->text(1), Text(419));
    ASSERT_TRUE(dialog->ParseUserRow(List()->topLevelItem(3), name, level));
    EXPECT_EQ(name, "\xC4rztin");
    // A null row returns false and resets both outputs, even though they still hold the previous
    // row's values.
    EXPECT_FALSE(dialog->ParseUserRow(nullptr, name, level));
    EXPECT_EQ(name, "");
    EXPECT_EQ(level, LoginLevel::None);
}

// The own account, named in another letter case, is never deleted, reset or changed.
TEST_F(PasswordMaintTest, OwnAccountIsRefused) {
    // Logged in as "ADMIN" while selecting "admin": each of the three actions must show its own
    // refusal, leave the file unmodified and the level text unchanged, and Done still closes with
    // 1.
    MakeStandardFile();
    const struct {
        const char* button;
        int text;
    } cases[] = {{"btDeleteUser", 410}, {"btResetUserPassword", 422}, {"btChangeUserLevel", 411}};
    for (const auto& c : cases) {
        // A new dialog for each action, so no refusal can depend on a previous one.
        Open("ADMIN");
        Select("admin");
        Click(c.button);
        EXPECT_EQ(OnlyBox(), Text(c.text)) << c.button;
        EXPECT_FALSE(dialog->File().Modified()) << c.button;
        EXPECT_EQ(List()->topLevelItem(0)->text(1), Text(420)) << c.button;
        Click("btDone");
        EXPECT_EQ(dialog->result(), 1);
    }
    // After three sessions each closed with Done, admin still logs in with the original password
    // and both users remain.
    PasswordFile file(path);
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Verify("admin", "admin-pw1"), LoginLevel::Administrator);
    EXPECT_EQ(file.CountUsers(LoginLevel::Any), 2);
}

TEST_F(PasswordMaintTest, AddingUsersFollowsTheRules) {
    MakeStandardFile();
    // Each row names the logged-in user, the text typed and the refusal text expected, with 0
    // meaning the add must succeed.
    const struct {
        const char* loggedIn;
        const char* typed;
        int text;  // 0: added
    } cases[] = {
        {"bob", "ADMIN", 432},    // another case of an existing name
        {"admin", "Admin", 432},  // one's own name, in the file
        {"carol", "CAROL", 411},  // one's own name, absent from the file
        {"admin", "   ", 414},    // empty once trimmed
        {"admin", " Zoe ", 0},
    };
    for (const auto& c : cases) {
        Open(c.loggedIn);
        AddUser(c.typed);
        // On a refusal the edit panel stays open for correction and the file stays unmodified.
        if (c.text != 0) {
            EXPECT_EQ(OnlyBox(), Text(c.text)) << c.typed;
            EXPECT_TRUE(Find("pnlEdit")->isVisibleTo(dialog.get())) << c.typed;
            EXPECT_FALSE(dialog->File().Modified()) << c.typed;
            continue;
        }
        // " Zoe " is added trimmed, sorted after bob, made current, and given the level text 419
        // that bob's row shows.
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(Find("pnlEdit")->isVisibleTo(dialog.get()));
        EXPECT_TRUE(Find("btDone")->isEnabled());
        EXPECT_EQ(Names(), (QStringList{"admin", "bob", "Zoe"}));
        EXPECT_EQ(List()->currentItem()->text(0), "Zoe");
        EXPECT_EQ(List()->currentItem()->text(1), Text(419));
        Click("btDone");
        EXPECT_EQ(dialog->result(), 1);
    }
    PasswordFile file(path);
    ASSERT_TRUE(file.Load());
    // "zoe" in lower case finds the added "Zoe", and the new account carries the dialog's default
    // password.
    EXPECT_EQ(file.Verify("zoe", kDefaultPassword), LoginLevel::User);
}

// Control characters, "%" and characters the code page lacks never arrive, typed or pasted.
TEST_F(PasswordMaintTest, NameEditDropsWhatANameCannotHold) {
    MakeStandardFile();
    Open();
    Click("btNewUser");
    auto* edit = Find<QLineEdit>("edName");
    // A tab inside pasted text is removed and the text on both sides is kept.
    QApplication::clipboard()->setText("a\tb");
    edit->paste();
    EXPECT_EQ(edit->text(), "ab");
    edit->clear();
    // Of these six keys only '5', the euro sign and the accented e arrive, as checked below.
    for (const QString& key : {QString("5"), QString("%"), QString("\r"), QString::fromUtf8("\xE2\x82\xAC"),
                               QString::fromUtf8("\xCE\xA9"), QString::fromUtf8("\xC3\xA9")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), QString::fromUtf8("5€é"));
    // setText is filtered as well: the control characters and the '%' are dropped, leaving "xyz",
    // and the cursor ends after its three characters.
    edit->setText(QString::fromUtf8("x\ny\x7F%z\xC2\x81"));
    EXPECT_EQ(edit->text(), "xyz");
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(PasswordMaintTest, DeleteAndResetAskFirst) {
    MakeFile({{"admin", LoginLevel::Administrator}, {"bob", LoginLevel::User}, {"cy", LoginLevel::User}});
    Open();
    Select("bob");
    // The queued 7 makes the first delete do nothing. The second delete gets the responder's
    // default answer and removes bob.
    answers = {7};
    Click("btDeleteUser");
    EXPECT_EQ(OnlyBox(), Text(430).replace("%s", "bob"));
    EXPECT_EQ(Names().size(), 3);
    Click("btDeleteUser");
    EXPECT_EQ(OnlyBox(), Text(430).replace("%s", "bob"));
    EXPECT_EQ(Names(), (QStringList{"admin", "cy"}));
    Select("cy");
    // Reset asks first with text 431 naming cy, and after the default answer it reports text 425
    // in an information box.
    Click("btResetUserPassword");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, Text(431).replace("%s", "cy"));
    EXPECT_EQ(boxes[1].kind, quelvin::MessageKind::Information);
    EXPECT_EQ(boxes[1].text, Text(425));
    boxes.clear();
    Select("cy");
    // Changing cy's level shows no box, and the row then reads text 420, which is the
    // administrator level that the final file check confirms.
    Click("btChangeUserLevel");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(List()->currentItem()->text(1), Text(420));
    List()->setCurrentItem(nullptr);
    List()->clearSelection();
    // With no current row and no selection, delete only shows text 413.
    Click("btDeleteUser");
    EXPECT_EQ(OnlyBox(), Text(413));
    Click("btDone");
    EXPECT_EQ(dialog->result(), 1);

    PasswordFile file(path);
    ASSERT_TRUE(file.Load());
    // bob is gone from the saved file, and cy keeps the reset password together with the new
    // level.
    EXPECT_EQ(file.Verify("bob", "bob-pw1"), LoginLevel::UnknownUser);
    EXPECT_EQ(file.Verify("cy", kDefaultPassword), LoginLevel::Administrator);
}

TEST_F(PasswordMaintTest, DoneNeedsAnAdministrator) {
    // Neither account is an administrator, so Done must refuse with 412, stay open and leave the
    // file byte-for-byte unchanged.
    MakeFile({{"bob", LoginLevel::User}, {"cy", LoginLevel::User}});
    const std::string before = Bytes(path);
    Open("bob");
    Click("btDone");
    EXPECT_EQ(OnlyBox(), Text(412));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Bytes(path), before);
    Select("cy");
    // Promoting cy makes Done close with 1 and write the file.
    Click("btChangeUserLevel");
    Click("btDone");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_NE(Bytes(path), before);
}

// An administrator whose entry is damaged cannot log in, so Done does not count them: with no other
// administrator it refuses, naming them, and leaves the file as it was; a new password for one mends it.
TEST_F(PasswordMaintTest, DoneNeedsAnAdministratorWhoCanLogIn) {
    // cy's field holds this hash entry, which the dialog treats as damaged, and dee's field is
    // empty. cy and dee are the two administrators that the message names, in file order; bob is
    // an ordinary user with a valid hash.
    const std::string damagedHash =
        "$pbkdf2-sha256$1O00$AAECAwQFBgcICQoLDA0ODw$CqXkqT0beU3G4EPs51aqgFYT1MkKMdFQUx9ll1Vdkyc";
    {
        PasswordFile file(path);
        file.ParseUserLines(
            {"1cy\t" + damagedHash, "1dee\t", "0bob\t" + quelvin::MakePasswordHashEntry("bob-pw1", 1000)});
        file.Save();
    }
    const std::string before = Bytes(path);
    Open("bob");
    Click("btDone");
    EXPECT_EQ(OnlyBox(), Text(412) +
                             "\n\nThe password entries of these administrators are damaged, so none of "
                             "them can log in: cy, dee. Reset the password of one of them, or make "
                             "another user an administrator.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Bytes(path), before);
    // Resetting dee gives dee a usable default-password entry, so the next Done finds an
    // administrator who can log in and closes without a box.
    Select("dee");
    Click("btResetUserPassword");
    boxes.clear();
    Click("btDone");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog->result(), 1);
    PasswordFile file(path);
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Verify("dee", kDefaultPassword), LoginLevel::Administrator);
    // Only cy remains damaged, since the reset mended dee's entry alone.
    EXPECT_EQ(file.DamagedUsers(), std::vector<std::string>{"cy"});
}

TEST_F(PasswordMaintTest, CancelAsksOnlyAfterUserChanges) {
    MakeStandardFile();
    const std::string before = Bytes(path);
    Open();
    // Changes to protection and to the logoff time do not count as user changes, so Cancel closes
    // with 2 and asks nothing.
    Click("cbPasswordsInUse");
    Find<QSpinBox>("edAutoLogoffTime")->setValue(90);
    Click("btCancel");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 2);

    Open();
    // Adding a user does count. The queued 7 keeps the dialog open, and reject() asks again with
    // the same text 429, this time answered by default, after which the dialog closes with 2.
    AddUser("carol");
    answers = {7};
    Click("btCancel");
    EXPECT_EQ(OnlyBox(), Text(429));
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();  // Escape acts as Cancel
    EXPECT_EQ(OnlyBox(), Text(429));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 2);
    // Neither Cancel nor reject writes the file, even after a user was added.
    EXPECT_EQ(Bytes(path), before);
}

TEST_F(PasswordMaintTest, AutoLogoffControls) {
    // Zero minutes are stored in this file, yet the dialog opens with auto-logoff checked and 5
    // minutes shown.
    MakeFile({{"admin", LoginLevel::Administrator}}, true, 0);
    Open();
    auto* minutes = Find<QSpinBox>("edAutoLogoffTime");
    auto* enabled = Find<QCheckBox>("cbAutoLogoffEnabled");
    EXPECT_TRUE(enabled->isChecked());
    EXPECT_EQ(minutes->value(), 5);
    EXPECT_TRUE(minutes->isVisibleTo(dialog.get()));
    minutes->setValue(45);
    // Unchecking keeps the time but negates it, so 45 becomes -45 and the spin box and its label
    // are hidden; checking again restores 45.
    Click("cbAutoLogoffEnabled");
    EXPECT_EQ(minutes->value(), -45);
    EXPECT_FALSE(minutes->isVisibleTo(dialog.get()));
    EXPECT_FALSE(Find("lblAutoLogoff")->isVisibleTo(dialog.get()));
    Click("cbAutoLogoffEnabled");
    EXPECT_EQ(minutes->value(), 45);
    // Protection off switches auto-logoff off; on again leaves it off.
    Click("cbPasswordsInUse");
    // Turning protection off disables auto-logoff and unchecks it; turning protection back on
    // enables the box but leaves it unchecked, which takes the time back to -45.
    EXPECT_FALSE(enabled->isEnabled());
    EXPECT_FALSE(enabled->isChecked());
    Click("cbPasswordsInUse");
    EXPECT_TRUE(enabled->isEnabled());
    EXPECT_FALSE(enabled->isChecked());
    Click("btDone");
    PasswordFile file(path);
    ASSERT_TRUE(file.Load());
    EXPECT_TRUE(file.PasswordsInUse);
    // The negative count is how the file stores auto-logoff as off while keeping the 45 minutes.
    EXPECT_EQ(file.AutoLogoffMinutes, -45);

    // A file with protection off and -5 minutes shows both boxes unchecked, and the spin box shows
    // -5 as stored.
    MakeFile({{"admin", LoginLevel::Administrator}}, false, -5);
    Open();
    EXPECT_FALSE(Find<QCheckBox>("cbPasswordsInUse")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("cbAutoLogoffEnabled")->isChecked());
    EXPECT_EQ(Find<QSpinBox>("edAutoLogoffTime")->value(), -5);
}

// Every text, item datum and property of the dialog and its children, hidden columns included.
TEST_F(PasswordMaintTest, NoPasswordFieldReachesAWidget) {
    MakeStandardFile();
    Open();
    // After the add and the reset, carol and bob carry the default password in the file, so each
    // of the three forbidden texts has a source.
    AddUser("carol");
    Select("bob");
    Click("btResetUserPassword");
    QStringList seen;
    QList<QObject*> objects = dialog->findChildren<QObject*>();
    objects << dialog.get();
    for (QObject* object : objects) {
        const QMetaObject* meta = object->metaObject();
        // Both the static properties from the meta-object and the dynamic ones are read, for the
        // dialog and for every child object.
        for (int i = 0; i < meta->propertyCount(); ++i) seen << meta->property(i).read(object).toString();
        for (const QByteArray& name : object->dynamicPropertyNames())
            seen << object->property(name).toString();
    }
    QTreeWidget* list = List();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        // At least four columns are read, so data set on columns the header does not show is
        // checked too.
        for (int column = 0; column < std::max(item->columnCount(), 4); ++column) {
            seen << item->text(column) << item->toolTip(column);
            // Every role from 0 up to UserRole + 8 is read as text, which covers the standard
            // roles and the first user roles.
            for (int role = 0; role <= Qt::UserRole + 8; ++role) seen << item->data(column, role).toString();
        }
    }
    for (const QString& text : seen) {
        EXPECT_FALSE(text.contains("$pbkdf2")) << text.toStdString();
        EXPECT_FALSE(text.contains("-pw1")) << text.toStdString();
        EXPECT_FALSE(text.contains(kDefaultPassword)) << text.toStdString();
    }
}

TEST_F(PasswordMaintTest, HelpOpensTheUserAccountsTopic) {
    MakeStandardFile();
    std::vector<std::string> opened;
    // The callback records the topic instead of opening a viewer.
    quelvin::THelpSystem help("Quelvin Pro 3.chm", [&opened](const std::string&, const std::string& topic) {
        opened.push_back(topic);
    });
    quelvin::HelpSystem = &help;
    Open();
    Click("btHelp");
    // The global is cleared before the assertions, so a failed check cannot leave it pointing at
    // the local `help` after this scope ends.
    quelvin::HelpSystem = nullptr;
    // A page that resources/help/topics.txt lists (the help opener's test checks each listed page exists).
    EXPECT_EQ(opened,
              std::vector<std::string>{"Topics\\8._Administrative_tools\\Managing_user_accounts.htm"});
    // Help leaves the dialog open.
    EXPECT_TRUE(dialog->isVisible());
}

// The auto-logoff's lock closes the open dialog with 2: no question, nothing saved.
TEST_F(PasswordMaintTest, CancelForLockClosesWithoutSaving) {
    MakeStandardFile();
    const std::string before = Bytes(path);
    bool acted = false;
    // Runs inside ShowUserMaintenance's modal loop, after the dialog exists and is reachable
    // through the handle.
    QTimer::singleShot(0, [&] {
        TfrmPasswordMaint* open = quelvin::UserMaintenanceHandle();
        // A failure here returns only from the lambda, so `acted` stays false and the EXPECT below
        // reports it.
        ASSERT_NE(open, nullptr);
        open->findChild<QAbstractButton*>("btNewUser")->click();
        open->findChild<QLineEdit*>("edName")->setText("carol");
        open->findChild<QAbstractButton*>("btOkay_Edit")->click();
        EXPECT_TRUE(open->File().Modified());
        acted = true;
        // The file has just been modified, yet the lock must close the dialog without a question
        // and without saving.
        quelvin::CancelUserMaintenanceForLock();
    });
    // ShowUserMaintenance returns false for this closing, and afterwards the handle is cleared and
    // the file bytes are unchanged.
    EXPECT_FALSE(quelvin::ShowUserMaintenance("admin", path));
    EXPECT_TRUE(acted);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(quelvin::UserMaintenanceHandle(), nullptr);
    EXPECT_EQ(Bytes(path), before);
    quelvin::CancelUserMaintenanceForLock();  // none open: nothing happens
}

}  // namespace
