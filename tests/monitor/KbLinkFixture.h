#pragma once
// The older-model link in-process for the monitor logic's tests (SerialLinkFixture.h): a `TKestrelbox` of
// the test's own and the simulated monitor (`KestrelboxDevice`) behind port 4.

#include "monitor/kestrelbox/Kestrelbox.h"
#include "tests/monitor/SerialLinkFixture.h"
#include "tools/kbsim/KestrelboxDevice.h"

#include <algorithm>

namespace monitortest {

class KbLinkFixture : public SerialLinkFixture<kbsim::KestrelboxDevice, quelvin::TKestrelbox, 4, 9> {
public:
    void Readings(size_t count) { Device->SetReadings(kbsim::GeneratedReadings(count)); }
    // A fresh monitor with `count` readings; the record of writes starts again.
    void NewDevice(size_t count) {
        ReplaceDevice();
        Readings(count);
    }

    // The host's acknowledgements (single 0x06 writes) after the handshake's own: blocks and the end byte.
    int BlockAcks() const {
        const auto acks = std::count(HostWrites.begin(), HostWrites.end(), std::vector<uint8_t>{0x06});
        return static_cast<int>(std::max<std::ptrdiff_t>(acks - 1, 0));
    }
};

}  // namespace monitortest
