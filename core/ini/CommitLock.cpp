#include "core/ini/CommitLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvin {

CommitLock::CommitLock(const std::string& path) {
    // Each pass that finds the file replaced follows another writer's finished commit, so this ends.
    for (;;) {
        // A write lock needs a descriptor open for writing; nothing is written through it.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return;
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return;
        }
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        whole.l_start = 0;
        whole.l_len = 0;
        int result = 0;
        while ((result = ::fcntl(fd, F_OFD_SETLKW, &whole)) != 0 && errno == EINTR) {
        }
        if (result != 0) {
            ::close(fd);
            return;
        }
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0) {
            // Deleted while we waited: the commit makes the file anew, with nothing to serialise against.
            ::close(fd);
            return;
        }
        if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

CommitLock::~CommitLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace quelvin
