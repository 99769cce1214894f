#pragma once
// The host that the exports' C callbacks report to in the in-process export tests: it records every
// notification with its virtual time and thread, answers through an optional function and counts pumps.

#include "tests/monitor_link/LinkBench.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace linktest {

struct CallbackHost {
    std::vector<LinkNotification> Notes;
    std::function<int32_t(uint32_t, int32_t)> Answer;
    size_t Pumps = 0;
    m2sim::VirtualClock* Clock = nullptr;

    std::vector<uint32_t> Codes() const {
        std::vector<uint32_t> codes;
        for (const auto& n : Notes) codes.push_back(n.Code);
        return codes;
    }
    size_t Count(uint32_t code) const {
        return static_cast<size_t>(std::count_if(Notes.begin(), Notes.end(),
                                                 [code](const LinkNotification& n) { return n.Code == code; }));
    }
    std::vector<int32_t> Values(uint32_t code) const {
        std::vector<int32_t> values;
        for (const auto& n : Notes)
            if (n.Code == code) values.push_back(n.Value);
        return values;
    }
    // The notifications about USB devices, in order.
    std::vector<std::pair<uint32_t, int32_t>> UsbNotes() const {
        std::vector<std::pair<uint32_t, int32_t>> notes;
        for (const auto& n : Notes)
            if (n.Code >= mnUSBRemoved && n.Code <= mnUSBReopened) notes.emplace_back(n.Code, n.Value);
        return notes;
    }
};

// The host the callbacks below report to; a test sets it for as long as the callbacks are installed.
inline CallbackHost* gHost = nullptr;

inline int32_t NotifyHook(uintptr_t, uint32_t, uint32_t code, int32_t value) {
    gHost->Notes.push_back({code, value, gHost->Clock->Now(), std::this_thread::get_id()});
    return gHost->Answer ? gHost->Answer(code, value) : 0;
}

inline void PumpHook() { ++gHost->Pumps; }

}  // namespace linktest
