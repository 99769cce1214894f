#pragma once
// What a simulated monitor offers the transports that carry it (the in-process fake transport and the
// pseudo-terminal): it takes the host's bytes and line changes with their times, hears the port open and
// close, and yields its output bytes with the times they have crossed the line. Each monitor generation
// implements it; nothing here knows a protocol.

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

    // What crossed the line, for the simulator's statistics.
    virtual uint64_t BytesFromHost() const = 0;
    virtual uint64_t BytesToHost() const = 0;
    // Well-formed host commands taken (each one the host waits on).
    virtual uint64_t FramesFromHost() const = 0;
};

}  // namespace simcore
