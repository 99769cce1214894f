/*
 * Implements LinkClock on the steady clock. Now counts from an unspecified fixed start, so only
 * differences between readings mean anything.
 */
#include "monitor_link/LinkClock.h"

#include <thread>

namespace m2link {

Nanos SteadyLinkClock::Now() {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyLinkClock::Sleep(Nanos duration) {
    if (duration > Nanos::zero()) std::this_thread::sleep_for(duration);
}

}  // namespace m2link
