/*
 * Keeps a snapshot of one name in a folder and, on each folder signal from QFileSystemWatcher,
 * compares it with a fresh lstat to decide between Created, Deleted and Renamed. Start arms the
 * watch and takes the first snapshot. Expect retakes the snapshot after the program's own changes.
 * A reported change stops the watch, so the owner must call Start again to keep watching.
 */
#include "platform/FolderWatch.h"

#include <QFile>
#include <QFileSystemWatcher>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace quelvin {

namespace {

// Paths are the system's bytes, as the core keeps them.
QString LocalPath(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { FolderChanged(); });
}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::Start(const std::string& folder, const std::string& fileName) {
    Stop();
    folder_ = folder;
    fileName_ = fileName;
    // Fails before active_ is set, so a folder that cannot be watched leaves the watch stopped.
    if (!watcher_->addPath(LocalPath(folder_))) return false;
    snapshot_ = Take();
    active_ = true;
    return true;
}

void FolderWatch::Stop() {
    active_ = false;  // a signal already on its way is ignored
    const QStringList watched = watcher_->directories();
    if (!watched.isEmpty()) watcher_->removePaths(watched);
}

void FolderWatch::Expect() {
    if (active_) snapshot_ = Take();
}

FolderWatch::Snapshot FolderWatch::Take() const {
    Snapshot now;
    struct stat st {};
    // lstat: the directory entry itself, so a link named like the file is not taken for its target.
    if (::lstat((std::filesystem::path(folder_) / fileName_).c_str(), &st) == 0) {
        now.Exists = true;
        now.Device = st.st_dev;
        now.Inode = st.st_ino;
    }
    return now;
}

bool FolderWatch::ElsewhereInFolder(const Snapshot& before) const {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == fileName_) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && st.st_dev == before.Device && st.st_ino == before.Inode)
            return true;
    }
    return false;
}

void FolderWatch::FolderChanged() {
    if (!active_) return;
    const Snapshot now = Take();
    const Snapshot before = snapshot_;
    Change change = Change::Created;
    if (!before.Exists && now.Exists) {
        change = Change::Created;
    } else if (before.Exists && !now.Exists) {
        // A vanished name whose device and inode still belong to some other entry of the folder
        // counts as renamed away; with no such entry it is deleted.
        change = ElsewhereInFolder(before) ? Change::Renamed : Change::Deleted;
    } else if (before.Exists && (now.Device != before.Device || now.Inode != before.Inode)) {
        change = Change::Renamed;  // another file was renamed onto the name
    } else {
        emit Unchanged();
        return;
    }
    // Stopped before the signal, so a slot that calls Start again begins a fresh watch that this
    // method does not undo.
    Stop();
    emit Changed(change);
}

}  // namespace quelvin
