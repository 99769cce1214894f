#pragma once
// `TFileLease`: the lock that keeps a second running program, on this or another computer sharing the folder,
// away from a study file that is open. The lock is a file beside the study file (its whole name + ".lease",
// after symbolic links are resolved) held with an open-file-description write lock over the whole file; other
// computers sharing the folder look for it. Besides it the lease holds the study file's own edit lock
// (core/fs/EditLock.h), which belongs to the file and not to its name: a hard link or a second path to an
// open study has a lock file of its own, but finds the edit lock taken and is refused as "in use" too. The
// lease, the edit lock and the ini engine's commit lock (core/ini/CommitLock.h) are the only places in the
// core that lock files. A study name too long for ".lease" to be added within the file system's name limit
// gets a shorter lock name, derived the same way in every process (the name cut, a hash of the whole name
// added).
//
// A lease is valid while it holds both locks. Freeing a valid lease lets go of the edit lock, deletes its
// lock file and then drops that lock; freeing an invalid one leaves the file alone. One lease of the program
// is the current one.

#include "core/fs/EditLock.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quelvin {

class TFileLease {
public:
    // Tries to take the lock of `studyFileName`; `Valid()` tells whether it was taken. Never raises.
    explicit TFileLease(const std::string& studyFileName);
    ~TFileLease();
    TFileLease(const TFileLease&) = delete;
    TFileLease& operator=(const TFileLease&) = delete;

    bool Valid() const { return fd_ >= 0; }
    const std::string& FileName() const { return fileName_; }
    const std::string& LeaseFileName() const { return leaseFileName_; }
    // Why the lock was not taken (empty for a valid lease): "in use", or the failing call and its error text.
    const std::string& FailureText() const { return failure_; }

    // Whether `other` exists and names the same study file: the same device and inode when both files exist,
    // otherwise byte-equal canonical paths. Letter case counts.
    bool SameFile(const TFileLease* other) const;
    // Whether this lease is on the study file `studyFileName`, by the rule of SameFile.
    bool Names(const std::string& studyFileName) const;

    // The current lease, or none. The pointer is for the thread that changes the current lease (the
    // window's): another thread asks CurrentHolds, which a hand-over cannot free from under it.
    static TFileLease* Current();
    // Whether the current lease is valid and names `studyFileName`; safe from any thread.
    static bool CurrentHolds(const std::string& studyFileName);
    // Makes a valid probe the current lease, with its lock held throughout, and frees the previous current
    // lease; `probe` is none afterwards. An invalid probe (or none) answers false and changes nothing.
    static bool TakeOver(std::unique_ptr<TFileLease>& probe);
    // Frees the current lease (its lock file deleted); none is current afterwards.
    static void ReleaseCurrent();

    // The name of the lock file (without folder) of a study file named `name` (without folder, links
    // resolved) in a folder whose names may be `nameLimit` bytes long; it lies beside the study file.
    static std::string LeaseFileNameFor(std::string_view name, std::size_t nameLimit);

    // How often the lock is taken again when the lock file was replaced between opening and locking it.
    static constexpr int MaxAttempts = 20;

private:
    void Acquire();

    std::string fileName_;
    std::string leaseFileName_;
    std::string failure_;
    int fd_ = -1;
    std::unique_ptr<EditLock> edit_;  // on the study file itself, while the lease is valid
};

// The program's current lease, or none; the same as `TFileLease::Current()`.
TFileLease* CurrentFileLease();

}  // namespace quelvin
