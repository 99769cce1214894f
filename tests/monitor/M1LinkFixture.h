#pragma once
// The first-generation link in-process for the monitor logic's tests: a `TMerlo1Object` of the test's own
// whose ports open through the fake transport joined to the simulated monitor (`M1Device`), in virtual time.
// Port kMonitorPort has the monitor behind it; every other port does not open. The pump counts its calls, the
// present time is `Present`, and the settings file lives in a folder of the test's own. The host's commands
// are kept across ports, so tests can ask which blocks were read or written.

#include "core/settings/ConfigFile.h"
#include "core/text/DateTime.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "support/TempDir.h"
#include "sysio/ports/Transport.h"
#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace monitortest {

class M1LinkFixture : public ::testing::Test {
public:  // tables of cases reach the fixture through a reference
    static constexpr int kMonitorPort = 3;
    static constexpr int kMissingPort = 7;

    // The fake transport, remembering the host's commands and whether it is still open.
    class TrackedTransport final : public quelvin::Transport {
    public:
        TrackedTransport(M1LinkFixture& owner, std::unique_ptr<simcore::FakeTransport> fake)
            : owner_(owner), fake_(std::move(fake)) {
            ++owner_.openPorts_;
        }
        ~TrackedTransport() override { --owner_.openPorts_; }
        TrackedTransport(const TrackedTransport&) = delete;
        TrackedTransport& operator=(const TrackedTransport&) = delete;

        bool Write(std::span<const uint8_t> bytes) override {
            owner_.HostWrites.emplace_back(bytes.begin(), bytes.end());
            return fake_->Write(bytes);
        }
        std::vector<uint8_t> TakeReceived() override { return fake_->TakeReceived(); }
        void WaitReadable(std::chrono::nanoseconds timeout) override { fake_->WaitReadable(timeout); }
        bool SetBreak(bool on) override { return fake_->SetBreak(on); }
        bool SetDTR(bool on) override { return fake_->SetDTR(on); }
        bool SetRTS(bool on) override { return fake_->SetRTS(on); }
        bool IsOpen() const override { return fake_->IsOpen(); }
        bool IsGone() const override { return fake_->IsGone(); }

    private:
        M1LinkFixture& owner_;
        std::unique_ptr<simcore::FakeTransport> fake_;
    };

    void SetUp() override {
        ResetDevice();
        quelvin::TSerialLink& link = Link.Link();
        link.SetClock(&Clock);
        link.SetPump([this] { ++Pumps; });
        link.SetOpener(
            [this](int port, uint32_t baud, std::string& error) -> std::unique_ptr<quelvin::Transport> {
                Opened.push_back(port);
                if (port != kMonitorPort) {
                    error = "no such port";
                    return nullptr;
                }
                Device->SetBaud(baud);
                return std::make_unique<TrackedTransport>(
                    *this, std::make_unique<simcore::FakeTransport>(Clock, Device.get(), &Transcript));
            });
        Link.SetPresentTime([this] { return Present; });
        Settings.Open(Dir.file("quelvin.ini"));
    }

    void TearDown() override {
        Link.Link().SetPort(0);
        if (HasFailure()) std::cerr << "Transcript:\n" << Transcript.Dump();
    }

    // A fresh monitor (empty memory, no faults, clock at `Present`); the record of commands and opened ports
    // starts again. The link's port is closed.
    void ResetDevice() {
        Link.Link().SetPort(0);
        Device = std::make_unique<m1sim::M1Device>(&Transcript);
        quelvin::DateTimeParts p;
        quelvin::DecodeDateTime(Present, p);
        Device->Clock().Set({p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second}, Clock.Now());
        HostWrites.clear();
        Opened.clear();
    }
    // Both streams with readings and events.
    void FillStreams() { m1sim::LoadScenario(*Device, m1sim::M1Scenario::SecondStream); }
    void AddFault(const std::string& rule) { Device->Faults().Add(rule); }

    // The monitor's 248 blocks in order.
    std::vector<uint8_t> DeviceMemory() const {
        std::vector<uint8_t> bytes;
        for (const auto& block : Device->Memory()) bytes.insert(bytes.end(), block.begin(), block.end());
        return bytes;
    }
    bool PortOpen() const { return openPorts_ > 0; }
    // The block numbers of the host's "RD" and "WR" commands, in order.
    std::vector<int> BlocksRead() const { return Blocks('R', 'D'); }
    std::vector<int> BlocksWritten() const { return Blocks('W', 'R'); }

    testsupport::TempDir Dir;
    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    std::unique_ptr<m1sim::M1Device> Device;
    quelvin::TDateTime Present = quelvin::EncodeDate(2025, 3, 10) + quelvin::EncodeTime(8, 0, 0, 0);
    quelvin::TMerlo1Object Link;
    quelvin::TConfigFile Settings;
    std::vector<std::vector<uint8_t>> HostWrites;
    std::vector<int> Opened;  // every port number the link tried to open
    int Pumps = 0;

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
    int openPorts_ = 0;
};

}  // namespace monitortest
