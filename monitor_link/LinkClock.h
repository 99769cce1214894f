#pragma once
// Monotonic time for the engine's deadlines and sleeps. The library uses the steady clock; tests use a
// virtual clock that only advances while the engine waits.

#include "monitor_link/LinkTypes.h"

namespace m2link {

class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual Nanos Now() = 0;
    virtual void Sleep(Nanos duration) = 0;
};

class SteadyLinkClock final : public LinkClock {
public:
    Nanos Now() override;
    void Sleep(Nanos duration) override;
};

}  // namespace m2link
