#pragma once
// One direction of a serial line: a byte takes 10 bit times (start, 8 data, stop) and bytes queue behind
// each other. At baud 0 the line is not paced and bytes are through as soon as they are ready.

#include "tools/simcore/SimTypes.h"

namespace simcore {

class WirePacer {
public:
    explicit WirePacer(uint32_t baud = 9600) : baud_(baud) {}
    void SetBaud(uint32_t baud) { baud_ = baud; }
    uint32_t Baud() const { return baud_; }

    // The time the next byte, ready at `ready`, has fully crossed the line.
    Nanos Next(Nanos ready);
    // When the line is free again.
    Nanos LineFree() const { return lastDue_; }

private:
    uint32_t baud_;
    Nanos runStart_{};      // start of the present run of back-to-back bytes
    int64_t runBytes_ = 0;  // computed from the run's start, so no rounding accumulates
    Nanos lastDue_{};
};

}  // namespace simcore
