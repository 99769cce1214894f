#include "core/ini/CommitLock.h"

#include "core/fs/FileLock.h"

#include <algorithm>
#include <mutex>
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

bool HeldByThisThread(const struct stat& file) {
    const std::lock_guard lock(HeldMutex());
    const auto self = std::this_thread::get_id();
    return std::any_of(HeldLocks().begin(), HeldLocks().end(), [&](const HeldLock& h) {
        return h.device == file.st_dev && h.inode == file.st_ino && h.owner == self;
    });
}

}  // namespace

CommitLock::CommitLock(const std::string& path) {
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
        if (LockWholeFile(fd, true) != 0) {
            ::close(fd);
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
