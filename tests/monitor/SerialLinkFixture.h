#pragma once
// A serial generation's link in-process for the monitor logic's tests: a link object of the test's own
// (`LinkT`, which has a `TSerialLink` as `Link()`) whose ports open through the fake transport joined to
// the simulated monitor (`DeviceT`), in virtual time. Port kMonitorPort has the monitor behind it; every
// other port does not open. Each write of the host is kept (one entry a write) with the virtual time of
// the last, the pump counts its calls and runs `Pump`, and the settings file lives in a folder of the
// test's own. On a failure the transcript is printed.

#include "core/settings/ConfigFile.h"
#include "support/TempDir.h"
#include "sysio/ports/Transport.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace monitortest {

template <class DeviceT, class LinkT, int MonitorPort, int MissingPort>
class SerialLinkFixture : public ::testing::Test {
public:  // tables of cases reach the fixture through a reference
    static constexpr int kMonitorPort = MonitorPort;
    static constexpr int kMissingPort = MissingPort;

    // The fake transport, remembering the host's writes and whether it is still open.
    class TrackedTransport final : public quelvin::Transport {
    public:
        TrackedTransport(SerialLinkFixture& owner, std::unique_ptr<simcore::FakeTransport> fake)
            : owner_(owner), fake_(std::move(fake)) {
            ++owner_.openPorts_;
        }
        ~TrackedTransport() override { --owner_.openPorts_; }
        TrackedTransport(const TrackedTransport&) = delete;
        TrackedTransport& operator=(const TrackedTransport&) = delete;

        bool Write(std::span<const uint8_t> bytes) override {
            owner_.HostWrites.emplace_back(bytes.begin(), bytes.end());
            owner_.LastWrite = owner_.Clock.Now();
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
        SerialLinkFixture& owner_;
        std::unique_ptr<simcore::FakeTransport> fake_;
    };

    void SetUp() override {
        Device = MakeDevice();
        quelvin::TSerialLink& link = Link.Link();
        link.SetClock(&Clock);
        link.SetPump([this] {
            ++Pumps;
            if (Pump) Pump();
        });
        link.SetOpener(
            [this](int port, uint32_t baud, std::string& error) -> std::unique_ptr<quelvin::Transport> {
                Opened.push_back(port);
                Baud = baud;
                if (port != kMonitorPort) {
                    error = "no such port";
                    return nullptr;
                }
                Device->SetBaud(baud);
                return std::make_unique<TrackedTransport>(
                    *this, std::make_unique<simcore::FakeTransport>(Clock, Device.get(), &Transcript));
            });
        Settings.Open(Dir.file("quelvin.ini"));
    }

    void TearDown() override {
        Link.Link().SetPort(0);
        if (HasFailure()) std::cerr << "Transcript:\n" << Transcript.Dump();
    }

    // The link's port closed and a fresh monitor in place of the old; the record of writes starts again.
    void ReplaceDevice() {
        Link.Link().SetPort(0);
        Device = MakeDevice();
        HostWrites.clear();
    }
    void AddFault(const std::string& rule) { Device->Faults().Add(rule); }
    bool PortOpen() const { return openPorts_ > 0; }

    testsupport::TempDir Dir;
    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    std::unique_ptr<DeviceT> Device;
    LinkT Link;
    quelvin::TConfigFile Settings;
    std::vector<std::vector<uint8_t>> HostWrites;
    std::vector<int> Opened;               // every port number the link tried to open
    std::chrono::nanoseconds LastWrite{};  // virtual time of the host's last write
    uint32_t Baud = 0;                     // the speed the link last opened a port at
    int Pumps = 0;
    std::function<void()> Pump;  // run on every pass of the link's waits

protected:
    // A new monitor as the generation's tests start from.
    virtual std::unique_ptr<DeviceT> MakeDevice() { return std::make_unique<DeviceT>(&Transcript); }

private:
    int openPorts_ = 0;
};

}  // namespace monitortest
