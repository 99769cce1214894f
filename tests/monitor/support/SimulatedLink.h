#pragma once
// The link library's seams joined to a simulated monitor in virtual time, for the tests of the monitor logic
// and its views: serial port `Port` (and no other) reaches the monitor through the fake transport, the USB
// driver is a scripted one (no devices unless a test adds them; `Cable()` is the monitor's cable), and each
// test runs in a fresh current folder, where the library writes "log.txt". A fresh link object is made over
// these seams; everything is put back when the object goes.

#include "monitor/M2NotificationRouter.h"
#include "monitor_link/exports/LinkLibrary.h"
#include "monitor_link/include/m2dllprj.h"
#include "tools/m2sim/FakeTransport.h"
#include "tools/m2sim/FakeUsbBackend.h"
#include "tools/m2sim/M2Device.h"
#include "tools/m2sim/Transcript.h"
#include "tools/m2sim/VirtualClock.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace monitortest {

class SimulatedLink {
public:
    static constexpr uint8_t Port = 3;
    static constexpr uint32_t CableLocation = 0x01200000;

    SimulatedLink() : folder_(dir_.path()) {
        Usb = std::make_shared<m2sim::FakeUsbBackend>(Clock, &Device, &Transcript);
        Cleanup();
        Library().UseClock(&Clock);
        Library().SetSerialPortOpener([this](uint8_t port) -> std::unique_ptr<m2link::Transport> {
            Opened.push_back(port);
            if (port != Port) return nullptr;
            return std::make_unique<m2sim::FakeTransport>(Clock, &Device, &Transcript);
        });
        Library().SetUsbBackendFactory([this] { return Usb; });
        // The program never cleans up, so its link object is there before its first Init: make it now,
        // over these seams, with notifications off.
        Init(0, 0);
    }
    ~SimulatedLink() {
        quelvin::M2NotificationRouter().SetPump({});
        Debug(0);
        Cleanup();
        Library().SetSerialPortOpener({});
        Library().SetUsbBackendFactory({});
        Library().UseClock(nullptr);
    }
    SimulatedLink(const SimulatedLink&) = delete;
    SimulatedLink& operator=(const SimulatedLink&) = delete;

    static m2link::LinkLibrary& Library() { return m2link::LinkLibrary::Instance(); }

    // The monitor's USB cable, to add to `Usb`.
    static m2sim::FakeUsbDevice Cable() {
        m2sim::FakeUsbDevice d;
        d.Location = CableLocation;
        d.SerialNumber = "NV000123";
        d.Monitor = true;
        return d;
    }
    void AddFault(const std::string& rule) { Device.Faults().Add(m2sim::ParseFaultRule(rule)); }
    // The library's own log in the current folder.
    std::string LibraryLog() const { return testsupport::readBytes(dir_.file("log.txt")); }
    const testsupport::TempDir& Dir() const { return dir_; }

    m2sim::VirtualClock Clock;
    m2sim::Transcript Transcript;
    m2sim::M2Device Device{&Transcript};
    std::shared_ptr<m2sim::FakeUsbBackend> Usb;
    std::vector<uint8_t> Opened;  // every serial port the library tried to open

private:
    testsupport::TempDir dir_;
    testsupport::CurrentFolder folder_;
};

}  // namespace monitortest
