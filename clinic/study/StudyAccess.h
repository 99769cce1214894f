#pragma once
// StudyAccess: the one owner of the main window's file leases. This program writes a study file only while it
// holds a valid lease on it; StudyAccess takes, hands over and frees those leases, and answers the write
// guard of the program's study objects (true only for a file it holds a valid lease on, current or pending).

#include "core/studyfile/FileLease.h"
#include "core/studyfile/QuelvinProFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quelvin {

class StudyAccess;

// A lease claimed for a file that is about to be written (a download's file). `Commit()` makes it the current
// lease; destroyed without a commit it is freed (its lock file deleted). While it lives, the guard lets
// writes to its file through.
class PendingLease {
public:
    PendingLease() = default;
    PendingLease(PendingLease&& other) noexcept;
    PendingLease& operator=(PendingLease&& other) noexcept;
    PendingLease(const PendingLease&) = delete;
    PendingLease& operator=(const PendingLease&) = delete;
    ~PendingLease();

    // Whether the file's lock is held (by this claim, or already by the current lease).
    bool Valid() const;
    // Why the claim's own lock was not taken: "in use", "in use by this program", or the failing call and
    // its error text (a folder that takes no lock file); empty otherwise.
    std::string FailureText() const;
    const std::string& FileName() const { return fileName_; }
    // Makes the claim the current lease (the previous current lease freed); nothing for an invalid claim.
    void Commit();

private:
    friend class StudyAccess;
    void Free();

    StudyAccess* owner_ = nullptr;
    std::string fileName_;
    std::unique_ptr<TFileLease> probe_;  // none when the current lease already holds the file
    bool heldByCurrent_ = false;
};

class StudyAccess {
public:
    enum class OpenResult { Opened, InUse };

    StudyAccess();
    StudyAccess(const StudyAccess&) = delete;
    StudyAccess& operator=(const StudyAccess&) = delete;

    // Reopens under the current lease when it already names `path`; otherwise probes the file: a probe that
    // is not valid answers InUse and changes nothing (the caller shows text 509 with the path); a valid one
    // becomes the current lease and `StudyFile()` opens `path` with test `test` current, or the last test
    // when `test` names none (TQuelvinProFile::SelectTestOrLast; any number, 0 and negatives too). An open
    // that raises (a wrong CRC) closes both study objects and frees the current lease before the exception
    // passes on.
    OpenResult OpenForEdit(const std::string& path, int32_t test);
    // Opens `StudyFile()` on `path` with no lease: every write to it is refused. Raises as OpenForEdit does,
    // with the study objects closed.
    void OpenReadOnly(const std::string& path, int32_t test);
    // Claims the lease of a file about to be written; the file the current lease holds is valid at once.
    PendingLease Claim(const std::string& path);
    // Closes `StudyFile()` and `ComparisonStudyFile()` and frees the current lease.
    void Close();
    // Whether the shown study may be written: a valid lease on `StudyFile()`'s file, and the file writable.
    bool CanWrite() const;
    // The write guard: true only for a file on which a valid lease is held, current or pending, and which is
    // writable (a write bit in its mode; for other users than root also the access check).
    bool MayWrite(const std::string& path) const;
    // Installs the guard as every study object's default, and a guard that refuses everything on
    // `ComparisonStudyFile()`.
    void InstallGuards();

private:
    friend class PendingLease;
    void Register(PendingLease* lease);
    void Unregister(PendingLease* lease);
    // Opens `StudyFile()`; on any failure closes everything (Close) and passes the exception on.
    void OpenOrClose(const std::string& path, int32_t test);
    // Whether a claim's own lock is held on `path`.
    static bool PendingHolds(const PendingLease& lease, const std::string& path);
    struct State;
    std::shared_ptr<State> state_;
};

// The program's one instance.
StudyAccess& TheStudyAccess();

}  // namespace quelvin
