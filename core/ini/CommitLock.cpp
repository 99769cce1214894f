#include "core/ini/CommitLock.h"

#include "core/fs/FileLock.h"
#include "core/text/Format.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvin {

namespace {

// The locks this process holds: which file, and which thread took it. Open-file-description locks of one
// process conflict with each other, so a thread that asked again for a file it holds would wait for itself.
struct HeldLock {
    int fd;
    dev_t device;
    ino_t inode;
    std::thread::id owner;
};

std::mutex& HeldMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<HeldLock>& HeldLocks() {
    static std::vector<HeldLock> held;
    return held;
}

std::atomic<std::chrono::milliseconds::rep> gDeadline{
    std::chrono::duration_cast<std::chrono::milliseconds>(kCommitLockDeadline).count()};

using Clock = std::chrono::steady_clock;

// Takes the commit lock on `fd`, trying again until `deadline`. The kernel's waiting lock cannot be given a
// time limit, so the wait is a series of tries, a millisecond apart at first and at most 20 ms apart later:
// an honest commit is over in a few of them. Returns 0, ETIMEDOUT or the error number of a file system that
// takes no locks.
int LockBefore(int fd, Clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int error = LockOneByte(fd, kCommitLockByte, F_WRLCK);
        if (!IsHeldElsewhere(error)) return error;
        const auto now = Clock::now();
        if (now >= deadline) return ETIMEDOUT;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

bool HeldByThisThread(const struct stat& file) {
    const std::lock_guard lock(HeldMutex());
    const auto self = std::this_thread::get_id();
    return std::any_of(HeldLocks().begin(), HeldLocks().end(), [&](const HeldLock& h) {
        return h.device == file.st_dev && h.inode == file.st_ino && h.owner == self;
    });
}

}  // namespace

ECommitLockTimeout::ECommitLockTimeout(const std::string& path, std::chrono::milliseconds waited)
    : Exception(Format("%s stayed locked by another program for %s; nothing was written",
                       {path, waited.count() % 1000 == 0 ? std::to_string(waited.count() / 1000) + " s"
                                                         : std::to_string(waited.count()) + " ms"})),
      Errno(ETIMEDOUT) {}

void SetCommitLockDeadlineForTests(std::chrono::milliseconds deadline) {
    gDeadline.store(deadline.count());
}

CommitLock::CommitLock(const std::string& path) {
    const std::chrono::milliseconds limit(gDeadline.load());
    const Clock::time_point deadline = Clock::now() + limit;
    // Each pass that finds the file replaced follows another writer's finished commit, so this ends.
    for (;;) {
        // A write lock needs a descriptor open for writing; nothing is written through it.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return;
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || HeldByThisThread(held)) {
            ::close(fd);
            return;
        }
        if (const int error = LockBefore(fd, deadline); error != 0) {
            ::close(fd);
            if (error == ETIMEDOUT) throw ECommitLockTimeout(path, limit);
            return;
        }
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0) {
            // Deleted while we waited: the commit makes the file anew, with nothing to serialise against.
            ::close(fd);
            return;
        }
        if (SameDeviceAndInode(named, held)) {
            try {
                const std::lock_guard lock(HeldMutex());
                HeldLocks().push_back(HeldLock{fd, held.st_dev, held.st_ino, std::this_thread::get_id()});
            } catch (...) {
                ::close(fd);  // cannot be listed: hold nothing rather than risk waiting for ourselves
                return;
            }
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

CommitLock::~CommitLock() {
    if (fd_ < 0) return;
    {
        const std::lock_guard lock(HeldMutex());
        auto& held = HeldLocks();
        held.erase(
            std::remove_if(held.begin(), held.end(), [this](const HeldLock& h) { return h.fd == fd_; }),
            held.end());
    }
    ::close(fd_);
}

}  // namespace quelvin
