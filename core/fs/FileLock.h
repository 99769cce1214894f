#pragma once
// Whole-file write locks on open file descriptions, and the check that a name still leads to the locked file.
// The ini engine's commit lock and the study files' lease both lock a file and then look whether its name was
// replaced while they waited.

#include <string>

#include <sys/stat.h>

namespace quelvin {

// Takes a write lock over the whole of `fd`'s file. An open-file-description lock: it belongs to this
// descriptor and conflicts with every other one, also in this process. With `wait`, waits for it (again after
// a signal); without, fails at once. Returns 0 or fcntl's error number (EAGAIN or EACCES: held elsewhere).
int LockWholeFile(int fd, bool wait);

// Whether two stats describe one file (device and inode).
bool SameDeviceAndInode(const struct stat& a, const struct stat& b);

// Whether `path` leads to the file open in `fd`; false when either cannot be examined.
bool PathLeadsTo(const std::string& path, int fd);

}  // namespace quelvin
