#pragma once
// Locks on open file descriptions, and the check that a name still leads to the locked file. The ini engine's
// commit lock, the study files' lease and the edit lock all lock a file and then look whether its name was
// replaced while they waited.

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace quelvin {

static_assert(sizeof(off_t) >= 8, "the lock bytes lie past 2^62");

// The bytes that the two locks on a data file (a study, the settings) take: the commit lock (one commit at a
// time) and the edit lock (one program editing the file). Both lie far past the end of any real file, so
// that neither ever covers bytes someone reads: where a share makes byte-range locks mandatory (SMB), a lock
// over the data would stop other computers' reads. They are two bytes, so that the edit lock a program holds
// on its open study never stops its own commits.
inline constexpr off_t kCommitLockByte = off_t{1} << 62;
inline constexpr off_t kEditLockByte = kCommitLockByte + 1;

// Takes a write lock over the whole of `fd`'s file. An open-file-description lock: it belongs to this
// descriptor and conflicts with every other one, also in this process. With `wait`, waits for it (again after
// a signal); without, fails at once. Returns 0 or fcntl's error number (EAGAIN or EACCES: held elsewhere).
int LockWholeFile(int fd, bool wait);

// Takes a lock of `type` (F_WRLCK, which needs `fd` open for writing, or F_RDLCK) on the one byte `byte` of
// `fd`'s file, an open-file-description lock as above; never waits. Returns 0 or fcntl's error number (EAGAIN
// or EACCES: held elsewhere).
int LockOneByte(int fd, off_t byte, short type);

// Whether an error number of the two functions above means that another holder has the lock.
bool IsHeldElsewhere(int error);

// Whether two stats describe one file (device and inode).
bool SameDeviceAndInode(const struct stat& a, const struct stat& b);

// Whether `path` leads to the file open in `fd`; false when either cannot be examined.
bool PathLeadsTo(const std::string& path, int fd);

}  // namespace quelvin
