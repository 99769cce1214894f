#include "clinic/study/StudyAccess.h"

#include "core/ini/AtomicFile.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace quelvin {

// What the write guard needs, shared with the guard itself so that the guard stays sound whatever the order
// in which objects are freed at exit.
struct StudyAccess::State {
    mutable std::mutex mutex;
    std::vector<PendingLease*> pending;

    bool MayWrite(const std::string& path) const {
        if (path.empty() || !IsWritableFile(path)) return false;
        std::lock_guard lock(mutex);
        if (TFileLease::CurrentHolds(path)) return true;
        return std::any_of(pending.begin(), pending.end(),
                           [&](const PendingLease* lease) { return PendingHolds(*lease, path); });
    }
};

bool StudyAccess::PendingHolds(const PendingLease& lease, const std::string& path) {
    return lease.probe_ != nullptr && lease.probe_->Valid() && lease.probe_->Names(path);
}

// --- PendingLease ------------------------------------------------------------------------------------------

PendingLease::PendingLease(PendingLease&& other) noexcept {
    *this = std::move(other);
}

PendingLease& PendingLease::operator=(PendingLease&& other) noexcept {
    if (this == &other) return *this;
    Free();
    std::unique_lock<std::mutex> lock;
    if (other.owner_ != nullptr) {
        // The registry holds addresses: the claim moves to this object under the owner's lock.
        lock = std::unique_lock(other.owner_->state_->mutex);
        auto& pending = other.owner_->state_->pending;
        std::replace(pending.begin(), pending.end(), &other, this);
    }
    owner_ = std::exchange(other.owner_, nullptr);
    fileName_ = std::move(other.fileName_);
    probe_ = std::move(other.probe_);
    heldByCurrent_ = std::exchange(other.heldByCurrent_, false);
    return *this;
}

PendingLease::~PendingLease() {
    Free();
}

bool PendingLease::Valid() const {
    if (probe_) return probe_->Valid();
    // Asked by the browser's scan thread too, while the window's thread may hand the current lease over.
    return heldByCurrent_ && TFileLease::CurrentHolds(fileName_);
}

std::string PendingLease::FailureText() const {
    return probe_ ? probe_->FailureText() : std::string();
}

void PendingLease::Commit() {
    if (owner_ == nullptr || !probe_ || !probe_->Valid()) return;
    {
        // Under the lock, so that the guard never sees the lease in neither place.
        std::lock_guard lock(owner_->state_->mutex);
        TFileLease::TakeOver(probe_);
        auto& pending = owner_->state_->pending;
        pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    }
    owner_ = nullptr;
    heldByCurrent_ = true;
}

void PendingLease::Free() {
    if (owner_ != nullptr) owner_->Unregister(this);
    owner_ = nullptr;
    // A valid probe deletes its lock file; the current lease is not this claim's to free.
    probe_.reset();
    heldByCurrent_ = false;
}

// --- StudyAccess -------------------------------------------------------------------------------------------

StudyAccess::StudyAccess() : state_(std::make_shared<State>()) {}

void StudyAccess::Register(PendingLease* lease) {
    std::lock_guard lock(state_->mutex);
    state_->pending.push_back(lease);
}

void StudyAccess::Unregister(PendingLease* lease) {
    std::lock_guard lock(state_->mutex);
    auto& pending = state_->pending;
    pending.erase(std::remove(pending.begin(), pending.end(), lease), pending.end());
}

StudyAccess::OpenResult StudyAccess::OpenForEdit(const std::string& path, int32_t test) {
    // A probe of the file we hold would find our own lock (the lease registry refuses it): reopen under it.
    if (!TFileLease::CurrentHolds(path)) {
        auto probe = std::make_unique<TFileLease>(path);
        if (!probe->Valid()) return OpenResult::InUse;
        std::lock_guard lock(state_->mutex);
        TFileLease::TakeOver(probe);
    }
    OpenOrClose(path, test);
    return OpenResult::Opened;
}

void StudyAccess::OpenReadOnly(const std::string& path, int32_t test) {
    // The study shown before is no longer ours to keep from others.
    {
        std::lock_guard lock(state_->mutex);
        TFileLease::ReleaseCurrent();
    }
    OpenOrClose(path, test);
}

void StudyAccess::OpenOrClose(const std::string& path, int32_t test) {
    try {
        // The test is chosen once the new file is read, never in the one open before: a number that names
        // no test gives the last test.
        StudyFile().Open(path);
        StudyFile().SelectTestOrLast(test);
    } catch (...) {
        // A study that is not shown keeps no lease and no half-open object (a wrong CRC).
        Close();
        throw;
    }
}

PendingLease StudyAccess::Claim(const std::string& path) {
    PendingLease lease;
    lease.fileName_ = path;
    // Also called on the browser's scan thread: the current lease is asked under its own lock.
    if (TFileLease::CurrentHolds(path)) {
        lease.heldByCurrent_ = true;
        return lease;
    }
    lease.probe_ = std::make_unique<TFileLease>(path);
    lease.owner_ = this;
    Register(&lease);
    return lease;
}

void StudyAccess::Close() {
    StudyFile().Open("");
    ComparisonStudyFile().Open("");
    std::lock_guard lock(state_->mutex);
    TFileLease::ReleaseCurrent();
}

bool StudyAccess::CanWrite() const {
    return StudyFile().IsOpen() && MayWrite(StudyFile().FileName());
}

bool StudyAccess::MayWrite(const std::string& path) const {
    return state_->MayWrite(path);
}

void StudyAccess::InstallGuards() {
    const std::shared_ptr<const State> state = state_;
    TQuelvinProFile::WriteGuard guard = [state](const std::string& path) { return state->MayWrite(path); };
    TQuelvinProFile::SetDefaultWriteGuard(guard);
    // The shown study was made before the default existed; the comparison never writes.
    StudyFile().SetWriteGuard(std::move(guard));
    ComparisonStudyFile().SetWriteGuard([](const std::string&) { return false; });
}

StudyAccess& TheStudyAccess() {
    static StudyAccess access;
    return access;
}

}  // namespace quelvin
