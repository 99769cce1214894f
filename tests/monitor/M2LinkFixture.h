#pragma once
// The link library's exports in-process for the monitor logic's tests: the simulated monitor behind every
// port in MonitorPorts (through the fake transport, in virtual time), a scripted USB driver that lists
// nothing until a test adds devices, the notification router's callbacks installed, and a settings file of
// the test's own. Each test runs in a fresh current folder, where the library writes "log.txt".

#include "tests/monitor/support/RoutedNote.h"
#include "tests/monitor_link/LinkBench.h"

#include "core/settings/ConfigFile.h"
#include "monitor/merlo2/M2NotificationRouter.h"
#include "monitor_link/LinkSettings.h"
#include "monitor_link/exports/LinkLibrary.h"
#include "monitor_link/include/m2dllprj.h"
#include "tools/m2sim/FakeUsbBackend.h"

#include <set>
#include <string>
#include <vector>

namespace monitortest {

class M2LinkFixture : public linktest::LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        quelvin::M2NotificationRouter();  // its callbacks are the library's host from here on
        Cleanup();
        Backend = std::make_shared<m2sim::FakeUsbBackend>(Clock, &Device, &Transcript);
        Library().UseClock(&Clock);
        Library().SetSerialPortOpener([this](uint8_t port) -> std::unique_ptr<quelvin::Transport> {
            Opened.push_back(port);
            if (!MonitorPorts.contains(port)) return nullptr;
            return std::make_unique<simcore::FakeTransport>(Clock, &Device, &Transcript);
        });
        Library().SetUsbBackendFactory([this] { return Backend; });
        quelvin::M2NotificationRouter().SetPump([this] { ++Pumps; });
        ASSERT_EQ(Init(0, 0), M2_INTERFACE_VERSION);
        Settings.Open(Dir().file("quelvin.ini"));
    }
    void TearDown() override {
        Cleanup();
        quelvin::M2NotificationRouter().SetPump({});
        Library().SetSerialPortOpener({});
        Library().SetUsbBackendFactory({});
        Library().UseClock(nullptr);
        m2link::TargetPressureParam.store(160);
        m2link::TimeDitherParam.store(1);
        if (HasFailure()) std::cerr << "Transcript:\n" << Transcript.Dump() << "Log:\n" << LogText();
        LinkTest::TearDown();
    }
    static m2link::LinkLibrary& Library() { return m2link::LinkLibrary::Instance(); }

    // A handler that records what reaches it and answers with `answer`; its token for Init.
    quelvin::M2Registration Recorder(std::vector<RoutedNote>& notes, int32_t answer = 0) {
        return NoteRecorder(notes, answer);
    }

    // The cable to the simulated monitor, at `location`, and another FTDI device that is not a cable.
    static m2sim::FakeUsbDevice Cable(uint32_t location, std::string serial = "NV000123") {
        m2sim::FakeUsbDevice d;
        d.Location = location;
        d.SerialNumber = std::move(serial);
        d.Monitor = true;
        return d;
    }
    static m2sim::FakeUsbDevice OtherFtdi(uint32_t location) {
        m2sim::FakeUsbDevice d;
        d.Location = location;
        d.SerialNumber = "A7001XYZ";
        d.Description = "FT232R USB UART";
        d.Manufacturer = "FTDI";
        return d;
    }

    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    m2sim::M2Device Device{&Transcript};
    std::shared_ptr<m2sim::FakeUsbBackend> Backend;
    std::set<uint8_t> MonitorPorts{1};
    std::vector<uint8_t> Opened;  // every port number the library tried to open
    int Pumps = 0;
    quelvin::TConfigFile Settings;
};

}  // namespace monitortest
