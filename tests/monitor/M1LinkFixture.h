#pragma once
// A first-generation link object joined to the simulated monitor in one process, in virtual time: port
// kMonitorPort opens a FakeTransport to the M1Device, any other port does not open ("Could not open port.").
// Each test runs in a fresh current folder with a settings file of its own; the transcript is printed when
// a test fails.

#include "core/settings/ConfigFile.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace monitortest {

class M1LinkFixture : public ::testing::Test {
public:
    static constexpr int kMonitorPort = 3;
    static constexpr int kMissingPort = 9;

    void SetUp() override {
        folder_.emplace(dir_.path());
        ResetDevice();
        Link.Link().SetClock(&Clock);
        Link.Link().SetOpener(
            [this](int port, uint32_t, std::string& error) -> std::unique_ptr<quelvin::Transport> {
                Opened.push_back(port);
                if (port != kMonitorPort) {
                    error = "no such port";
                    return nullptr;
                }
                return std::make_unique<simcore::FakeTransport>(Clock, device_.get(), &Transcript);
            });
        Settings.Open(dir_.file("quelvin.ini"));
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << "Transcript:\n" << Transcript.Dump();
        Link.SetPort(0);
        folder_.reset();
    }

    // A fresh monitor holding the "empty" scenario (no readings), its transcript cleared.
    void ResetDevice() {
        Link.SetPort(0);
        Transcript.Clear();
        device_ = std::make_unique<m1sim::M1Device>(&Transcript);
        m1sim::LoadScenario(*device_, m1sim::M1Scenario::Empty);
        Opened.clear();
    }
    // Both record streams with readings and events.
    void FillStreams() { m1sim::LoadScenario(*device_, m1sim::M1Scenario::SecondStream); }
    void AddFault(const std::string& rule) { device_->Faults().Add(rule); }
    m1sim::M1Device& Device() { return *device_; }

    // The monitor's 248 blocks in order, as TM1Memory::Bytes gives the image's.
    std::vector<uint8_t> DeviceMemory() const {
        std::vector<uint8_t> bytes;
        for (const auto& block : device_->Memory()) bytes.insert(bytes.end(), block.begin(), block.end());
        return bytes;
    }
    // The blocks the host asked to read ("RD"), in order.
    std::vector<int> BlocksRead() const {
        std::vector<int> blocks;
        for (const auto& e : Transcript.Of(simcore::EntryKind::HostFrame))
            if (e.Frame.size() == 4 && e.Frame[0] == 'R' && e.Frame[1] == 'D') blocks.push_back(e.Frame[3]);
        return blocks;
    }
    // The memory blocks the host wrote ("WR"), in order, accepted or not.
    std::vector<int> BlocksWritten() const {
        std::vector<int> blocks;
        for (const auto& w : device_->Writes())
            if (w.Block >= 0) blocks.push_back(w.Block);
        return blocks;
    }
    bool PortOpen() { return Link.Link().IsOpen(); }
    const testsupport::TempDir& Dir() const { return dir_; }

    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    quelvin::TConfigFile Settings;
    quelvin::TMerlo1Object Link;
    std::vector<int> Opened;

private:
    testsupport::TempDir dir_;
    std::optional<testsupport::CurrentFolder> folder_;
    std::unique_ptr<m1sim::M1Device> device_;
};

}  // namespace monitortest
