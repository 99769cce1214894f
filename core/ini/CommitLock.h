#pragma once
// The lock that makes a commit (the re-read of the file, the change and the rename of the new version over
// it) one step for every process that commits through this code, so that two writers never lose each other's
// changes. It is an open-file-description write lock on the file itself (on the byte `kCommitLockByte`, past
// the file's end), so no lock file appears beside it. The rename replaces the locked inode: a waiter that
// then gets the lock holds the old file, so after locking it checks that the path still names the file it
// locked (device and inode) and otherwise starts again.

#include "core/text/Exceptions.h"

#include <chrono>
#include <string>
#include <utility>

namespace quelvin {

// How long a commit waits for another program's lock on the same file. A commit holds the lock for
// milliseconds (one file written and flushed), a batch for a few more, even on a network share; a lock held
// longer belongs to a program that is waiting itself, for a file this one holds in a batch (two programs
// writing two files in opposite orders wait for each other for ever), or that hangs. Half a minute outlasts
// every honest commit and is still a wait a user sits through; then the write fails with a clear error and
// lets go of what it holds, which frees the other program.
inline constexpr std::chrono::seconds kCommitLockDeadline{30};

// A commit lock not obtained by the deadline; `Errno` is ETIMEDOUT. Nothing was written.
class ECommitLockTimeout : public Exception {
public:
    ECommitLockTimeout(const std::string& path, std::chrono::milliseconds waited);
    int Errno;
};

// Tests only: the deadline of the commit locks taken from now on in this process (kCommitLockDeadline
// unless set), so that a test of the deadline ends quickly.
void SetCommitLockDeadlineForTests(std::chrono::milliseconds deadline);

class CommitLock {
public:
    // Waits until the file now at `path` is locked, at most until the deadline (kCommitLockDeadline), and
    // then raises ECommitLockTimeout. Holds nothing (`Held()` false) when the file is missing or no regular
    // file, cannot be opened for writing or its file system takes no locks: the commit then goes ahead
    // unserialised, and the writer reports whatever stops it. Also when the calling thread already holds the
    // lock of that file through another name (a hard link gives one file two documents): waiting would never
    // end, and the outer lock already keeps other processes out.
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
