/*
 * Implements the engine's transport over a simulated device. Writes go straight to the device at
 * the virtual clock's present time. The device's output that is due by then is pulled into a queue
 * of pending bytes, which TakeReceived hands out in chunks. WaitReadable is what moves virtual
 * time: to the earlier of the time-out's end and the device's next due output, unless a hold makes
 * it block in real time until Push. One mutex guards all state; gone_ stops writing, and cut_
 * additionally drops all later device output.
 */
#include "tools/simcore/FakeTransport.h"

#include <algorithm>

namespace simcore {

FakeTransport::FakeTransport(VirtualClock& clock, SimDevice* device, Transcript* transcript)
    : clock_(clock), device_(device), transcript_(transcript) {}

bool FakeTransport::Write(ByteView bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A closed or gone port refuses the write, so nothing is counted or recorded.
    if (!open_ || gone_) return false;
    written_ += bytes.size();
    writes_.emplace_back(bytes.begin(), bytes.end());
    if (device_ != nullptr) device_->HostBytes(bytes, clock_.Now());
    return true;
}

void FakeTransport::PullDueLocked() {
    if (device_ == nullptr) return;
    for (const OutputItem& item : device_->TakeOutput(clock_.Now())) {
        if (cut_) continue;  // the cable was pulled: nothing more comes through it
        // A hang-up makes the transport gone, but later items are still queued; only cut_ stops
        // them.
        if (item.Hangup) {
            gone_ = true;
            continue;
        }
        // Only items that begin a record (Record >= 0) are offered to the hook; a refusal drops
        // this item and every item after it.
        if (item.Record >= 0 && recordHook_ && !recordHook_(item.Record)) {
            gone_ = true;
            cut_ = true;
            continue;
        }
        pending_.push_back({item.Byte, item.ChunkStart});
    }
}

Bytes FakeTransport::TakeReceived() {
    std::lock_guard<std::mutex> lock(mutex_);
    PullDueLocked();
    Bytes chunk;
    // The first byte is always taken. A later byte ends the chunk when it starts a chunk of its
    // own or when its stream offset is a split. With splits {3} and five bytes queued, the first
    // call returns three bytes and the next call the other two.
    while (!pending_.empty()) {
        if (!chunk.empty()) {
            if (pending_.front().ChunkStart) break;
            if (std::find(splits_.begin(), splits_.end(), delivered_) != splits_.end()) break;
        }
        chunk.push_back(pending_.front().Byte);
        pending_.pop_front();
        ++delivered_;
    }
    // A value of 0 means no limit. The check runs after delivery, so the bytes that reach the
    // limit are still returned.
    if (goneAfter_ > 0 && delivered_ >= goneAfter_) gone_ = true;
    return chunk;
}

void FakeTransport::WaitReadable(Nanos timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Calls and the shortest time-out are recorded even when the transport is gone.
    ++waitCalls_;
    shortestWait_ = std::min(shortestWait_, timeout);
    if (gone_) return;
    PullDueLocked();
    if (!pending_.empty()) return;
    // While held, the wait is in real time and the virtual clock does not move; MakeGone, Push and
    // HoldForPushes notify to end it.
    if (hold_) {
        pushed_.wait(lock, [this] { return !pending_.empty() || !hold_ || gone_; });
        return;
    }
    // Virtual time jumps to the time-out's end, or earlier to the device's next due output; those
    // bytes are pulled on the next TakeReceived.
    Nanos target = clock_.Now() + timeout;
    if (device_ != nullptr) {
        if (const auto due = device_->NextDue(); due && *due < target) target = *due;
    }
    clock_.AdvanceTo(target);
}

bool FakeTransport::SetBreak(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Line changes reach the device with the present virtual time, and the call always reports
    // success.
    if (device_ != nullptr) device_->LineChange(ControlLine::Break, on, clock_.Now());
    return true;
}

bool FakeTransport::SetDTR(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_ != nullptr) device_->LineChange(ControlLine::DTR, on, clock_.Now());
    return true;
}

bool FakeTransport::SetRTS(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_ != nullptr) device_->LineChange(ControlLine::RTS, on, clock_.Now());
    return true;
}

bool FakeTransport::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

bool FakeTransport::IsGone() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gone_;
}

void FakeTransport::SplitAt(std::vector<uint64_t> offsets) {
    std::lock_guard<std::mutex> lock(mutex_);
    splits_ = std::move(offsets);
}

void FakeTransport::SetRecordHook(std::function<bool(int record)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    recordHook_ = std::move(hook);
}

void FakeTransport::SetOpen(bool open) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only an actual change is passed on to the device.
    if (open == open_) return;
    open_ = open;
    if (device_ != nullptr) device_->PortOpenChange(open, clock_.Now());
}

void FakeTransport::MakeGone() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gone_ = true;
    }
    // The notify comes after the lock is released, so a held waiter wakes and sees gone_.
    pushed_.notify_all();
}

void FakeTransport::GoneAfterDelivered(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    goneAfter_ = bytes;
}

void FakeTransport::Push(ByteView bytes) {
    if (bytes.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first byte is marked as a chunk start, so a push is never joined to bytes
        // queued before it.
        for (size_t i = 0; i < bytes.size(); ++i) pending_.push_back({bytes[i], i == 0});
        if (transcript_ != nullptr) transcript_->AddNote(clock_.Now(), "pushed " + HexBytes(bytes));
    }
    pushed_.notify_all();
}

void FakeTransport::HoldForPushes(bool hold) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_ = hold;
    }
    // A release wakes a held waiter; the next wait then moves virtual time again.
    pushed_.notify_all();
}

uint64_t FakeTransport::BytesWritten() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

uint64_t FakeTransport::BytesDelivered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
}

std::vector<Bytes> FakeTransport::Writes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

size_t FakeTransport::WaitCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waitCalls_;
}

Nanos FakeTransport::ShortestWait() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shortestWait_;
}

}  // namespace simcore
