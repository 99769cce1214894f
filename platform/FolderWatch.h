#pragma once
// FolderWatch: notices when one file name in a folder is created, deleted or renamed by anyone else, over
// QFileSystemWatcher. The watcher only says "the folder changed", and may merge several changes into one
// signal, so every look compares a snapshot of the name (exists, device, inode) with the folder as it is
// now; signals are never counted. The name is compared exactly: letter case counts. Changes of the file's
// content (written in place) are not reported.

#include <QObject>

#include <sys/types.h>

#include <string>

class QFileSystemWatcher;

namespace quelvin {

class FolderWatch : public QObject {
    Q_OBJECT
public:
    enum class Change { Created, Deleted, Renamed };
    Q_ENUM(Change)

    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Watches `fileName` in `folder` from now on (a watch already running stops first); false, watching
    // nothing, when the folder cannot be watched.
    bool Start(const std::string& folder, const std::string& fileName);
    void Stop();
    bool Active() const { return active_; }

    // Takes the snapshot again: a change that this program has just made itself (its own save, which
    // replaces the file by a rename) is not reported. Nothing while the watch is stopped.
    void Expect();

signals:
    // The name was created, deleted or renamed; the watch has already stopped, so this comes once.
    void Changed(quelvin::FolderWatch::Change change);
    // A look at the folder found the name as the snapshot has it (for tests and diagnostics).
    void Unchanged();

private:
    struct Snapshot {
        bool Exists = false;
        dev_t Device = 0;
        ino_t Inode = 0;
    };

    Snapshot Take() const;
    // Whether the snapshot's file is now in the folder under another name.
    bool ElsewhereInFolder(const Snapshot& before) const;
    void FolderChanged();

    QFileSystemWatcher* watcher_;  // a child
    std::string folder_;
    std::string fileName_;
    Snapshot snapshot_;
    bool active_ = false;
};

}  // namespace quelvin
