/*
 * Takes fcntl open-file-description locks: a write lock over a whole file, with or without
 * waiting, or a lock on one byte without waiting. It also checks by device and inode whether a
 * path still names an open file. Both lock calls retry after EINTR.
 */
#include "core/fs/FileLock.h"

#include <cerrno>

#include <fcntl.h>

namespace quelvin {

int LockWholeFile(int fd, bool wait) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    // A length of 0 reaches to the end of the file, including any later growth.
    whole.l_len = 0;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &whole) == 0) return 0;
        // Without wait, failure returns at once, even on EINTR.
        if (!wait || errno != EINTR) return errno;
    }
}

int LockOneByte(int fd, off_t byte, short type) {
    struct flock one {};
    one.l_type = type;
    one.l_whence = SEEK_SET;
    one.l_start = byte;
    one.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &one) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

bool IsHeldElsewhere(int error) {
    return error == EAGAIN || error == EACCES;
}

bool SameDeviceAndInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool PathLeadsTo(const std::string& path, int fd) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && SameDeviceAndInode(held, named);
}

}  // namespace quelvin
