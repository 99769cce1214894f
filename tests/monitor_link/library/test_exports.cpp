// The C exports in-process, on the library's own objects: a port opener joins the fake transport to the
// simulated monitor in virtual time, and C callbacks stand for the host's window and message pump.

#include "support/RecordingHost.h"
#include "tests/monitor_link/LinkBench.h"

#include "monitor_link/LinkSettings.h"
#include "monitor_link/exports/LinkLibrary.h"

#include <poll.h>

namespace {

using namespace linktest;
using testsupport::CallbackHost;
using testsupport::gHost;
using testsupport::NotifyHook;
using testsupport::PumpHook;

// Used below to show that a reading past the end is written as all zeros.
bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::all_of(b, b + n, [](uint8_t x) { return x == 0; });
}

// The fixture has its own clock, transcript and device, joined to the process-wide library through
// the port opener and the C callbacks.
class Exports : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // The monitor starts awake.
        Device.State().Asleep = false;
        host.Clock = &Clock;
        // gHost is set before the callbacks are installed, because NotifyHook dereferences it on
        // every notification.
        gHost = &host;
        // Cleanup first clears whatever an earlier test left in the process-wide library instance.
        Cleanup();
        Library().UseClock(&Clock);
        // Each opened port number is recorded, and a fake transport joined to this fixture's
        // device takes the place of the serial port.
        Library().SetSerialPortOpener([this](uint8_t port) {
            Opened.push_back(port);
            return std::make_unique<simcore::FakeTransport>(Clock, &Device, &Transcript);
        });
        // The callbacks go in before Init, so notifications from Init onward reach host.
        ASSERT_EQ(SetHostCallbacks(&NotifyHook, &PumpHook), 1);
        // Init returns the same number that GetVersion returns.
        ASSERT_EQ(Init(1, 1025), 535);
        // Opened therefore starts as {1}; the Cleanup test counts on that.
        ASSERT_EQ(SetComPort(1), 1);
    }
    void TearDown() override {
        // TearDown undoes SetUp: the library loses the opener and clock that point into this
        // fixture, and the callbacks go before gHost is nulled.
        Cleanup();
        Library().SetSerialPortOpener({});
        Library().UseClock(nullptr);
        SetHostCallbacks(nullptr, nullptr);
        gHost = nullptr;
        // These parameters are library-wide and some tests change them, so they go back to 160 and
        // 1 for the next test.
        m2link::TargetPressureParam.store(160);
        m2link::TimeDitherParam.store(1);
        if (HasFailure()) std::cerr << "Transcript:\n" << Transcript.Dump();
        LinkTest::TearDown();
    }
    static m2link::LinkLibrary& Library() { return m2link::LinkLibrary::Instance(); }
    size_t HostFrames() const { return Transcript.Of(simcore::EntryKind::HostFrame).size(); }

    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    m2sim::M2Device Device{&Transcript};
    CallbackHost host;
    std::vector<uint8_t> Opened;
};

TEST_F(Exports, VersionsInitAndTheTestCall) {
    EXPECT_EQ(GetVersion(), 535);
    uint16_t v = 0;
    EXPECT_EQ(GetDLLVersion(&v), 1);
    EXPECT_EQ(v, 535);
    // With flag 0x0004 set, Init and TestCall write the INF and USR lines checked below.
    EXPECT_EQ(Debug(0x0004), 1);
    EXPECT_EQ(Init(2, 1025), 535);
    // TestCall returns the sum, 3 + 4 = 7, and logs both arguments.
    EXPECT_EQ(TestCall(3, 4), 7);
    const std::string log = LogText();
    EXPECT_NE(log.find(" INF Init(2, 1025) = 535\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" USR a: 3  b: 4\r\n"), std::string::npos) << log;
}

TEST_F(Exports, PortNumbersAreTakenWhole) {
    EXPECT_EQ(Debug(0x0004), 1);
    EXPECT_EQ(GetComPort(), 1);
    // After SetComPort(1) in SetUp, DTR is low and RTS high on the device.
    EXPECT_FALSE(Device.State().Dtr);
    EXPECT_TRUE(Device.State().Rts);
    EXPECT_EQ(SetComPort(0), 1);
    EXPECT_EQ(GetComPort(), 0);
    // Each of these numbers is refused before the opener runs, and the port open before it has
    // already been closed.
    for (const uint16_t port : std::initializer_list<uint16_t>{255, 256, 257, 65535}) {
        SCOPED_TRACE(port);
        ASSERT_EQ(SetComPort(1), 1);
        Opened.clear();
        EXPECT_EQ(SetComPort(port), 0);
        EXPECT_TRUE(Opened.empty());
        EXPECT_EQ(GetComPort(), 0) << "the open port was closed first";
    }
    // 254 is the highest number tested that opens.
    EXPECT_EQ(SetComPort(254), 1);
    EXPECT_EQ(Opened.back(), 254);
    EXPECT_EQ(GetComPort(), 254);
    EXPECT_NE(LogText().find(" INF SetComPort(254) = 1\r\n"), std::string::npos);
}

TEST_F(Exports, InitWithWindowZeroSendsNothing) {
    // Init(0, 0) must add no host frame to those already sent.
    const size_t frames = HostFrames();
    EXPECT_EQ(Init(0, 0), 535);
    EXPECT_EQ(HostFrames(), frames);
    int16_t count = -5;
    EXPECT_EQ(WakeUp(&count), 1);
    // WakeUp still succeeds and reports 0 readings, with no notification, while the pump keeps
    // running.
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(host.Notifications.empty());
    EXPECT_GT(host.Pumps, 0u) << "the pump still runs";
}

TEST_F(Exports, RepliesAndRawAccess) {
    char serial[13];
    // Filled with 'x', so EXPECT_STREQ shows that GetSerialNumber wrote the terminator.
    std::memset(serial, 'x', sizeof serial);
    EXPECT_EQ(GetSerialNumber(serial), 1);
    EXPECT_STREQ(serial, "SIM000000001");
    // With nullptr, GetReply returns the reply's size without copying.
    EXPECT_EQ(GetReply(nullptr), 48);
    std::array<uint8_t, 60> reply;
    reply.fill(0xAA);
    EXPECT_EQ(GetReply(reply.data()), 48);
    // The serial number sits at bytes 36 to 47 of the 48-byte reply.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data()) + 36, 12), "SIM000000001");
    // A zero follows the 48 bytes and byte 49 keeps 0xAA, so the copy is the reply plus one
    // terminating zero.
    EXPECT_EQ(reply[48], 0);
    EXPECT_EQ(reply[49], 0xAA);

    uint32_t result = 0;
    Device.State().ToshVersion = 0x0123;
    EXPECT_EQ(ToshibaCommand(0x21, 0, 0, 3, &result), 1);
    // The high half of the result carries the ToshVersion set just above.
    EXPECT_EQ(result, 0x01230121u);
    const uint8_t status[] = {0x05};
    const size_t frames = HostFrames();
    EXPECT_EQ(SendCommand(status, 1), 1);
    // The virtual clock moves on so that the raw command's reply has arrived.
    Clock.AdvanceTo(Clock.Now() + 100ms);
    uint16_t volts = 0;
    EXPECT_EQ(GetBattVoltage(&volts), 1);
    // SendCommand and GetBattVoltage together send three host frames.
    EXPECT_EQ(HostFrames(), frames + 3);
}

// A raw command's reply is read by GetReply itself from the input waiting on the port; a copy right after
// a sizing call gives the reply it was sized for, even when a newer one waits.
TEST_F(Exports, GetReplyTakesTheReplyToARawCommand) {
    const uint8_t serialNumber[] = {0x00};
    const uint8_t fetch48[] = {'y', 0x02, 48};
    const uint8_t battery[] = {0x05};
    const uint8_t fetch28[] = {'y', 0x02, 28};
    // Each call moves virtual time 1 s on, so each reply is waiting before the next step.
    const auto past = [this] { Clock.AdvanceTo(Clock.Now() + 1s); };

    // Before any raw command there is no reply, so the size is 0.
    EXPECT_EQ(GetReply(nullptr), 0);
    ASSERT_EQ(SendCommand(serialNumber, 1), 1);
    past();
    ASSERT_EQ(SendCommand(fetch48, 3), 1);
    past();
    // Sizing after the serial-number fetch reports 48 and ties the next copy to that reply.
    EXPECT_EQ(GetReply(nullptr), 48);
    ASSERT_EQ(SendCommand(battery, 1), 1);
    past();
    ASSERT_EQ(SendCommand(fetch28, 3), 1);
    past();
    std::array<uint8_t, 60> reply;
    reply.fill(0xAA);
    // The copy gives the 48-byte reply it was sized for, even though the 28-byte battery reply is
    // also waiting.
    EXPECT_EQ(GetReply(reply.data()), 48) << "the sized reply, not the newer one";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data()) + 36, 12), "SIM000000001");
    EXPECT_EQ(reply[48], 0);
    EXPECT_EQ(reply[49], 0xAA);
    reply.fill(0xAA);
    // The next call takes the waiting 28-byte reply, again followed by one zero.
    EXPECT_EQ(GetReply(reply.data()), 28) << "now the waiting one";
    EXPECT_EQ(reply[28], 0);
    EXPECT_EQ(reply[29], 0xAA);
}

TEST_F(Exports, HostPagesByRange) {
    Device.State().Pages[31] = {'P', 'A', 'G', 'E', ' ', '3', '1', '!'};
    std::array<uint8_t, 64> buffer{};
    // The range 40 to 50 reads only page 31: one page-read notification with value 31 and a single
    // host frame whose second byte is ';'.
    EXPECT_EQ(ReadScratchpadEx(40, 50, buffer.data()), 1);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 8), "PAGE 31!");
    EXPECT_EQ(host.Values(mnPageRead), std::vector<int32_t>{31});
    const auto frames = Transcript.Of(simcore::EntryKind::HostFrame);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f.Frame[1] == ';'; }),
              1);

    const size_t before = HostFrames();
    // A range whose end is below its start reads and writes nothing; all three calls return 1, yet
    // none sends a frame.
    EXPECT_EQ(ReadScratchpadEx(5, 3, buffer.data()), 1);
    EXPECT_EQ(WriteScratchpadEx(5, 3, buffer.data()), 1);
    EXPECT_EQ(WriteScratchpadEx(40, 50, buffer.data()), 1) << "only the last page is limited when writing";
    EXPECT_EQ(HostFrames(), before);

    std::array<uint8_t, 64> data;
    // 64 bytes of a to z repeated, so each page's content differs.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>('a' + i % 26);
    EXPECT_EQ(WriteScratchpad(data.data()), 1);
    // A full write covers pages 0 to 7 in order, one notification each: 64 bytes over 8 pages, 8
    // bytes a page, the same size as page 31 above.
    EXPECT_EQ(host.Values(mnPageWritten), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ReadScratchpad(buffer.data()), 1);
    EXPECT_EQ(buffer, data);
}

TEST_F(Exports, AfterCleanupOnlyTheLibraryWideExportsWork) {
    // Only the first Cleanup after Init returns 1; a second one finds nothing to clean and returns
    // 0.
    EXPECT_EQ(Cleanup(), 1);
    EXPECT_EQ(Cleanup(), 0);
    const size_t frames = HostFrames();
    TM2UploadRecord rec{};
    TM2DateTime t{0, 10, 0, 0, 6, 15, 2024, 0};
    TM2ScheduleEntry e{};
    TM2DllBPRec bp{};
    TM2ReadingEx bpx{};
    TM2Diagnostics diag{};
    TM2USBDeviceInfo info{};
    std::array<uint8_t, 300> buf{};
    int16_t s16 = 0;
    int32_t s32 = 0;
    // Valid month, day and year, so only the cleaned-up state can make TestFixDate return 0.
    uint16_t u16 = 0, m = 3, d = 5, y = 2010;
    uint32_t u32 = 0;
    uint8_t a = 0, b = 0, c = 0;
    // Each row names an export, calls it with local buffers and gives the result expected after
    // Cleanup: version, TestCall, logging, parameter and callback exports keep working, and every
    // port or device export returns 0.
    const struct {
        const char* name;
        std::function<int()> call;
        int expected;
    } table[] = {
        {"GetVersion", [] { return GetVersion(); }, 535},
        {"GetDLLVersion", [&] { return GetDLLVersion(&u16); }, 1},
        {"TestCall", [] { return TestCall(1, 2); }, 3},
        {"UserLog", [] { return UserLog("after cleanup"); }, 1},
        {"SetTargetPressureParam", [] { return SetTargetPressureParam(150); }, 1},
        {"GetTargetPressureParam", [&] { return GetTargetPressureParam(&u16); }, 1},
        {"SetTimeDitherParam", [] { return SetTimeDitherParam(0); }, 1},
        {"GetTimeDitherParam", [&] { return GetTimeDitherParam(&a); }, 1},
        {"SetHostCallbacks", [] { return SetHostCallbacks(&NotifyHook, &PumpHook); }, 1},
        {"Debug", [] { return Debug(4); }, 0},
        {"SetComPort", [] { return SetComPort(1); }, 0},
        {"GetComPort", [] { return GetComPort(); }, 0},
        {"SetUSBPort", [] { return SetUSBPort(-1); }, 0},
        {"GetUSBDeviceCount", [&] { return GetUSBDeviceCount(&s32); }, 0},
        {"GetUSBDeviceInfo", [&] { return GetUSBDeviceInfo(0, &info); }, 0},
        {"SetUSBDeviceMask", [] { return SetUSBDeviceMask("*"); }, 0},
        {"SetUSBDescriptionMask", [] { return SetUSBDescriptionMask("*"); }, 0},
        {"SetUSBManufacturerMask", [] { return SetUSBManufacturerMask("*"); }, 0},
        {"GetUSBDLLVersion", [&] { return GetUSBDLLVersion(&u32); }, 0},
        {"GetUSBDriverVersion", [&] { return GetUSBDriverVersion(&u32); }, 0},
        {"GetUSBDriverHandle", [&] { return GetUSBDriverHandle(&u32); }, 0},
        {"WakeUp", [&] { return WakeUp(&s16); }, 0},
        {"GoToSleep", [] { return GoToSleep(); }, 0},
        {"TurnOff", [] { return TurnOff(); }, 0},
        {"AutoSleep", [] { return AutoSleep(1); }, 0},
        {"GetABPVersion", [&] { return GetABPVersion(&u16); }, 0},
        {"GetToshVersion", [&] { return GetToshVersion(&u16); }, 0},
        {"GetSerialNumber", [&] { return GetSerialNumber(reinterpret_cast<char*>(buf.data())); }, 0},
        {"GetBattVoltage", [&] { return GetBattVoltage(&u16); }, 0},
        {"GetDiagnostics", [&] { return GetDiagnostics(&diag); }, 0},
        {"Upload", [&] { return Upload(&rec); }, 0},
        {"SetClock", [&] { return SetClock(&t); }, 0},
        {"GetClock", [&] { return GetClock(&t); }, 0},
        {"SetTimestamp", [&] { return SetTimestamp(1, &t); }, 0},
        {"GetTimestamp", [&] { return GetTimestamp(1, &t); }, 0},
        {"SetStudyStartTime", [] { return SetStudyStartTime(); }, 0},
        {"SetSchedule", [&] { return SetSchedule(&e); }, 0},
        {"GetSchedule", [&] { return GetSchedule(&e); }, 0},
        {"Erase", [] { return Erase(); }, 0},
        {"StartKeyOnOff", [] { return StartKeyOnOff(1); }, 0},
        {"DisplayOnOff", [] { return DisplayOnOff(1); }, 0},
        {"SchedulerOnOff", [] { return SchedulerOnOff(1); }, 0},
        {"OnOffStatus", [&] { return OnOffStatus(&a, &b, &c); }, 0},
        {"SetMaxPressure", [] { return SetMaxPressure(200); }, 0},
        {"GetMaxPressure", [&] { return GetMaxPressure(&u16); }, 0},
        {"SetTargetPressure", [] { return SetTargetPressure(160); }, 0},
        {"GetTargetPressure", [&] { return GetTargetPressure(&u16); }, 0},
        {"SetConfigByte", [] { return SetConfigByte(1); }, 0},
        {"GetConfigByte", [&] { return GetConfigByte(&a); }, 0},
        {"SetTimeDither", [] { return SetTimeDither(1); }, 0},
        {"GetTimeDither", [&] { return GetTimeDither(&a); }, 0},
        {"Download", [&] { return Download(&rec); }, 0},
        {"DumpParams", [&] { return DumpParams(&rec); }, 0},
        {"DumpBP", [] { return DumpBP(); }, 0},
        {"GetBPCount", [&] { return GetBPCount(&s16); }, 0},
        {"GetBP", [&] { return GetBP(0, &bp); }, 0},
        {"GetBPData", [&] { return GetBPData(0, &bp); }, 0},
        {"GetBPEx", [&] { return GetBPEx(0, &bpx); }, 0},
        {"GetBPDataEx", [&] { return GetBPDataEx(0, &bpx); }, 0},
        {"ReadScratchpad", [&] { return ReadScratchpad(buf.data()); }, 0},
        {"WriteScratchpad", [&] { return WriteScratchpad(buf.data()); }, 0},
        {"ReadScratchpadEx", [&] { return ReadScratchpadEx(0, 1, buf.data()); }, 0},
        {"WriteScratchpadEx", [&] { return WriteScratchpadEx(0, 1, buf.data()); }, 0},
        {"SendCommand", [&] { return SendCommand(buf.data(), 1); }, 0},
        {"GetReply", [&] { return GetReply(buf.data()); }, 0},
        {"ToshibaCommand", [&] { return ToshibaCommand(0x21, 0, 0, 3, &u32); }, 0},
        {"TestFixDate", [&] { return TestFixDate(&m, &d, &y); }, 0},
        {"OverrideFixDate", [] { return OverrideFixDate(0x5A5A); }, 0},
        {"GetEventFd", [&] { return GetEventFd(&s32); }, 0},
        {"ProcessEvents", [] { return ProcessEvents(); }, 0},
        {"Cleanup", [] { return Cleanup(); }, 0},
    };
    // 71 rows, every export but Init; Init is called afterwards to show that it brings the library
    // back.
    EXPECT_EQ(std::size(table), 71u) << "every export but Init";
    for (const auto& row : table) EXPECT_EQ(row.call(), row.expected) << row.name;
    EXPECT_EQ(HostFrames(), frames);
    // No frame was sent and the opener was not called again, so Opened holds only SetUp's port 1.
    EXPECT_EQ(Opened.size(), 1u) << "no port opened after Cleanup";

    EXPECT_EQ(Init(1, 1025), 535);
    EXPECT_EQ(SetComPort(1), 1);
    int16_t count = 0;
    EXPECT_EQ(WakeUp(&count), 1);
}

TEST_F(Exports, AnExceptionInsideAnExportGivesZeroAndLaterCallsWork) {
    EXPECT_EQ(Debug(0x0004), 1);
    // The exception from the opener is caught inside SetComPort, which returns 0 and logs the
    // message.
    Library().SetSerialPortOpener(
        [](uint8_t) -> std::unique_ptr<quelvin::Transport> { throw std::runtime_error("port exploded"); });
    EXPECT_EQ(SetComPort(3), 0);
    EXPECT_NE(LogText().find(" INF SetComPort failed: port exploded\r\n"), std::string::npos);
    Library().SetSerialPortOpener(
        [this](uint8_t) { return std::make_unique<simcore::FakeTransport>(Clock, &Device, &Transcript); });
    // The next SetComPort opens normally, so the failure left no broken state behind.
    EXPECT_EQ(SetComPort(2), 1);
    EXPECT_EQ(GetComPort(), 2);
    int16_t count = 0;
    EXPECT_EQ(WakeUp(&count), 1);
}

TEST_F(Exports, NullPointersGiveZeroAndTouchNothing) {
    const size_t frames = HostFrames();
    // Each row passes nullptr for one pointer argument; every call must return 0, send no frame
    // and raise no notification.
    const struct {
        const char* name;
        std::function<int()> call;
    } table[] = {
        {"GetDLLVersion", [] { return GetDLLVersion(nullptr); }},
        {"UserLog", [] { return UserLog(nullptr); }},
        {"GetUSBDeviceCount", [] { return GetUSBDeviceCount(nullptr); }},
        {"GetUSBDeviceInfo", [] { return GetUSBDeviceInfo(0, nullptr); }},
        {"SetUSBDeviceMask", [] { return SetUSBDeviceMask(nullptr); }},
        {"SetUSBDescriptionMask", [] { return SetUSBDescriptionMask(nullptr); }},
        {"SetUSBManufacturerMask", [] { return SetUSBManufacturerMask(nullptr); }},
        {"GetUSBDLLVersion", [] { return GetUSBDLLVersion(nullptr); }},
        {"GetUSBDriverVersion", [] { return GetUSBDriverVersion(nullptr); }},
        {"GetUSBDriverHandle", [] { return GetUSBDriverHandle(nullptr); }},
        {"WakeUp", [] { return WakeUp(nullptr); }},
        {"GetABPVersion", [] { return GetABPVersion(nullptr); }},
        {"GetToshVersion", [] { return GetToshVersion(nullptr); }},
        {"GetSerialNumber", [] { return GetSerialNumber(nullptr); }},
        {"GetBattVoltage", [] { return GetBattVoltage(nullptr); }},
        {"GetDiagnostics", [] { return GetDiagnostics(nullptr); }},
        {"Upload", [] { return Upload(nullptr); }},
        {"SetClock", [] { return SetClock(nullptr); }},
        {"GetClock", [] { return GetClock(nullptr); }},
        {"SetTimestamp", [] { return SetTimestamp(1, nullptr); }},
        {"GetTimestamp", [] { return GetTimestamp(1, nullptr); }},
        {"SetSchedule", [] { return SetSchedule(nullptr); }},
        {"GetSchedule", [] { return GetSchedule(nullptr); }},
        {"OnOffStatus display",
         [] {
             // Only the first pointer is null here; the other two point at locals, so each pointer
             // is checked alone.
             uint8_t x, y;
             return OnOffStatus(nullptr, &x, &y);
         }},
        {"OnOffStatus start key",
         [] {
             uint8_t x, y;
             return OnOffStatus(&x, nullptr, &y);
         }},
        {"OnOffStatus scheduler",
         [] {
             uint8_t x, y;
             return OnOffStatus(&x, &y, nullptr);
         }},
        {"GetMaxPressure", [] { return GetMaxPressure(nullptr); }},
        {"GetTargetPressure", [] { return GetTargetPressure(nullptr); }},
        {"GetTargetPressureParam", [] { return GetTargetPressureParam(nullptr); }},
        {"GetConfigByte", [] { return GetConfigByte(nullptr); }},
        {"GetTimeDither", [] { return GetTimeDither(nullptr); }},
        {"GetTimeDitherParam", [] { return GetTimeDitherParam(nullptr); }},
        {"Download", [] { return Download(nullptr); }},
        {"DumpParams", [] { return DumpParams(nullptr); }},
        {"GetBPCount", [] { return GetBPCount(nullptr); }},
        {"GetBP", [] { return GetBP(0, nullptr); }},
        {"GetBPData", [] { return GetBPData(0, nullptr); }},
        {"GetBPEx", [] { return GetBPEx(0, nullptr); }},
        {"GetBPDataEx", [] { return GetBPDataEx(0, nullptr); }},
        {"ReadScratchpad", [] { return ReadScratchpad(nullptr); }},
        {"WriteScratchpad", [] { return WriteScratchpad(nullptr); }},
        {"ReadScratchpadEx", [] { return ReadScratchpadEx(0, 1, nullptr); }},
        {"WriteScratchpadEx", [] { return WriteScratchpadEx(0, 1, nullptr); }},
        {"SendCommand", [] { return SendCommand(nullptr, 3); }},
        {"ToshibaCommand", [] { return ToshibaCommand(0x21, 0, 0, 3, nullptr); }},
        {"TestFixDate month",
         [] {
             // As with OnOffStatus, one row per null pointer, the other two pointing at valid
             // inputs.
             uint16_t d = 1, y = 2010;
             return TestFixDate(nullptr, &d, &y);
         }},
        {"TestFixDate day",
         [] {
             uint16_t m = 1, y = 2010;
             return TestFixDate(&m, nullptr, &y);
         }},
        {"TestFixDate year",
         [] {
             uint16_t m = 1, d = 1;
             return TestFixDate(&m, &d, nullptr);
         }},
        {"GetEventFd", [] { return GetEventFd(nullptr); }},
    };
    for (const auto& row : table) EXPECT_EQ(row.call(), 0) << row.name;
    EXPECT_EQ(HostFrames(), frames);
    EXPECT_TRUE(host.Notifications.empty());
}

TEST_F(Exports, InsideANotificationOnlyTheHarmlessExportsRun) {
    EXPECT_EQ(Debug(0x0004), 1);
    std::map<std::string, int> results;
    // The handler runs inside WakeUp, during its wake-attempt notification with value 1, and calls
    // exports from there.
    host.Answer = [&](uint32_t code, int32_t value) {
        // Only that one notification triggers the handler, so each nested call runs once.
        if (code != mnWakeAttempt || value != 1) return 0;
        int16_t count = 0;
        TM2UploadRecord rec{};
        uint16_t p = 0;
        results["UserLog"] = UserLog("from the handler");
        results["Debug"] = Debug(0x0004);
        results["GetVersion"] = GetVersion();
        results["TestCall"] = TestCall(1, 2);
        results["GetTargetPressureParam"] = GetTargetPressureParam(&p);
        results["WakeUp"] = WakeUp(&count);
        results["Download"] = Download(&rec);
        results["SetComPort"] = SetComPort(0);
        results["Init"] = Init(0, 0);
        results["Cleanup"] = Cleanup();
        results["SetHostCallbacks"] = SetHostCallbacks(nullptr, nullptr);
        results["ProcessEvents"] = ProcessEvents();
        return 0;
    };
    int16_t count = 0;
    EXPECT_EQ(WakeUp(&count), 1);
    // Inside a notification, logging, Debug, the version, TestCall, the parameter read and
    // ProcessEvents work; every call that touches the port, the device or the library's lifetime
    // is refused with 0.
    const std::map<std::string, int> expected = {
        {"UserLog", 1},
        {"Debug", 1},
        {"GetVersion", 535},
        {"TestCall", 3},
        {"GetTargetPressureParam", 1},
        {"WakeUp", 0},
        {"Download", 0},
        {"SetComPort", 0},
        {"Init", 0},
        {"Cleanup", 0},
        {"SetHostCallbacks", 0},
        {"ProcessEvents", 1},
    };
    EXPECT_EQ(results, expected);
    // The refused SetComPort(0) did not close port 1.
    EXPECT_EQ(GetComPort(), 1) << "the refused SetComPort did not close the port";
    const std::string log = LogText();
    EXPECT_NE(log.find(" USR from the handler\r\n"), std::string::npos);
    // Each refusal is logged with its reason.
    EXPECT_NE(log.find(" INF WakeUp refused: called while another call runs\r\n"), std::string::npos);
}

TEST_F(Exports, ProcessEventsDeliversOnTheCallingThread) {
    int32_t fd = -1;
    // GetEventFd gives a descriptor that becomes readable while an event is queued.
    ASSERT_EQ(GetEventFd(&fd), 1);
    ASSERT_GE(fd, 0);
    // The event is posted from another thread and joined, so it is queued before the next check.
    auto post = [] {
        std::thread([] {
            m2link::LinkLibrary::Instance().Events().Post(
                [](m2link::TMerlo2& link) { link.Notify(mnUSBArrived, 0); });
        }).join();
    };
    auto readable = [fd] {
        // A zero timeout makes poll check readiness without waiting.
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    };
    EXPECT_FALSE(readable());
    post();
    EXPECT_TRUE(readable());
    // Posting alone delivers nothing; only ProcessEvents does, on the calling thread, and the
    // descriptor is drained afterwards.
    EXPECT_EQ(host.Count(mnUSBArrived), 0u);
    EXPECT_EQ(ProcessEvents(), 1);
    ASSERT_EQ(host.Count(mnUSBArrived), 1u);
    EXPECT_EQ(host.Notifications.back().Thread, std::this_thread::get_id());
    EXPECT_FALSE(readable());

    // Inside an export it does nothing: the export's own wait delivers the event.
    post();
    // 99 shows whether the handler ever ran; the event posted just above is still waiting when
    // WakeUp starts.
    size_t deliveredInside = 99;
    host.Answer = [&](uint32_t code, int32_t value) {
        if (code == mnWakeAttempt && value == 1) {
            EXPECT_EQ(ProcessEvents(), 1);
            // The count is still 1 here: the nested ProcessEvents returned 1 but delivered
            // nothing.
            deliveredInside = host.Count(mnUSBArrived);
        }
        return 0;
    };
    int16_t count = 0;
    EXPECT_EQ(WakeUp(&count), 1);
    EXPECT_EQ(deliveredInside, 1u) << "not delivered by the nested ProcessEvents";
    // WakeUp's own wait delivered the second event, on this thread.
    EXPECT_EQ(host.Count(mnUSBArrived), 2u);
    EXPECT_EQ(host.Notifications.back().Thread, std::this_thread::get_id());
}

TEST_F(Exports, DownloadAndReadingsThroughTheExports) {
    auto& readings = Device.State().Readings;
    readings = m2sim::GenerateReadings(300);
    // Reading 4 gets a systolic of 266, read back below through the wide record of GetBPEx.
    readings[4].Systolic = 266;
    readings[4].Diastolic = 80;
    int16_t count = 0;
    ASSERT_EQ(WakeUp(&count), 1);
    EXPECT_EQ(count, 300);
    TM2UploadRecord rec{};
    ASSERT_EQ(Download(&rec), 1);
    EXPECT_EQ(+rec.ReadingCount, 300);
    for (uint16_t i = 0; i < 300; ++i) {
        TM2DllBPRec r{};
        TM2DllBPRec same{};
        ASSERT_EQ(GetBP(i, &r), 1);
        ASSERT_EQ(GetBPData(i, &same), 1);
        EXPECT_EQ(std::memcmp(&r, &same, sizeof r), 0);
        EXPECT_EQ(r.Diastolic, readings[i].Diastolic) << i;
        // Time of day comes split into hours and minutes: for example, minute 570 reads as Hour 9,
        // Minute 30.
        EXPECT_EQ(r.Hour * 60 + r.Minute, readings[i].MinuteOfDay) << i;
        EXPECT_EQ(r.Valid, 1);
    }
    TM2ReadingEx wide{};
    ASSERT_EQ(GetBPEx(4, &wide), 1);
    EXPECT_EQ(+wide.Systolic, 266);
    TM2DllBPRec beyond;
    std::memset(&beyond, 0x55, sizeof beyond);
    // Index 300 equals the count, one past the last reading; the call still returns 1 and fills
    // the record with zeros, and 999 does the same for the wide record.
    EXPECT_EQ(GetBP(300, &beyond), 1);
    EXPECT_TRUE(AllZero(&beyond, sizeof beyond));
    std::memset(&wide, 0x55, sizeof wide);
    EXPECT_EQ(GetBPDataEx(999, &wide), 1);
    EXPECT_TRUE(AllZero(&wide, sizeof wide));
    // One download-done notification, with value 0.
    EXPECT_EQ(host.Values(mnDownloadDone), std::vector<int32_t>{0});
}

TEST_F(Exports, DateCorrectionExports) {
    // This version and a study start on 2010-02-10 decide how TestFixDate treats the dates below.
    Device.State().ToshVersion = 0x011E;
    Device.State().Timestamps[0] = {true, {2010, 2, 10, 9, 0, 0}};
    int16_t count = 0;
    ASSERT_EQ(WakeUp(&count), 1);
    uint16_t m = 3, d = 5, y = 2010;
    // For 3/5/2010 it returns 5 and changes the day to 6.
    EXPECT_EQ(TestFixDate(&m, &d, &y), 5);
    EXPECT_EQ(d, 6);
    // After the override it returns 0 and leaves the day at 5.
    EXPECT_EQ(OverrideFixDate(M2_FIXDATE_OVERRIDE), 1);
    // The inputs are reset because the call above changed the day.
    m = 3, d = 5, y = 2010;
    EXPECT_EQ(TestFixDate(&m, &d, &y), 0);
    EXPECT_EQ(d, 5);
    // OverrideFixDate(1) returns 0, and the correction applies again, as the next call's 5 shows.
    EXPECT_EQ(OverrideFixDate(1), 0);
    EXPECT_EQ(TestFixDate(&m, &d, &y), 5);
}

}  // namespace
