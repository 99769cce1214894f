#pragma once
// The first-generation link in-process for the monitor logic's tests (SerialLinkFixture.h): a
// `TMerlo1Object` of the test's own and the simulated monitor (`M1Device`) behind port 3, its clock at
// `Present`, the link's present time too. The host's commands are kept across ports, so tests can ask which
// blocks were read or written.

#include "core/text/DateTime.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "tests/monitor/SerialLinkFixture.h"
#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"

namespace monitortest {

class M1LinkFixture : public SerialLinkFixture<m1sim::M1Device, quelvin::TMerlo1Object, 3, 7> {
public:
    void SetUp() override {
        SerialLinkFixture::SetUp();
        Link.SetPresentTime([this] { return Present; });
    }

    // A fresh monitor (empty memory, no faults, clock at `Present`); the record of commands and opened ports
    // starts again. The link's port is closed.
    void ResetDevice() {
        ReplaceDevice();
        Opened.clear();
    }
    // Both streams with readings and events.
    void FillStreams() { m1sim::LoadScenario(*Device, m1sim::M1Scenario::SecondStream); }

    // The monitor's 248 blocks in order.
    std::vector<uint8_t> DeviceMemory() const {
        std::vector<uint8_t> bytes;
        for (const auto& block : Device->Memory()) bytes.insert(bytes.end(), block.begin(), block.end());
        return bytes;
    }
    // The block numbers of the host's "RD" and "WR" commands, in order.
    std::vector<int> BlocksRead() const { return Blocks('R', 'D'); }
    std::vector<int> BlocksWritten() const { return Blocks('W', 'R'); }

    quelvin::TDateTime Present = quelvin::EncodeDate(2025, 3, 10) + quelvin::EncodeTime(8, 0, 0, 0);

protected:
    std::unique_ptr<m1sim::M1Device> MakeDevice() override {
        auto device = SerialLinkFixture::MakeDevice();
        quelvin::DateTimeParts p;
        quelvin::DecodeDateTime(Present, p);
        device->Clock().Set({p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second}, Clock.Now());
        return device;
    }

private:
    std::vector<int> Blocks(char a, char b) const {
        std::vector<int> blocks;
        for (const auto& w : HostWrites) {
            if (w.size() >= 4 && w[0] == static_cast<uint8_t>(a) && w[1] == static_cast<uint8_t>(b)) {
                blocks.push_back(w[3]);
            }
        }
        return blocks;
    }
};

}  // namespace monitortest
