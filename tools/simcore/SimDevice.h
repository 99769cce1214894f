#pragma once
// What a simulated monitor offers the transports that carry it (the in-process fake transport and the
// pseudo-terminal): it takes the host's bytes and line changes with their times, hears the port open and
// close, and yields its output bytes with the times they have crossed the line; a monitor with a clock lets
// it be held and moved on. Each monitor generation implements it; nothing here knows a protocol.

#include "tools/simcore/DeviceClock.h"
#include "tools/simcore/SimTypes.h"

#include <optional>
#include <vector>

namespace simcore {

enum class ControlLine { Break, DTR, RTS };

struct OutputItem {
    Nanos Due{};
    uint8_t Byte = 0;
    bool ChunkStart = false;  // the host's port hands this byte over in a new chunk
    bool Hangup = false;      // no byte: the line hangs up here
    int Record = -1;  // the first byte of record j (from 0) of a dump, for tests that cut the line there
};

class SimDevice {
public:
    virtual ~SimDevice() = default;

    virtual void HostBytes(ByteView bytes, Nanos writeTime) = 0;
    virtual void LineChange(ControlLine line, bool on, Nanos time) = 0;
    // The host's port opened or closed. Most monitors do not notice.
    virtual void PortOpenChange(bool open, Nanos time) {
        (void)open;
        (void)time;
    }

    // When the next output item is due; none when nothing waits.
    virtual std::optional<Nanos> NextDue() const = 0;
    // The output items due at or before `upTo`, in order.
    virtual std::vector<OutputItem> TakeOutput(Nanos upTo) = 0;

    // The line's speed both ways; 0: bytes are not paced.
    virtual void SetBaud(uint32_t baud) = 0;

    // The monitor's clock as it shows at `time`; none for a monitor without one.
    virtual std::optional<DeviceDateTime> ClockAt(Nanos time) const {
        (void)time;
        return std::nullopt;
    }
    // From `time` on, held, the clock runs only when moved on (AdvanceClock); else with the caller's time.
    virtual void HoldClock(bool held, Nanos time) {
        (void)held;
        (void)time;
    }
    // At `time` the clock jumps `by` forward as if that much time had passed, and a running study takes the
    // readings that fell due. False for a monitor without a clock.
    virtual bool AdvanceClock(Nanos by, Nanos time) {
        (void)by;
        (void)time;
        return false;
    }

    // What crossed the line, for the simulator's statistics.
    virtual uint64_t BytesFromHost() const = 0;
    virtual uint64_t BytesToHost() const = 0;
    // Well-formed host commands taken (each one the host waits on).
    virtual uint64_t FramesFromHost() const = 0;
};

}  // namespace simcore
