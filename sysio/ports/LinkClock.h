#pragma once
// Monotonic time for a link's deadlines and sleeps. The links use the steady clock; tests use a virtual clock
// that only advances while the link waits.

#include <chrono>

namespace quelvin {

class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual std::chrono::nanoseconds Now() = 0;
    virtual void Sleep(std::chrono::nanoseconds duration) = 0;
};

class SteadyLinkClock final : public LinkClock {
public:
    std::chrono::nanoseconds Now() override;
    void Sleep(std::chrono::nanoseconds duration) override;
};

}  // namespace quelvin
