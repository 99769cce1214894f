#pragma once
// The lock that makes a commit (the re-read of the file, the change and the rename of the new version over
// it) one step for every process that commits through this code, so that two writers never lose each other's
// changes. It is an open-file-description write lock on the file itself, so no lock file appears beside it.
// The rename replaces the locked inode: a waiter that then gets the lock holds the old file, so after locking
// it checks that the path still names the file it locked (device and inode) and otherwise starts again.

#include <string>
#include <utility>

namespace quelvin {

class CommitLock {
public:
    // Waits until the file now at `path` is locked. Holds nothing (`Held()` false) when the file is missing
    // or no regular file, cannot be opened for writing or its file system takes no locks: the commit then
    // goes ahead unserialised, and the writer reports whatever stops it. Also when the calling thread already
    // holds the lock of that file through another name (a hard link gives one file two documents): waiting
    // would never end, and the outer lock already keeps other processes out. Never raises.
    explicit CommitLock(const std::string& path);
    ~CommitLock();
    CommitLock(const CommitLock&) = delete;
    CommitLock& operator=(const CommitLock&) = delete;
    CommitLock(CommitLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    CommitLock& operator=(CommitLock&&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;  // also the key of this lock in the process's list of held locks
};

}  // namespace quelvin
