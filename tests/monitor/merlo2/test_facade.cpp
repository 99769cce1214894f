// The link facade over the library's exports in-process: the port choice between the USB cable and the
// serial port (a real port map with a pseudo-terminal behind it, a scripted USB device list), the port
// tests, the debug switch under "Log Enabled", the reading count of a wake-up, and the dialog launchers.

#include "tests/monitor/M2LinkFixture.h"

#include "monitor/merlo2/Merlo2Object.h"
#include "monitor_link/LinkLog.h"
#include "tools/m2sim/SimRecords.h"
#include "tools/simcore/PtyLink.h"

#include "support/Scoped.h"

#include <fstream>

namespace {

using monitortest::M2LinkFixture;
using monitortest::RoutedNote;
using quelvin::TMerlo2Object;

constexpr uint32_t kFirst = 0x01100000;   // bus 1, port 1
constexpr uint32_t kSecond = 0x01200000;  // bus 1, port 2

class Facade : public M2LinkFixture {
protected:
    TMerlo2Object M2{Settings};
};

// Serial ports open through the real termios opener and a port map of the test's own.
class FacadeRealPorts : public Facade {
protected:
    void SetUp() override {
        Facade::SetUp();
        map_ = Dir().file("portmap.txt");
        env_.emplace("QUELVIN_PORT_MAP", map_);
        Library().SetSerialPortOpener({});
    }
    void TearDown() override {
        Cleanup();  // closes the port before the pseudo-terminal goes
        pty_.reset();
        env_.reset();
        Facade::TearDown();
    }
    // A simulated monitor on a pseudo-terminal, entered in the map as port n.
    void ServePort(int n) {
        pty_ = std::make_unique<simcore::PtyLink>(std::make_unique<m2sim::M2Device>());
        pty_->Start(n, map_);
    }
    void MapMissingDevice(int n) {
        std::ofstream(map_, std::ios::app) << n << "=" << Dir().file("no-such-tty") << "\r\n";
    }

private:
    std::string map_;
    std::optional<testsupport::EnvVar> env_;
    std::unique_ptr<simcore::PtyLink> pty_;
};

TEST_F(FacadeRealPorts, PortChoiceBetweenCableAndSerialPort) {
    ServePort(3);
    const struct {
        const char* name;
        std::vector<m2sim::FakeUsbDevice> devices;
        int n;
        int index;    // USBDeviceIndex
        int result;   // SelectPort
        int comPort;  // GetComPort afterwards
    } cases[] = {
        {"one cable, serial port 3", {Cable(kFirst)}, 3, 0, 1, -1},
        {"the cable second in the list", {OtherFtdi(kFirst), Cable(kSecond)}, 3, 1, 1, -1},
        {"the cable and serial port 0", {OtherFtdi(kFirst), Cable(kSecond)}, 0, 1, 1, -1},
        {"two cables", {Cable(kFirst, "NV000001"), Cable(kSecond, "NV000002")}, 3, -1, 1, 3},
        {"no cable", {}, 3, -1, 1, 3},
        {"only another FTDI device", {OtherFtdi(kFirst)}, 3, -1, 1, 3},
        {"no cable and port 0", {}, 0, -1, 0, 0},
        {"no cable and port -1", {}, -1, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cleanup();
        Backend = std::make_shared<m2sim::FakeUsbBackend>(Clock, &Device, &Transcript);
        ASSERT_EQ(Init(0, 0), M2_INTERFACE_VERSION);
        for (const auto& d : c.devices) Backend->Add(d);
        // A serial port open before: a cable that is chosen closes it first.
        if (!c.devices.empty()) {
            ASSERT_EQ(SetComPort(3), 1);
        }
        EXPECT_EQ(M2.USBDeviceIndex(), c.index);
        EXPECT_EQ(M2.USBPresent(), c.index >= 0);
        const int opensBefore = Backend->Opens();
        EXPECT_EQ(M2.SelectPort(c.n), c.result);
        EXPECT_EQ(GetComPort(), c.comPort);
        EXPECT_EQ(Backend->Opens() - opensBefore, c.comPort == -1 ? 1 : 0);
        EXPECT_EQ(M2.ClosePort(), 1);
        EXPECT_EQ(GetComPort(), 0);
    }
}

TEST_F(FacadeRealPorts, TestComPortOpensAndClosesTheMappedDevice) {
    ServePort(3);
    MapMissingDevice(4);
    EXPECT_TRUE(M2.TestComPort(3));
    EXPECT_EQ(GetComPort(), 0) << "closed again";
    EXPECT_FALSE(M2.TestComPort(4));
    EXPECT_EQ(GetComPort(), 0);
    EXPECT_TRUE(M2.TestComPort(0)) << "0, the cable in the settings' port list, leaves the Test button on";
    EXPECT_FALSE(M2.TestComPort(65537)) << "a number past 16 bits is no port, not port 1";
}

TEST_F(Facade, TestPortWakesTheMonitorAndSwitchesNotificationsOff) {
    std::vector<RoutedNote> notes;
    const auto handler = Recorder(notes);
    ASSERT_EQ(Init(handler.Token(), 1025), M2_INTERFACE_VERSION);
    EXPECT_TRUE(M2.TestPort(1));
    EXPECT_EQ(Opened, std::vector<uint8_t>{1});
    EXPECT_EQ(GetComPort(), 0) << "no serial port left open";
    // The wake-up went to nobody, and so does what follows until the next Init with a window.
    ASSERT_EQ(SetComPort(1), 1);
    uint16_t count = 0;
    EXPECT_TRUE(M2.WakeUp(count));
    EXPECT_TRUE(notes.empty());

    Opened.clear();
    EXPECT_FALSE(M2.TestPort(2)) << "no device behind port 2";
    EXPECT_EQ(Opened, std::vector<uint8_t>{2});
}

TEST_F(Facade, TestPortZeroWakesThroughTheCableAndLeavesItOpen) {
    Backend->Add(OtherFtdi(kFirst));
    Backend->Add(Cable(kSecond));
    EXPECT_TRUE(M2.TestPort(0));
    EXPECT_EQ(GetComPort(), -1) << "an opened cable stays open";
    EXPECT_TRUE(Opened.empty());
}

TEST_F(Facade, TestPortZeroWithoutASingleCableFails) {
    Backend->Add(Cable(kFirst, "NV000001"));
    Backend->Add(Cable(kSecond, "NV000002"));
    ASSERT_EQ(SetComPort(1), 1);
    EXPECT_FALSE(M2.TestPort(0));
    EXPECT_EQ(GetComPort(), 0) << "the serial port was closed first";
    EXPECT_EQ(Backend->Opens(), 0);
}

TEST_F(Facade, AWakeUpCountAbove32767IsReadUnsigned) {
    Device.State().Readings = m2sim::GenerateReadings(40000);
    ASSERT_EQ(M2.SelectPort(1), 1);
    uint16_t count = 0;
    ASSERT_TRUE(M2.WakeUp(count));
    EXPECT_EQ(count, 40000);
    ASSERT_EQ(M2.SelectPort(2), 0);
    EXPECT_FALSE(M2.WakeUp(count)) << "no port open";
}

// The debug switch of a transfer: 16 at its start, 0 at its end, only with "Log Enabled" on. Bit 4
// alone writes no information line of the library ("Debug mode set to" is one), but every sent frame
// is logged as an "OUT" line while any bit is set.
TEST_F(Facade, TheDebugSwitchFollowsLogEnabled) {
    const auto countOf = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const auto transfer = [&] {
        ASSERT_EQ(M2.SelectPort(1), 1);
        uint16_t count = 0;
        ASSERT_TRUE(M2.WakeUp(count));
        M2.ClosePort();
    };

    Settings.SetLogEnabled(false);
    ASSERT_EQ(Debug(0x0004), 1);
    M2.SetDebug(16);
    EXPECT_EQ(m2link::DebugFlags.load(), 0x0004) << "the library's flags untouched";
    EXPECT_EQ(M2.DebugFlags(), 0);
    transfer();
    M2.SetDebug(0);
    EXPECT_EQ(m2link::DebugFlags.load(), 0x0004);
    std::string log = LogText();
    EXPECT_EQ(countOf(log, "Debug mode set to"), 1u) << log;  // the test's own Debug (4)
    EXPECT_EQ(log.find("0x0010"), std::string::npos) << log;

    ASSERT_EQ(Debug(0), 1);
    std::filesystem::remove(Dir().file("log.txt"));
    Settings.SetLogEnabled(true);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        M2.SetDebug(16);
        EXPECT_EQ(m2link::DebugFlags.load(), 0x0010);
        EXPECT_EQ(M2.DebugFlags(), 16);
        transfer();
        const size_t during = countOf(LogText(), " OUT ");
        EXPECT_GT(during, 0u);
        M2.SetDebug(0);
        EXPECT_EQ(m2link::DebugFlags.load(), 0);
        EXPECT_EQ(M2.DebugFlags(), 0);
        transfer();
        EXPECT_EQ(countOf(LogText(), " OUT "), during) << "no OUT line after the transfer's end";
    }
}

TEST_F(Facade, DialogsOpenThroughTheInstalledLaunchers) {
    EXPECT_EQ(M2.ShowUploadDialog(), 0) << "none installed";
    EXPECT_EQ(M2.ShowDownloadDialog(), 0);
    EXPECT_EQ(M2.GetPatientName(), "");
    EXPECT_EQ(M2.GetPatientID(), "");

    std::vector<std::string> calls;
    M2.SetUploadLauncher([&] {
        calls.push_back("upload");
        return 1;
    });
    std::string name = "Doe, Jane";
    M2.SetDownloadLauncher({[&] {
                                calls.push_back("download");
                                name = "Roe, Richard";
                                return 2;
                            },
                            [&] { return name; },
                            [] { return std::string("ID-77"); },
                            {},
                            {}});
    EXPECT_EQ(M2.ShowUploadDialog(), 1);
    EXPECT_EQ(M2.GetPatientName(), "Doe, Jane");
    EXPECT_EQ(M2.ShowDownloadDialog(), 2);
    EXPECT_EQ(M2.GetPatientName(), "Roe, Richard") << "asked of the dialog each time";
    EXPECT_EQ(M2.GetPatientID(), "ID-77");
    EXPECT_EQ(calls, (std::vector<std::string>{"upload", "download"}));
    EXPECT_TRUE(M2.GetDownloadReadings().empty()) << "no download data without the dialog's";
    TM2DllBPRec reading{};
    reading.Systolic = 131;
    TM2UploadRecord record{};
    record.Firmware[0] = 'F';
    M2.SetDownloadLauncher(
        {{}, {}, {}, [&] { return record; }, [&] { return std::vector<TM2DllBPRec>{reading}; }});
    ASSERT_EQ(M2.GetDownloadReadings().size(), 1u);
    EXPECT_EQ(M2.GetDownloadReadings()[0].Systolic, 131);
    EXPECT_EQ(M2.GetDownloadRecord().Firmware[0], 'F');
}

TEST_F(Facade, TheVersionIsTheLibrarys) {
    EXPECT_EQ(M2.GetDLLVersion(), M2_INTERFACE_VERSION);
}

TEST(FacadeObject, OneProgramWideObject) {
    EXPECT_EQ(&quelvin::Merlo2Object(), &quelvin::Merlo2Object());
}

}  // namespace
