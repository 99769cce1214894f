#pragma once
// Time that only moves when someone waits: the engine's sleeps and the fake transport's waits advance it,
// so a 25-second wait takes microseconds and every run is the same.

#include "sysio/ports/LinkClock.h"
#include "tools/simcore/SimTypes.h"

#include <atomic>

namespace simcore {

class VirtualClock final : public quelvin::LinkClock {
public:
    Nanos Now() override { return Nanos(now_.load()); }
    void Sleep(Nanos duration) override;
    // Moves the clock to `time` unless it is already later.
    void AdvanceTo(Nanos time);

private:
    std::atomic<int64_t> now_{0};
};

}  // namespace simcore
