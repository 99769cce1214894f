#pragma once
// What the library calls on its host: the notification (standing for a window message, answered
// synchronously) and the pump that keeps the host's windows alive while the library waits. Both are called
// only on the thread that called into the library.

#include <cstdint>

namespace m2link {

class LinkHost {
public:
    virtual ~LinkHost() = default;
    // The host's 32-bit answer; 65535 abandons the operation under way.
    virtual int32_t Notify(uintptr_t window, uint32_t message, uint32_t code, int32_t value) = 0;
    // Called at least every 10 ms while the library waits.
    virtual void Pump() = 0;
};

}  // namespace m2link
