/*
 * Gives links the steady clock in nanoseconds and a thread sleep for their waits.
 */
#include "sysio/ports/LinkClock.h"

#include <thread>

namespace quelvin {

std::chrono::nanoseconds SteadyLinkClock::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyLinkClock::Sleep(std::chrono::nanoseconds duration) {
    // Zero or negative durations return at once.
    if (duration > std::chrono::nanoseconds::zero()) std::this_thread::sleep_for(duration);
}

}  // namespace quelvin
