#pragma once
// The edit lock: the mark that one program holds a data file open for editing (the study files' lease takes
// it besides its lock file). A write lock on an open file description of the file itself, on the one byte
// `kEditLockByte` far past its end, so it belongs to the file and not to a name: a second name of the same
// file (a hard link, the folder reached another way) finds it taken, in this program and in others on this
// computer and, where the share passes locks on, on other computers.
//
// The atomic writer replaces the file by a new one at each commit. So that the lock follows the file, the
// writer has it taken on the new file before the rename (`EditLockHandover`) and the old file's let go after
// it: the file at the name is never without it.

#include <memory>
#include <string>

namespace quelvin {

struct EditLockEntry;

class EditLock {
public:
    // Takes the edit lock of the file at `path`; none (null) when another open file description holds it:
    // another program, or this one through another name of the file. A file that is missing now is claimed by
    // its name, and the commit that makes it locks it. A file this user may only read gets a read lock,
    // which keeps writers out as well. A file that cannot be locked (no regular file, a file system without
    // locks) is claimed by its name only, as the commit lock goes ahead without a lock there.
    static std::unique_ptr<EditLock> Take(const std::string& path);
    ~EditLock();
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    // Whether a file is locked now (false while the file is only claimed by its name).
    bool Locked() const;

private:
    explicit EditLock(std::shared_ptr<EditLockEntry> entry);
    std::shared_ptr<EditLockEntry> entry_;
};

// Whether no edit lock holds the file open in `fd` now, this program's own included (asked from another open
// file description, it conflicts too); false also where the question cannot be asked. Takes no lock.
bool EditLockFreeAt(int fd);

// For the atomic writer, around its rename of a new file over `path`.
class EditLockHandover {
public:
    // When this program holds the edit lock of `path`, takes it on `newFd` too, the file about to replace it.
    EditLockHandover(const std::string& path, int newFd);
    ~EditLockHandover();
    EditLockHandover(const EditLockHandover&) = delete;
    EditLockHandover& operator=(const EditLockHandover&) = delete;

    // After the rename: the lock stays with the new file and the replaced file's is let go. Without this
    // call (the rename failed) the new file's lock goes with the object.
    void Complete();

private:
    std::shared_ptr<EditLockEntry> entry_;
    int newFd_ = -1;  // a duplicate of the writer's descriptor: the lock lives as long as it is open
};

}  // namespace quelvin
