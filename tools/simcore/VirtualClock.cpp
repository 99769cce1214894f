/*
 * Virtual time as one atomic nanosecond count. Sleep adds to it and AdvanceTo raises it; neither
 * ever lowers it.
 */
#include "tools/simcore/VirtualClock.h"

namespace simcore {

void VirtualClock::Sleep(Nanos duration) {
    if (duration > Nanos::zero()) now_.fetch_add(duration.count());
}

void VirtualClock::AdvanceTo(Nanos time) {
    int64_t current = now_.load();
    while (time.count() > current && !now_.compare_exchange_weak(current, time.count())) {
    }
}

}  // namespace simcore
