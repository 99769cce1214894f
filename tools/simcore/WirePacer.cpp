/*
 * Times each byte from the start of its run of back-to-back bytes, so rounding never accumulates.
 */
#include "tools/simcore/WirePacer.h"

namespace simcore {

Nanos WirePacer::Next(Nanos ready) {
    if (baud_ == 0) {
        if (ready > lastDue_) lastDue_ = ready;
        return lastDue_;
    }
    // A byte ready no earlier than the line is free starts a new run. That includes a byte ready
    // exactly when the previous one finished.
    if (ready >= lastDue_) {
        runStart_ = ready;
        runBytes_ = 0;
    }
    ++runBytes_;
    // At 9600 baud the third byte of a run is due 3·10·10⁹/9600 = 3 125 000 ns after the run's
    // start.
    lastDue_ = runStart_ + Nanos(runBytes_ * 10 * 1'000'000'000LL / baud_);
    return lastDue_;
}

}  // namespace simcore
