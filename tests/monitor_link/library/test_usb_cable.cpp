// The USB cable through the exports, in-process: a scripted USB driver lists devices and carries the
// cable's bytes to the simulated monitor in virtual time; cables and other devices come and go at chosen
// dump records or between calls.

#include "support/RecordingHost.h"
#include "tests/monitor_link/LinkBench.h"

#include "monitor_link/exports/LinkLibrary.h"
#include "tools/m2sim/FakeUsbBackend.h"

#include <poll.h>

namespace {

using namespace linktest;
using m2sim::FakeUsbDevice;
using testsupport::CallbackHost;
using testsupport::gHost;
using testsupport::NotifyHook;

// These put the other FTDI device, the cable and the mouse on one bus at ports 1, 2 and 3. The
// unplug calls name devices by these locations.
constexpr uint32_t kOtherFtdi = 0x01100000;  // bus 1, port 1
constexpr uint32_t kCable = 0x01200000;      // bus 1, port 2
constexpr uint32_t kMouse = 0x01300000;      // bus 1, port 3
constexpr const char* kSerial = "NV000123";

// An FTDI device that is not the cable. The listing filters it out, so it only moves the cable to
// list position 1.
FakeUsbDevice OtherFtdi() {
    FakeUsbDevice d;
    d.Location = kOtherFtdi;
    d.SerialNumber = "A7001XYZ";
    d.Description = "FT232R USB UART";
    d.Manufacturer = "FTDI";
    return d;
}

// Monitor marks this as the device whose channel carries the simulated monitor.
FakeUsbDevice Cable() {
    FakeUsbDevice d;
    d.Location = kCable;
    d.SerialNumber = kSerial;
    d.Monitor = true;
    return d;
}

// A device of another type and ID with an empty serial number. The log prints its ID as 046D:C077,
// and the serial-wait test shows it is not waited for.
FakeUsbDevice Mouse() {
    FakeUsbDevice d;
    d.Location = kMouse;
    d.Type = 3;
    d.Id = 0x046DC077;
    d.SerialNumber = "";
    d.Description = "USB Optical Mouse";
    return d;
}

// Polls the event descriptor with a zero timeout, so it answers only for what is queued right now.
// It also returns false if GetEventFd fails.
bool EventWaits() {
    int32_t fd = -1;
    if (GetEventFd(&fd) != 1) return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

class UsbCable : public LinkTest {
protected:
    // The backend is built before Init, and the factory lambda reads the member each time it is
    // called. So a test that replaces Backend after Cleanup gets the new one with its next Init.
    // Cleanup first drops a link object left from an earlier test, and the virtual clock is
    // installed before Init.
    void SetUp() override {
        LinkTest::SetUp();
        Backend = std::make_shared<m2sim::FakeUsbBackend>(Clock, &Monitor, &Transcript);
        host.Clock = &Clock;
        gHost = &host;
        Cleanup();
        Library().UseClock(&Clock);
        Library().SetUsbBackendFactory([this] { return Backend; });
        ASSERT_EQ(SetHostCallbacks(&NotifyHook, nullptr), 1);
        ASSERT_EQ(Init(1, 1025), 535);
        ASSERT_EQ(Debug(0x0004), 1);
    }
    void TearDown() override {
        Cleanup();
        Library().SetUsbBackendFactory({});
        Library().UseClock(nullptr);
        SetHostCallbacks(nullptr, nullptr);
        gHost = nullptr;
        // On failure the monitor's byte transcript and the library log are printed.
        if (HasFailure()) std::cerr << "Transcript:\n" << Transcript.Dump() << "Log:\n" << LogText();
        LinkTest::TearDown();
    }
    static m2link::LinkLibrary& Library() { return m2link::LinkLibrary::Instance(); }
    // Matches a whole information line, so a text that only begins a longer message does not
    // count.
    bool Logged(const std::string& text) const {
        return LogText().find(" INF " + text + "\r\n") != std::string::npos;
    }
    // The monitor holds n readings; the cable to it is plugged in (after another FTDI device) and opened.
    void OpenCable(size_t readings) {
        Monitor.State().Readings = m2sim::GenerateReadings(readings);
        Backend->Add(OtherFtdi());
        Backend->Add(Cable());
        ASSERT_EQ(SetUSBPort(0), 1);
    }

    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    // Declared after Transcript, whose address it keeps. SetUp then builds Backend from both.
    m2sim::M2Device Monitor{&Transcript};
    std::shared_ptr<m2sim::FakeUsbBackend> Backend;
    CallbackHost host;
};

// ---- Listing and opening ----

TEST_F(UsbCable, TheCableAmongOtherFtdiDevicesIsFoundAndOpened) {
    Backend->Add(OtherFtdi());
    Backend->Add(Cable());
    int32_t count = -1;
    // Two devices are present but only the cable passes the filter. Index 1 of the filtered list
    // does not exist, while ListIndex 1 is the cable's position among all devices.
    EXPECT_EQ(GetUSBDeviceCount(&count), 1);
    EXPECT_EQ(count, 1);
    TM2USBDeviceInfo info;
    // The 0x55 fill makes any field the call leaves unwritten show up in the checks below.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(GetUSBDeviceInfo(0, &info), 1);
    EXPECT_STREQ(info.SerialNumber, kSerial);
    EXPECT_STREQ(info.Description, "ABPM USB Cable");
    // Unary plus promotes the narrow fields to int, so a failure prints numbers rather than
    // characters.
    EXPECT_EQ(+info.ListIndex, 1);
    EXPECT_EQ(+info.Flags, 0);
    EXPECT_EQ(GetUSBDeviceInfo(1, &info), 0);

    EXPECT_EQ(GetComPort(), 0);
    ASSERT_EQ(SetUSBPort(0), 1);
    EXPECT_TRUE(Logged("Dev index 0 resolved to 1"));
    EXPECT_TRUE(Logged("Opened USB port[1]: NV000123"));
    // -1 is what GetComPort reports while a USB cable is the open port.
    EXPECT_EQ(GetComPort(), -1);
    // 9600 baud, 8N1, no flow control, DTR cleared and RTS set.
    m2sim::FakeUsbChannel* channel = Backend->MonitorChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Baud(), 9600u);
    EXPECT_EQ(channel->DataBits(), 8);
    EXPECT_EQ(channel->FlowControl(), 0);
    EXPECT_FALSE(Monitor.State().Dtr);
    EXPECT_TRUE(Monitor.State().Rts);
    ASSERT_EQ(GetUSBDeviceInfo(0, &info), 1);
    EXPECT_EQ(info.Flags & 1, 1) << "we hold it open";

    // The handle is a token that changes with every open; the driver version is there while a cable is open.
    uint32_t first = 0;
    uint32_t version = 0;
    EXPECT_EQ(GetUSBDriverHandle(&first), 1);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(GetUSBDriverVersion(&version), 1);
    EXPECT_EQ(version, Backend->DriverVersionValue);
    EXPECT_EQ(GetUSBDLLVersion(&version), 1);
    EXPECT_EQ(version, 0x00010500u);
    // After closing, the handle reads 0 and the driver-version call fails with 0. The next open
    // gives a nonzero handle that differs from the first.
    ASSERT_EQ(SetUSBPort(-1), 1);
    EXPECT_EQ(GetComPort(), 0);
    uint32_t closed = 9;
    EXPECT_EQ(GetUSBDriverHandle(&closed), 1);
    EXPECT_EQ(closed, 0u);
    EXPECT_EQ(GetUSBDriverVersion(&version), 0);
    EXPECT_EQ(version, 0u);
    ASSERT_EQ(SetUSBPort(0), 1);
    uint32_t second = 0;
    EXPECT_EQ(GetUSBDriverHandle(&second), 1);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);

    // It carries the monitor.
    int16_t readings = -1;
    EXPECT_EQ(WakeUp(&readings), 1);
    EXPECT_EQ(readings, 0);
    char serial[13] = {};
    EXPECT_EQ(GetSerialNumber(serial), 1);
    EXPECT_STREQ(serial, "SIM000000001");

    // Index 1 does not resolve in a list holding one cable. The failed call had already closed the
    // open cable, so GetComPort falls back to 0.
    EXPECT_EQ(SetUSBPort(1), 0);
    EXPECT_TRUE(Logged("Failed to resolve index 1"));
    EXPECT_EQ(GetComPort(), 0) << "the cable was closed first";
}

// Bytes that the channel's bounded queue dropped while nobody took them are told by one line at the next
// take.
TEST_F(UsbCable, DroppedInputIsLoggedOnce) {
    Monitor.State().Asleep = false;
    OpenCable(0);
    // GetSerialNumber is the next take after the channel records 70000 dropped bytes. The second
    // find, starting just past the first match, proves the line appears only once.
    Backend->MonitorChannel()->ReportDropped(70000);
    char serial[13] = {};
    EXPECT_EQ(GetSerialNumber(serial), 1);
    const std::string line = " INF USB receive queue full: 70000 oldest bytes dropped\r\n";
    const std::string log = LogText();
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

TEST_F(UsbCable, MasksAndChipType) {
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t id;
        std::string description;
        std::string descriptionMask;
        std::string idMask;
        int count;
    };
    const std::vector<Case> cases = {
        {"a wildcard mask takes what begins with its text", 5, 0x04036001, "ABPM USB Cable 2", "ABPM*",
         "04036001", 1},
        {"without regard to case", 5, 0x04036001, "abpm usb", "ABPM*", "04036001", 1},
        {"another description", 5, 0x04036001, "FT232R USB UART", "ABPM*", "04036001", 0},
        {"the exact description of Init", 5, 0x04036001, "ABPM USB Cable", "ABPM USB Cable", "04036001", 1},
        {"not an FT232R, whatever the masks", 4, 0x04036001, "ABPM USB Cable", "*", "*", 0},
        {"the ID in upper-case hex digits", 5, 0x0403ABCD, "ABPM USB Cable", "*", "0403ABCD", 1},
        {"another product", 5, 0x04036015, "ABPM USB Cable", "*", "04036001", 0},
        {"a character set", 5, 0x04036001, "ABPM USB Cable", "[AB]BPM*", "0403600?", 1},
    };
    uint32_t location = 0x02100000;
    // Each case starts a fresh link object with a fresh backend holding one device at a new
    // location, so no case sees another's masks or devices. GetUSBDeviceCount returns 1 whenever a
    // list was read, even when the masks leave count at 0. Type 4 is rejected whatever the masks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cleanup();
        Backend = std::make_shared<m2sim::FakeUsbBackend>(Clock, nullptr);
        ASSERT_EQ(Init(1, 1025), 535);
        FakeUsbDevice d;
        d.Type = c.type;
        d.Id = c.id;
        d.Location = location;
        // Each case's device moves one port on from the last: 0x02100000, then 0x02200000, and so
        // on.
        location += 0x00100000;
        d.SerialNumber = "S1";
        d.Description = c.description;
        Backend->Add(d);
        ASSERT_EQ(SetUSBDescriptionMask(c.descriptionMask.c_str()), 1);
        ASSERT_EQ(SetUSBDeviceMask(c.idMask.c_str()), 1);
        int32_t count = -1;
        EXPECT_EQ(GetUSBDeviceCount(&count), 1) << "the list holds a device";
        EXPECT_EQ(count, c.count);
    }
}

// With no cable open the manufacturer check passes. Once the cable is open, its memory names
// "SOMEONE ELSE", which the default mask rejects; "some*" then accepts it without regard to case.
TEST_F(UsbCable, TheManufacturerMaskLooksAtTheOpenCablesMemory) {
    FakeUsbDevice d = Cable();
    d.Manufacturer = "SOMEONE ELSE";
    Backend->Add(d);
    int32_t count = -1;
    EXPECT_EQ(GetUSBDeviceCount(&count), 1);
    EXPECT_EQ(count, 1) << "with no cable open the test passes";
    ASSERT_EQ(SetUSBPort(0), 1);
    EXPECT_EQ(GetUSBDeviceCount(&count), 1);
    EXPECT_EQ(count, 0) << "the open cable's memory names another maker";
    EXPECT_EQ(SetUSBManufacturerMask("some*"), 1);
    EXPECT_EQ(GetUSBDeviceCount(&count), 1);
    EXPECT_EQ(count, 1);
}

// An empty list and a list that cannot be read both make GetUSBDeviceCount fail with count 0.
// After a failed listing, neither SetUSBPort nor GetUSBDeviceInfo finds index 0.
TEST_F(UsbCable, NoDevicesOrNoList) {
    int32_t count = -1;
    EXPECT_EQ(GetUSBDeviceCount(&count), 0);
    EXPECT_EQ(count, 0);
    Backend->Add(Cable());
    Backend->FailListing = true;
    count = -1;
    EXPECT_EQ(GetUSBDeviceCount(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SetUSBPort(0), 0);
    TM2USBDeviceInfo info{};
    EXPECT_EQ(GetUSBDeviceInfo(0, &info), 0);
}

TEST_F(UsbCable, ALateSerialNumberIsWaitedForAtMostTenSeconds) {
    // One that shows up after 3 s is waited for.
    FakeUsbDevice d = Cable();
    // The serial number becomes readable 3 s into virtual time. The count must wait at least that
    // long but under 3.2 s, which also shows the mouse, having no serial, adds no wait.
    d.SerialFrom = Clock.Now() + 3s;
    Backend->Add(d);
    // One that never will is not: it announces none.
    Backend->Add(Mouse());
    int32_t count = -1;
    const Nanos start = Clock.Now();
    EXPECT_EQ(GetUSBDeviceCount(&count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_GE(Clock.Now() - start, 3s);
    EXPECT_LT(Clock.Now() - start, 3200ms);
    TM2USBDeviceInfo info{};
    ASSERT_EQ(GetUSBDeviceInfo(0, &info), 1);
    EXPECT_STREQ(info.SerialNumber, kSerial);

    // One still without it after 10 s is listed without it.
    Cleanup();
    // A fresh backend and link object, with the same cable getting its serial only after 15 s. The
    // listing gives up after 10 s and reports the cable with an empty serial number.
    Backend = std::make_shared<m2sim::FakeUsbBackend>(Clock, nullptr);
    ASSERT_EQ(Init(1, 1025), 535);
    d.SerialFrom = Clock.Now() + 15s;
    Backend->Add(d);
    const Nanos again = Clock.Now();
    EXPECT_EQ(GetUSBDeviceCount(&count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_GE(Clock.Now() - again, 10s);
    EXPECT_LT(Clock.Now() - again, 10200ms);
    ASSERT_EQ(GetUSBDeviceInfo(0, &info), 1);
    EXPECT_STREQ(info.SerialNumber, "");
}

// ---- Pulled out and plugged in ----

TEST_F(UsbCable, PullingTheCableDuringADownloadEndsItAtOnceAndPluggingItBackReopensIt) {
    // The cable is pulled when the dump reaches record 100, and the host answers 65535 to the
    // removal notification. Both the read error and the hot-plug departure report the loss, yet
    // exactly one removal must reach the host. The abort must follow it directly, within 5 ms of
    // virtual time before Download returns, and the last reading delivered is 99.
    OpenCable(300);
    int16_t count = -1;
    ASSERT_EQ(WakeUp(&count), 1);
    ASSERT_EQ(count, 300);
    Backend->ReportLostToo = true;  // the channel's read error and the hot-plug departure both report it
    Backend->UnplugAtRecord(100, kCable);
    host.Answer = [](uint32_t code, int32_t) { return code == mnUSBRemoved ? 65535 : 0; };
    host.Notifications.clear();

    TM2UploadRecord r{};
    EXPECT_EQ(Download(&r), 0);
    const Nanos returned = Clock.Now();

    ASSERT_EQ(host.Count(mnUSBRemoved), 1u);
    const auto removed = std::find_if(host.Notifications.begin(), host.Notifications.end(),
                                      [](const LinkNotification& n) { return n.Code == mnUSBRemoved; });
    EXPECT_LT(returned - removed->Time, 5ms) << "the wait ended at once, not at the dump's deadline";
    ASSERT_NE(std::next(removed), host.Notifications.end());
    EXPECT_EQ(std::next(removed)->Code, mnAborted);
    const auto readings = host.Values(mnReading);
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings.back(), 99);
    EXPECT_TRUE(Logged("NV000123 disconnected"));
    EXPECT_EQ(GetComPort(), 0);
    // With the cable gone, WakeUp has no port to send on and fails.
    EXPECT_EQ(WakeUp(&count), 0) << "nothing to send on";

    // Plugged back while no export runs: the host's event descriptor tells, ProcessEvents delivers.
    host.Notifications.clear();
    host.Answer = nullptr;
    const int opens = Backend->Opens();
    // The plug happens outside any export, so it reaches the host only through the event
    // descriptor. ProcessEvents delivers the arrival, then the reopen with value 1, opens the
    // device once more and leaves nothing waiting.
    Backend->Plug(Cable());
    ASSERT_TRUE(EventWaits());
    EXPECT_EQ(ProcessEvents(), 1);
    EXPECT_EQ(host.UsbNotes(),
              (std::vector<std::pair<uint32_t, int32_t>>{{mnUSBArrived, 0}, {mnUSBReopened, 1}}));
    EXPECT_TRUE(Logged("NV000123 reopened"));
    EXPECT_EQ(Backend->Opens(), opens + 1);
    EXPECT_EQ(GetComPort(), -1);
    EXPECT_FALSE(EventWaits());

    ASSERT_EQ(WakeUp(&count), 1);
    EXPECT_EQ(count, 300);
    EXPECT_EQ(Download(&r), 1);
    EXPECT_EQ(+r.ReadingCount, 300);
}

TEST_F(UsbCable, AFailedReopenIsReportedAndTheNextArrivalTriesAgain) {
    OpenCable(5);
    Backend->Unplug(kCable);
    EXPECT_EQ(ProcessEvents(), 1);
    EXPECT_EQ(host.UsbNotes(), (std::vector<std::pair<uint32_t, int32_t>>{{mnUSBRemoved, 0}}));

    host.Notifications.clear();
    FakeUsbDevice locked = Cable();
    // With FailOpen the reopen is retried for at least two virtual seconds. It is then reported
    // with value 0 and logged, and the port stays closed.
    locked.FailOpen = true;  // as while udev has not yet given us the device
    Backend->Plug(locked);
    const Nanos start = Clock.Now();
    EXPECT_EQ(ProcessEvents(), 1);
    EXPECT_EQ(host.UsbNotes(),
              (std::vector<std::pair<uint32_t, int32_t>>{{mnUSBArrived, 0}, {mnUSBReopened, 0}}));
    EXPECT_TRUE(Logged("Failed to reopen NV000123"));
    EXPECT_GE(Clock.Now() - start, 2s) << "retried for two seconds";
    EXPECT_EQ(GetComPort(), 0);

    host.Notifications.clear();
    // Unplug and plug both happen before a single ProcessEvents. It then delivers the removal, the
    // arrival and a successful reopen, in that order.
    Backend->Unplug(kCable);
    Backend->Plug(Cable());
    EXPECT_EQ(ProcessEvents(), 1);
    EXPECT_EQ(host.UsbNotes(), (std::vector<std::pair<uint32_t, int32_t>>{
                                   {mnUSBRemoved, 0}, {mnUSBArrived, 0}, {mnUSBReopened, 1}}));
    EXPECT_EQ(GetComPort(), -1);
}

TEST_F(UsbCable, OtherDevicesDuringADownloadAreIgnored) {
    OpenCable(300);
    int16_t count = -1;
    ASSERT_EQ(WakeUp(&count), 1);
    // None of these devices is the cable, so the dump completes with all 300 readings. No USB
    // notification reaches the host and nothing is reopened. Each mouse event gets an "ignored"
    // log line with its vendor:product ID and location.
    Backend->PlugAtRecord(50, Mouse());
    Backend->UnplugAtRecord(150, kMouse);
    Backend->PlugAtRecord(200, OtherFtdi());  // a second FTDI device, at a new place
    host.Answer = [](uint32_t code, int32_t) { return code == mnUSBRemoved ? 65535 : 0; };
    host.Notifications.clear();
    const int opens = Backend->Opens();

    TM2UploadRecord r{};
    EXPECT_EQ(Download(&r), 1);
    EXPECT_EQ(+r.ReadingCount, 300);
    EXPECT_TRUE(host.UsbNotes().empty());
    EXPECT_EQ(Backend->Opens(), opens) << "an arrival while the cable is open reopens nothing";
    EXPECT_TRUE(Logged("USB device 046D:C077 at 01300000 arrived; not the cable, ignored"));
    EXPECT_TRUE(Logged("USB device 046D:C077 at 01300000 left; not the cable, ignored"));
    // No event is left queued for the host once the dump is over.
    EXPECT_FALSE(EventWaits());
}

TEST_F(UsbCable, OtherDevicesWhileIdleAreReportedButChangeNothing) {
    OpenCable(0);
    uint32_t handle = 0;
    ASSERT_EQ(GetUSBDriverHandle(&handle), 1);
    const int opens = Backend->Opens();

    // While idle, other devices' arrivals and departures do reach the host as notifications. The
    // open cable, its handle and the backend's open count stay unchanged, and no reopen is logged.
    Backend->Plug(Mouse());
    ASSERT_TRUE(EventWaits());
    EXPECT_EQ(ProcessEvents(), 1);
    Backend->Unplug(kMouse);
    EXPECT_EQ(ProcessEvents(), 1);
    EXPECT_EQ(host.UsbNotes(),
              (std::vector<std::pair<uint32_t, int32_t>>{{mnUSBArrived, 0}, {mnUSBRemoved, 0}}));
    EXPECT_EQ(GetComPort(), -1) << "USBPresent and the cable stay as they were";
    uint32_t after = 0;
    ASSERT_EQ(GetUSBDriverHandle(&after), 1);
    EXPECT_EQ(after, handle);
    EXPECT_EQ(Backend->Opens(), opens);
    EXPECT_FALSE(Logged("NV000123 reopened"));

    // Cleanup stops the watch: nothing is reported afterwards.
    EXPECT_EQ(Cleanup(), 1);
    EXPECT_FALSE(Backend->Watching());
}

}  // namespace
