#pragma once
// The skeleton every simulated monitor builds on: the serial line's two pacers, the queue of output items
// with the times they cross the line, the byte counts, the transcript's notes and line edges, and the
// monitor's clock, held or moved on for a study. A monitor adds its protocol (HostBytes, LineChange) and
// the readings a running study takes as its clock passes their times (TakeDueReadings).

#include "tools/simcore/DeviceClock.h"
#include "tools/simcore/SimDevice.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/WirePacer.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace simcore {

class SerialDevice : public SimDevice {
public:
    // The clock at `start` at time 0; bytes paced at `baud` both ways (0: not paced).
    SerialDevice(Transcript* transcript, const DeviceDateTime& start, uint32_t baud);

    void SetBaud(uint32_t baud) override;
    uint32_t Baud() const { return outPacer_.Baud(); }

    DeviceClock& Clock() { return clock_; }
    const DeviceClock& Clock() const { return clock_; }
    std::optional<DeviceDateTime> ClockAt(Nanos time) const override { return clock_.At(time); }
    void HoldClock(bool held, Nanos time) override { clock_.SetHeld(held, time); }
    // The readings due before and after the jump are taken, each at its time.
    bool AdvanceClock(Nanos by, Nanos time) override;

    std::optional<Nanos> NextDue() const override;
    // The items due by `upTo`; a byte counts as sent to the host once taken.
    std::vector<OutputItem> TakeOutput(Nanos upTo) override;

    uint64_t BytesFromHost() const override { return bytesIn_; }
    uint64_t BytesToHost() const override { return bytesOut_; }

protected:
    // The study's readings due by the clock at `at` into the monitor's store; none by default.
    virtual void TakeDueReadings(Nanos at) { (void)at; }

    // When a host byte written at `writeTime` has arrived; counts it.
    Nanos Arrival(Nanos writeTime);
    // `bytes`, ready at `ready`, paced onto the line; the first starts a chunk when `newChunk`, and so
    // does each at an offset in `splitAt`.
    void Queue(ByteView bytes, Nanos ready, bool newChunk = true, const std::vector<size_t>& splitAt = {});
    // `bytes` at `due`, not paced, in a chunk of their own.
    void QueueUnpaced(ByteView bytes, Nanos due);
    // The line hangs up at `due`.
    void QueueHangup(Nanos due);
    // Output not yet taken, which never crosses the line.
    void DropOutput();
    std::deque<OutputItem>& Output() { return out_; }
    WirePacer& OutPacer() { return outPacer_; }

    Transcript* TranscriptOrNull() const { return transcript_; }
    void Note(Nanos time, const std::string& text);
    void NoteFault(Nanos time, const std::string& rule);
    void NoteLineEdge(ControlLine line, bool on, Nanos time);
    void NoteHostFrame(Nanos time, ByteView bytes);
    void NoteMonitorFrame(Nanos time, ByteView bytes);

private:
    Transcript* transcript_;
    DeviceClock clock_;
    WirePacer inPacer_;
    WirePacer outPacer_;
    std::deque<OutputItem> out_;
    uint64_t bytesIn_ = 0;
    uint64_t bytesOut_ = 0;
};

}  // namespace simcore
