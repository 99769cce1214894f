// The main window's watch of the users file: a change by anyone else (another program, another running
// copy) ends the run with its log line; the program's own save does not.
#include "MainWindowFixture.h"

#include "clinic/users/PasswordFile.h"
#include "platform/FolderWatch.h"
#include "ui/login/LoginView.h"

#include "support/RunEvents.h"

#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::RunEventsUntil;

namespace fs = std::filesystem;
using quelvin::FolderWatch;
using quelvin::LoginLevel;
using quelvin::PasswordFile;

constexpr int kTestIterations = 1000;

class UsersFileWatchTest : public mainwintest::MainWindowTest {
protected:
    UsersFileWatchTest() {
        usersFile = Path("_dedov.txt");
        QObject::connect(window->LoginState().UsersFileWatch(), &FolderWatch::Unchanged,
                         [this] { ++unchangedLooks; });
    }
    ~UsersFileWatchTest() override { quelvin::SetUsersFileSaveHook({}); }

    void WriteUsersFile() const {
        PasswordFile file(usersFile, kTestIterations);
        file.AddUser("admin", "secret", LoginLevel::Administrator);
        file.Save();
    }

    // Shows the window and starts the watch as creation step 16 does, on the fixture's folder.
    void ShowAndWatch() {
        window->show();
        window->LoginState().WatchUsersFile(usersFile);
        ASSERT_TRUE(window->LoginState().UsersFileWatch()->Active());
        NewLogLines();
    }

    void RunUntilClosed() {
        RunEventsUntil([this] { return !window->isVisible(); });
    }

    // A file made now makes the watch look at the folder once more; runs until that look.
    void LookOnceMore() {
        const int before = unchangedLooks;
        dir.write("look-" + std::to_string(before), "");
        RunEventsUntil([&] { return unchangedLooks > before || !window->isVisible(); });
    }

    std::vector<std::string> AttemptLines() {
        std::vector<std::string> lines;
        for (const std::string& line : NewLogLines())
            if (line.rfind("Attempt to ", 0) == 0) lines.push_back(line);
        return lines;
    }

    std::string usersFile;
    int unchangedLooks = 0;
};

struct OtherChange {
    const char* Name;
    bool FileAtStart;
    std::function<void(const std::string& usersFile)> Act;
    const char* Line;
};

TEST_F(UsersFileWatchTest, CreatingDeletingOrRenamingTheUsersFileEndsTheRunWithItsLine) {
    const OtherChange cases[] = {
        {"renamed", true, [](const std::string& f) { fs::rename(f, f + ".old"); },
         "Attempt to rename password file."},
        {"deleted", true, [](const std::string& f) { fs::remove(f); }, "Attempt to delete password file."},
        {"created", false,
         [](const std::string& f) {
             PasswordFile file(f, kTestIterations);
             file.AddUser("intruder", "secret", LoginLevel::Administrator);
             file.Save();
         },
         "Attempt to create password file."},
    };
    for (const OtherChange& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* name : {"_dedov.txt", "_dedov.txt.old"}) fs::remove(Path(name));
        if (c.FileAtStart) WriteUsersFile();
        ShowAndWatch();
        c.Act(usersFile);
        RunUntilClosed();
        EXPECT_FALSE(window->isVisible()) << "the main window closed";
        EXPECT_FALSE(window->LoginState().UsersFileWatch()->Active());
        EXPECT_EQ(std::vector<std::string>{c.Line}, AttemptLines());
    }
}

// The program's own save replaces the file by a rename, as another program's would: it goes through
// SaveUsersFile, whose hook tells the watch first.
TEST_F(UsersFileWatchTest, TheProgramsOwnSaveThroughSaveUsersFileEndsNothing) {
    WriteUsersFile();
    ShowAndWatch();
    {
        PasswordFile file(usersFile, kTestIterations);
        ASSERT_TRUE(file.Load());
        ASSERT_TRUE(file.SetPassword("admin", "changed"));
        quelvin::SaveUsersFile(file);
    }
    LookOnceMore();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->LoginState().UsersFileWatch()->Active());
    EXPECT_TRUE(AttemptLines().empty());

    // Still watching the saved file.
    fs::remove(usersFile);
    RunUntilClosed();
    EXPECT_EQ(std::vector<std::string>{"Attempt to delete password file."}, AttemptLines());
}

// Another running copy (another user) saving the users file is a change by others.
TEST_F(UsersFileWatchTest, AnotherProcessSavingTheUsersFileEndsTheRun) {
    WriteUsersFile();
    ShowAndWatch();
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        int status = 1;
        try {
            PasswordFile file(usersFile, kTestIterations);
            if (file.Load()) {
                file.AutoLogoffMinutes = 9;
                file.Save();  // that copy's own watch is its business; this one's knows nothing of it
                status = 0;
            }
        } catch (...) {
        }
        ::_exit(status);
    }
    int status = -1;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process saved";
    RunUntilClosed();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(std::vector<std::string>{"Attempt to rename password file."}, AttemptLines());
}

// A dialog open when the run ends closes as by Cancel, so that nothing keeps the program going.
TEST_F(UsersFileWatchTest, AnOpenModalDialogClosesWithCancel) {
    WriteUsersFile();
    ShowAndWatch();
    QDialog dialog(window.get());
    QTimer::singleShot(0, &dialog, [this] { fs::rename(usersFile, usersFile + ".old"); });
    QTimer::singleShot(60000, &dialog, [&dialog] { dialog.done(99); });  // guard only
    EXPECT_EQ(2, dialog.exec());
    RunUntilClosed();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(std::vector<std::string>{"Attempt to rename password file."}, AttemptLines());
}

}  // namespace
