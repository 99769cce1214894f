#pragma once
// Joins the link engine and a simulated monitor in one process, in virtual time: the engine's waits move
// the clock to the next byte the monitor has due, or to the end of the time-out, so long waits take no
// real time and runs are deterministic. Line edges, and the port closing or opening again (SetOpen), go to
// the monitor with their virtual times.
//
// Test controls: split delivery at given offsets of the received stream, push bytes from another thread,
// and make the transport gone (at once, or after a number of delivered bytes).

#include "sysio/ports/Transport.h"
#include "tools/simcore/SimDevice.h"
#include "tools/simcore/SimTypes.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace simcore {

class FakeTransport final : public quelvin::Transport {
public:
    // `device` may be null: then only pushed bytes arrive.
    FakeTransport(VirtualClock& clock, SimDevice* device, Transcript* transcript = nullptr);

    bool Write(ByteView bytes) override;
    Bytes TakeReceived() override;
    void WaitReadable(Nanos timeout) override;
    bool SetBreak(bool on) override;
    bool SetDTR(bool on) override;
    bool SetRTS(bool on) override;
    bool IsOpen() const override;
    bool IsGone() const override;

    // A chunk ends before each of these offsets of the received byte stream (counted from 0).
    void SplitAt(std::vector<uint64_t> offsets);
    // The port opens or closes (open at the start); the device hears of a change.
    void SetOpen(bool open);
    void MakeGone();
    // Gone once this many bytes have been handed to the engine.
    void GoneAfterDelivered(uint64_t bytes);

    // Called (with the transport's lock held: it must not call back) when the first byte of reading-dump
    // record j becomes due; returning false makes the transport gone before that record.
    void SetRecordHook(std::function<bool(int record)> hook);

    // From any thread: the bytes arrive as one chunk.
    void Push(ByteView bytes);
    // While held, a wait with nothing to read blocks (in real time) until bytes are pushed or the hold is
    // released, and virtual time stands still.
    void HoldForPushes(bool hold);

    uint64_t BytesWritten() const;
    uint64_t BytesDelivered() const;
    std::vector<Bytes> Writes() const;
    size_t WaitCalls() const;
    // The shortest time-out the engine ever waited with.
    Nanos ShortestWait() const;

private:
    struct Pending {
        uint8_t Byte;
        bool ChunkStart;
    };
    void PullDueLocked();

    VirtualClock& clock_;
    SimDevice* device_;
    Transcript* transcript_;
    mutable std::mutex mutex_;
    std::condition_variable pushed_;
    std::deque<Pending> pending_;
    std::vector<uint64_t> splits_;
    bool open_ = true;
    bool gone_ = false;
    uint64_t goneAfter_ = 0;
    bool hold_ = false;
    uint64_t written_ = 0;
    uint64_t delivered_ = 0;
    std::vector<Bytes> writes_;
    size_t waitCalls_ = 0;
    std::function<bool(int)> recordHook_;
    bool cut_ = false;
    Nanos shortestWait_ = Nanos::max();
};

}  // namespace simcore
