#include "core/fs/EditLock.h"

#include "core/fs/FileLock.h"
#include "core/fs/Paths.h"
#include "core/text/Immortal.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvin {

// One edit lock of this process: the file's canonical name and the descriptor that holds the lock (-1 while
// the file is only claimed by its name).
struct EditLockEntry {
    std::string path;
    int fd = -1;
    bool registered = false;
};

namespace {

// Never destroyed (Immortal): the program's current lease lets go of its edit lock during exit, after static
// objects made later than it are gone.
struct EditLockRegistry;

std::mutex& RegistryMutex() {
    return Immortal<EditLockRegistry, std::mutex>();
}

// The edit locks this process holds, which the atomic writer asks at each commit.
std::vector<std::shared_ptr<EditLockEntry>>& Registry() {
    return Immortal<EditLockRegistry, std::vector<std::shared_ptr<EditLockEntry>>>();
}

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// How often the lock is taken again when the file was replaced between opening and locking it.
constexpr int kMaxAttempts = 20;

enum class Attempt { Locked, InUse, Unlockable, Replaced };

// One try at locking the file now at `path`; `fd` receives the descriptor that holds the lock.
Attempt TryLock(const std::string& path, int& fd) {
    short type = F_WRLCK;
    fd = ::open(path.c_str(), O_RDWR | kOpenFlags);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
        // Read only for this user: a read lock still keeps every writer's edit lock out.
        type = F_RDLCK;
        fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
    }
    if (fd < 0) return Attempt::Unlockable;  // missing (the first commit makes it), or no file to lock
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Attempt::Unlockable;
    }
    if (const int error = LockOneByte(fd, kEditLockByte, type); error != 0) {
        ::close(fd);
        return IsHeldElsewhere(error) ? Attempt::InUse : Attempt::Unlockable;
    }
    // A commit of another program may have renamed a new file over the name meanwhile: only the file at the
    // name counts.
    if (PathLeadsTo(path, fd)) return Attempt::Locked;
    ::close(fd);
    return Attempt::Replaced;
}

}  // namespace

bool EditLockFreeAt(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;  // answers any lock on the byte, a reader's too
    probe.l_whence = SEEK_SET;
    probe.l_start = kEditLockByte;
    probe.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    return probe.l_type == F_UNLCK;
}

EditLock::EditLock(std::shared_ptr<EditLockEntry> entry) : entry_(std::move(entry)) {}

std::unique_ptr<EditLock> EditLock::Take(const std::string& path) {
    auto entry = std::make_shared<EditLockEntry>();
    entry->path = CanonicalPathOf(path);
    // Held throughout, so that no commit of this process falls between the lock and its registration.
    const std::lock_guard lock(RegistryMutex());
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        int fd = -1;
        const Attempt result = TryLock(entry->path, fd);
        if (result == Attempt::InUse) return nullptr;
        if (result == Attempt::Replaced) continue;
        if (result == Attempt::Locked) entry->fd = fd;
        break;
    }
    Registry().push_back(entry);
    entry->registered = true;
    return std::unique_ptr<EditLock>(new EditLock(std::move(entry)));
}

EditLock::~EditLock() {
    int fd = -1;
    {
        const std::lock_guard lock(RegistryMutex());
        auto& entries = Registry();
        entries.erase(std::remove(entries.begin(), entries.end(), entry_), entries.end());
        entry_->registered = false;
        fd = entry_->fd;
        entry_->fd = -1;
    }
    if (fd >= 0) ::close(fd);
}

bool EditLock::Locked() const {
    const std::lock_guard lock(RegistryMutex());
    return entry_->fd >= 0;
}

EditLockHandover::EditLockHandover(const std::string& path, int newFd) {
    const std::lock_guard lock(RegistryMutex());
    const auto& entries = Registry();
    if (entries.empty()) return;  // the usual case for every file but an open study: no name to compare
    const std::string canonical = CanonicalPathOf(path);
    const auto found =
        std::find_if(entries.begin(), entries.end(),
                     [&](const std::shared_ptr<EditLockEntry>& e) { return e->path == canonical; });
    if (found == entries.end()) return;
    const int fd = ::fcntl(newFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;
    // Nobody else knows the new file yet, so this takes it at once unless the file system takes no locks.
    if (LockOneByte(fd, kEditLockByte, F_WRLCK) != 0) {
        ::close(fd);
        return;
    }
    entry_ = *found;
    newFd_ = fd;
}

void EditLockHandover::Complete() {
    if (newFd_ < 0) return;
    int old = -1;
    {
        const std::lock_guard lock(RegistryMutex());
        if (!entry_->registered) return;  // the lock was let go meanwhile: the new file's goes too
        old = entry_->fd;
        entry_->fd = newFd_;
        newFd_ = -1;
    }
    if (old >= 0) ::close(old);
}

EditLockHandover::~EditLockHandover() {
    if (newFd_ >= 0) ::close(newFd_);
}

}  // namespace quelvin
