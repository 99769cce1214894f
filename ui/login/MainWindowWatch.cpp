// The main window's watch of the users file: anyone else creating, deleting or renaming it ends the run.
#include "clinic/users/PasswordFile.h"
#include "platform/FolderWatch.h"
#include "platform/ModalDialogs.h"
#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QPointer>

#include <filesystem>

namespace quelvin {

namespace {

// The run ends: open dialogs close as by Cancel, without their questions (the users dialog's unsaved
// changes go), the main window closes and the event loop ends, also when the window was never shown.
void EndRun(TfrmMain& window) {
    CloseModalDialogs(2);
    window.close();
    QCoreApplication::quit();
}

}  // namespace

void TfrmMain::WatchUsersFile(const std::string& usersFile) {
    const std::filesystem::path path(usersFile);
    if (!ShellNotify->Start(path.parent_path().string(), path.filename().string())) {
        Log("Users file not watched: " + path.parent_path().string());
        return;
    }
    disconnect(ShellNotify, &FolderWatch::Changed, this, nullptr);
    connect(ShellNotify, &FolderWatch::Changed, this, [this](FolderWatch::Change change) {
        switch (change) {
            case FolderWatch::Change::Created:
                ShellNotifyItemCreated();
                break;
            case FolderWatch::Change::Deleted:
                ShellNotifyItemDeleted();
                break;
            case FolderWatch::Change::Renamed:
                ShellNotifyItemRenamed();
                break;
        }
    });
    // The program's own save replaces the file by a rename: the watch takes the new file as expected.
    SetUsersFileSaveHook([watch = QPointer<FolderWatch>(ShellNotify)](const std::string&) {
        if (watch) watch->Expect();
    });
}

void TfrmMain::ShellNotifyItemCreated() {
    ShellNotify->Stop();
    Log("Attempt to create password file.");
    EndRun(*this);
}

void TfrmMain::ShellNotifyItemDeleted() {
    ShellNotify->Stop();
    Log("Attempt to delete password file.");
    EndRun(*this);
}

void TfrmMain::ShellNotifyItemRenamed() {
    ShellNotify->Stop();
    Log("Attempt to rename password file.");
    EndRun(*this);
}

}  // namespace quelvin
