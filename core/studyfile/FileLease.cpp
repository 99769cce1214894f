#include "core/studyfile/FileLease.h"

#include "core/fs/EditLock.h"
#include "core/fs/FileLock.h"
#include "core/fs/NewFiles.h"
#include "core/fs/Paths.h"
#include "core/runtime/DebugOutput.h"
#include "core/text/Format.h"
#include "core/text/Immortal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace quelvin {

namespace {

// Never destroyed (Immortal): the current lease (below) is let go during exit, after static objects made
// later than it (the registry is made by the first lease, often after the first question for the current one)
// are gone.
struct LeaseRegistry;
struct CurrentLeaseSlot;

// Lock files this process holds. Open-file-description locks already conflict within one process; the
// registry also keeps a second lease from opening (and so from ever unlinking) a lock file we hold.
std::mutex& RegistryMutex() {
    return Immortal<LeaseRegistry, std::mutex>();
}

std::set<std::string>& HeldLocks() {
    return Immortal<LeaseRegistry, std::set<std::string>>();
}

std::unique_ptr<TFileLease>& CurrentSlot() {
    static std::unique_ptr<TFileLease> current;
    return current;
}

// Guards the slot: a scan on a worker thread asks about the current lease while the window's thread may hand
// it over. An owner of its own, apart from the registry's mutex.
std::mutex& CurrentMutex() {
    return Immortal<CurrentLeaseSlot, std::mutex>();
}

// The lock file's name: the study's canonical path + ".lease" (TFileLease::LeaseFileNameFor).
std::string LeaseNameOf(const std::string& studyFileName) {
    const std::string canonical = CanonicalPathOf(studyFileName);
    const auto slash = canonical.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : canonical.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? canonical : canonical.substr(slash + 1);
    const std::string leaseName = TFileLease::LeaseFileNameFor(name, FileNameLimitOf(folder));
    return slash == std::string::npos ? leaseName : folder + leaseName;
}

std::string ErrorText(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

}  // namespace

std::string TFileLease::LeaseFileNameFor(std::string_view name, std::size_t nameLimit) {
    // Where the name would pass the file system's name limit (the study's own name may be as long as it
    // allows), the name is cut and a hash of the whole name added instead, so that every process derives the
    // same, still distinct, name.
    constexpr std::string_view kExtension = ".lease";
    if (name.size() + kExtension.size() <= nameLimit) return std::string(name) + std::string(kExtension);
    uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char digits[18];
    std::snprintf(digits, sizeof digits, "~%016llx", static_cast<unsigned long long>(hash));
    const std::size_t keep =
        Utf8CutLength(name, nameLimit - std::min(nameLimit, (sizeof digits - 1) + kExtension.size()));
    return std::string(name.substr(0, keep)) + digits + std::string(kExtension);
}

TFileLease::TFileLease(const std::string& studyFileName) : fileName_(studyFileName) {
    try {
        if (studyFileName.empty()) {
            failure_ = "no file name";
        } else {
            // Beside the real file, so that every name of the study file (a symbolic link, "./") takes one
            // lock.
            leaseFileName_ = LeaseNameOf(studyFileName);
            Acquire();
        }
    } catch (...) {
        // Out of memory while naming the file: no lock, as for any other failure.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        failure_ = "unexpected failure";
    }
    std::string line = Format("Lease created for %s. Valid = %d", {fileName_, Valid() ? 1 : 0});
    if (!Valid()) line += " (" + failure_ + ")";
    OutputDebugText(line);
}

void TFileLease::Acquire() {
    std::lock_guard lock(RegistryMutex());
    if (HeldLocks().count(leaseFileName_) != 0) {
        failure_ = "in use by this program";
        return;
    }
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        // Shared: every program of the clinic's group must open it to lock it.
        const int fd = OpenOrCreate(leaseFileName_, FileKind::Shared);
        if (fd < 0) {
            failure_ = ErrorText("open", errno);
            return;
        }
        if (const int error = LockWholeFile(fd, false); error != 0) {
            ::close(fd);
            failure_ =
                (error == EAGAIN || error == EACCES) ? std::string("in use") : ErrorText("lock", error);
            return;
        }
        // The holder we waited for deletes its file before it drops the lock: what we locked may be that
        // deleted file, or the name may already belong to a newer one. Only the file at the name counts.
        if (PathLeadsTo(leaseFileName_, fd)) {
            // The study file itself, whatever its name: a second name (a hard link) has its own lock file.
            edit_ = EditLock::Take(fileName_);
            if (!edit_) {
                ::unlink(leaseFileName_.c_str());  // ours, and locked: nobody else opened it for good
                ::close(fd);
                failure_ = "in use";
                return;
            }
            fd_ = fd;
            HeldLocks().insert(leaseFileName_);
            failure_.clear();
            return;
        }
        ::close(fd);
        failure_ = "lock file replaced while locking";
    }
}

TFileLease::~TFileLease() {
    if (!Valid()) return;
    {
        std::lock_guard lock(RegistryMutex());
        // Delete first, then drop the lock: whoever opens the name afterwards gets a new file, and whoever
        // opened the old one finds it gone after locking it. When someone deleted our file meanwhile, the
        // name may belong to another program's held lock, which must stay.
        edit_.reset();
        if (PathLeadsTo(leaseFileName_, fd_)) ::unlink(leaseFileName_.c_str());
        ::close(fd_);
        fd_ = -1;
        HeldLocks().erase(leaseFileName_);
    }
    OutputDebugText(Format("Lease destroy for %s", {fileName_}));
}

bool TFileLease::SameFile(const TFileLease* other) const {
    return other != nullptr && Names(other->fileName_);
}

bool TFileLease::Names(const std::string& studyFileName) const {
    struct stat mine {};
    struct stat theirs {};
    if (::stat(fileName_.c_str(), &mine) == 0 && ::stat(studyFileName.c_str(), &theirs) == 0)
        return SameDeviceAndInode(mine, theirs);
    return CanonicalPathOf(fileName_) == CanonicalPathOf(studyFileName);
}

TFileLease* TFileLease::Current() {
    return CurrentSlot().get();
}

bool TFileLease::TakeOver(std::unique_ptr<TFileLease>& probe) {
    if (!probe || !probe->Valid()) return false;
    // The probe's descriptor and lock move over as they are, so the file is never unlocked in between.
    std::unique_ptr<TFileLease> previous;
    const TFileLease* current = nullptr;
    {
        const std::lock_guard lock(CurrentMutex());
        previous = std::move(CurrentSlot());
        CurrentSlot() = std::move(probe);
        current = CurrentSlot().get();
    }
    previous.reset();
    OutputDebugText(
        Format("Current lease now %s.  Valid = %d", {current->FileName(), current->Valid() ? 1 : 0}));
    return current->Valid();
}

void TFileLease::ReleaseCurrent() {
    std::unique_ptr<TFileLease> previous;
    {
        const std::lock_guard lock(CurrentMutex());
        previous = std::move(CurrentSlot());
    }
}

bool TFileLease::CurrentHolds(const std::string& studyFileName) {
    const std::lock_guard lock(CurrentMutex());
    const TFileLease* current = CurrentSlot().get();
    return current != nullptr && current->Valid() && current->Names(studyFileName);
}

TFileLease* CurrentFileLease() {
    return TFileLease::Current();
}

}  // namespace quelvin
