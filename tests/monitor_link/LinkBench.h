#pragma once
// The link engine joined to a simulated monitor through the fake transport, in virtual time, with a host
// that records notifications and pump calls. The fixture runs each test in a fresh current folder (the
// library log goes there), resets the debug flags and prints the transcript when the test fails.

#include "monitor_link/DebugControl.h"
#include "monitor_link/LinkHost.h"
#include "monitor_link/LinkLog.h"
#include "monitor_link/TMerlo2.h"
#include "tools/m2sim/M2Device.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include "support/RecordingHost.h"
#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace linktest {

using m2link::Bytes;
using m2link::Nanos;
using namespace std::chrono_literals;

using testsupport::LinkNotification;
using testsupport::RecordingHost;

struct LinkBench {
    explicit LinkBench(uint32_t baud = 9600) {
        Device.SetBaud(baud);
        Device.State().Asleep = false;
        auto port = std::make_unique<simcore::FakeTransport>(Clock, &Device, &Transcript);
        Port = port.get();
        Link.AttachSerialPort(std::move(port));
        Link.SetHost(&Host);
        Link.SetHostWindow(1, 1025);
    }

    size_t HostFrames() const { return Transcript.Of(simcore::EntryKind::HostFrame).size(); }
    std::vector<Bytes> MonitorFrames() const {
        std::vector<Bytes> frames;
        for (const auto& e : Transcript.Of(simcore::EntryKind::MonitorFrame)) frames.push_back(e.Frame);
        return frames;
    }
    void AddFault(const std::string& text) { Device.Faults().Add(m2sim::ParseFaultRule(text)); }

    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    m2sim::M2Device Device{&Transcript};
    RecordingHost Host{Clock, Transcript};
    m2link::TMerlo2 Link{Clock};
    simcore::FakeTransport* Port = nullptr;
};

// Runs the test in a fresh current folder and restores the library-wide flags afterwards.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.emplace(dir_.path());
        m2link::DebugFlags.store(0);
    }
    void TearDown() override {
        if (HasFailure() && bench_) std::cerr << "Transcript:\n" << bench_->Transcript.Dump();
        m2link::DebugFlags.store(0);
        folder_.reset();
    }
    LinkBench& Bench(uint32_t baud = 9600) {
        if (!bench_) bench_ = std::make_unique<LinkBench>(baud);
        return *bench_;
    }
    std::string LogText() const { return testsupport::readBytes(dir_.file("log.txt")); }
    const testsupport::TempDir& Dir() const { return dir_; }

private:
    testsupport::TempDir dir_;
    std::optional<testsupport::CurrentFolder> folder_;
    std::unique_ptr<LinkBench> bench_;
};

inline Bytes B(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
    return out;
}

}  // namespace linktest
