#pragma once
// Hosts that record what the monitor link tells them: every notification with its virtual time and thread,
// answered through an optional function. RecordingHost is the engine's host object; CallbackHost stands
// behind the exports' C callbacks (NotifyHook, PumpHook) for as long as a test points gHost at it.

#include "monitor_link/LinkHost.h"
#include "monitor_link/LinkTypes.h"
#include "monitor_link/include/m2dllprj.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct LinkNotification {
    uint32_t Code = 0;
    int32_t Value = 0;
    m2link::Nanos Time{};
    std::thread::id Thread;
};

// The notifications in the order they came, and the host's answer to each (0 when Answer is unset).
struct NotificationLog {
    std::vector<LinkNotification> Notifications;
    std::function<int32_t(uint32_t code, int32_t value)> Answer;

    int32_t Record(uint32_t code, int32_t value, m2link::Nanos time) {
        Notifications.push_back({code, value, time, std::this_thread::get_id()});
        return Answer ? Answer(code, value) : 0;
    }
    std::vector<uint32_t> Codes() const {
        std::vector<uint32_t> codes;
        for (const auto& n : Notifications) codes.push_back(n.Code);
        return codes;
    }
    size_t Count(uint32_t code) const {
        return static_cast<size_t>(
            std::count_if(Notifications.begin(), Notifications.end(),
                          [code](const LinkNotification& n) { return n.Code == code; }));
    }
    // The values of the notifications with this code, in order.
    std::vector<int32_t> Values(uint32_t code) const {
        std::vector<int32_t> values;
        for (const auto& n : Notifications)
            if (n.Code == code) values.push_back(n.Value);
        return values;
    }
    // The notifications about USB devices, in order.
    std::vector<std::pair<uint32_t, int32_t>> UsbNotes() const {
        std::vector<std::pair<uint32_t, int32_t>> notes;
        for (const auto& n : Notifications)
            if (n.Code >= mnUSBRemoved && n.Code <= mnUSBReopened) notes.emplace_back(n.Code, n.Value);
        return notes;
    }
};

// The engine's host: it also writes each notification into the transcript and keeps the pump times.
class RecordingHost final : public m2link::LinkHost, public NotificationLog {
public:
    RecordingHost(simcore::VirtualClock& clock, simcore::Transcript& transcript)
        : clock_(clock), transcript_(transcript) {}

    int32_t Notify(uintptr_t, uint32_t, uint32_t code, int32_t value) override {
        transcript_.AddNotification(clock_.Now(), code, value);
        return Record(code, value, clock_.Now());
    }
    void Pump() override { PumpTimes.push_back(clock_.Now()); }

    std::vector<m2link::Nanos> PumpTimes;

private:
    simcore::VirtualClock& clock_;
    simcore::Transcript& transcript_;
};

// The host behind the exports' C callbacks; without a clock the notifications carry time 0.
struct CallbackHost : NotificationLog {
    size_t Pumps = 0;
    simcore::VirtualClock* Clock = nullptr;
};

// The host the callbacks below report to; a test sets it for as long as the callbacks are installed.
inline CallbackHost* gHost = nullptr;

inline int32_t NotifyHook(uintptr_t, uint32_t, uint32_t code, int32_t value) {
    if (gHost == nullptr) return 0;
    return gHost->Record(code, value, gHost->Clock != nullptr ? gHost->Clock->Now() : m2link::Nanos{});
}

inline void PumpHook() {
    if (gHost != nullptr) ++gHost->Pumps;
}

}  // namespace testsupport
