#pragma once
// The older-model link in-process for the monitor logic's tests: a `TKestrelbox` of the test's own whose
// ports open through the fake transport joined to the simulated monitor (`KestrelboxDevice`), in virtual
// time. Port kMonitorPort has the monitor behind it; every other port does not open. Each write of the host
// is kept (one entry a write), and the settings file lives in a folder of the test's own.

#include "core/settings/ConfigFile.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "support/TempDir.h"
#include "sysio/ports/Transport.h"
#include "tools/kbsim/KestrelboxDevice.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace monitortest {

class KbLinkFixture : public ::testing::Test {
public:  // tables of cases reach the fixture through a reference
    static constexpr int kMonitorPort = 4;
    static constexpr int kMissingPort = 9;

    // The fake transport, remembering the host's writes.
    class TrackedTransport final : public quelvin::Transport {
    public:
        TrackedTransport(KbLinkFixture& owner, std::unique_ptr<simcore::FakeTransport> fake)
            : owner_(owner), fake_(std::move(fake)) {}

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
        KbLinkFixture& owner_;
        std::unique_ptr<simcore::FakeTransport> fake_;
    };

    void SetUp() override {
        Device = std::make_unique<kbsim::KestrelboxDevice>(&Transcript);
        quelvin::TSerialLink& link = Link.Link();
        link.SetClock(&Clock);
        link.SetPump([this] {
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
        Link.SetPort(0);
        if (HasFailure()) std::cerr << "Transcript:\n" << Transcript.Dump();
    }

    void Readings(size_t count) { Device->SetReadings(kbsim::GeneratedReadings(count)); }
    void AddFault(const std::string& rule) { Device->Faults().Add(rule); }
    // A fresh monitor with `count` readings; the record of writes starts again.
    void NewDevice(size_t count) {
        Link.SetPort(0);
        Device = std::make_unique<kbsim::KestrelboxDevice>(&Transcript);
        Readings(count);
        HostWrites.clear();
    }

    // The host's acknowledgements (single 0x06 writes) after the handshake's own: blocks and the end byte.
    int BlockAcks() const {
        const auto acks = std::count(HostWrites.begin(), HostWrites.end(), std::vector<uint8_t>{0x06});
        return static_cast<int>(std::max<std::ptrdiff_t>(acks - 1, 0));
    }

    testsupport::TempDir Dir;
    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    std::unique_ptr<kbsim::KestrelboxDevice> Device;
    quelvin::TKestrelbox Link;
    quelvin::TConfigFile Settings;
    std::vector<std::vector<uint8_t>> HostWrites;
    std::vector<int> Opened;               // every port number the link tried to open
    std::chrono::nanoseconds LastWrite{};  // virtual time of the host's last write
    uint32_t Baud = 0;
    std::function<void()> Pump;  // run on every pass of the link's waits
};

}  // namespace monitortest
