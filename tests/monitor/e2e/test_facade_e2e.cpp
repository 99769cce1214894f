// The facade's port choice and wake-up through the built libm2dllprj.so against monitor-sim on a
// pseudo-terminal, with the library's notifications routed to a handler.

#include "tests/monitor/e2e/M2SimFixture.h"

#include "monitor/merlo2/Merlo2Object.h"

#include <algorithm>

namespace {

using monitore2e::M2SimFixture;
using monitore2e::RoutedNote;

// The result is true when any routed note carries the code, and false for an empty list.
bool Has(const std::vector<RoutedNote>& notes, uint32_t code) {
    return std::any_of(notes.begin(), notes.end(), [code](const RoutedNote& n) { return n.Code == code; });
}

TEST_F(M2SimFixture, TheFacadeOpensTheConfiguredPortAndWakesTheMonitor) {
    StartSim(5, {"--readings", "300", "--seed", "3"});
    Settings.SetLogEnabled(true);
    quelvin::TMerlo2Object m2(Settings);
    std::vector<RoutedNote> notes;
    const auto handler = Recorder(notes);
    // SetUp already called Init(0, 0), so this second call installs the recorder's token and the
    // message number 1025 that every note is checked for below.
    ASSERT_EQ(Init(handler.Token(), 1025), M2_INTERFACE_VERSION);

    // The flag word is set before the port is opened and cleared only after it is closed, so all
    // of the traffic below runs under it.
    m2.SetDebug(16);
    EXPECT_FALSE(m2.USBPresent());
    ASSERT_EQ(m2.SelectPort(Settings.GetSerialPort()), 1);
    EXPECT_EQ(GetComPort(), 5);
    uint16_t count = 0;
    // WakeUp fills count with the number of readings the monitor reports, and the simulator was
    // started with "--readings 300".
    ASSERT_TRUE(m2.WakeUp(count));
    EXPECT_EQ(count, 300);
    EXPECT_EQ(m2.ClosePort(), 1);
    EXPECT_EQ(GetComPort(), 0);
    m2.SetDebug(0);

    EXPECT_TRUE(Has(notes, mnWakeAttempt));
    EXPECT_TRUE(Has(notes, mnStreamLength)) << "the traffic streamed under flag word 16";
    EXPECT_TRUE(Has(notes, mnBytesSent));
    EXPECT_TRUE(Has(notes, mnBytesReceived));
    // all_of passes on an empty list; the Has checks above are what make sure that notes arrived
    // at all.
    EXPECT_TRUE(
        std::all_of(notes.begin(), notes.end(), [](const RoutedNote& n) { return n.Message == 1025; }));
    EXPECT_NE(LibraryLog().find(" OUT "), std::string::npos);
    EXPECT_EQ(Sim->Stop(), 0);
    EXPECT_EQ(Sim->Stats().Pulses.size(), 5u) << "woken by the first attempt's break pulses";
}

// Port 6 is served with "--awake" and pacing off, so TestPort and TestComPort get answers, and
// neither may leave a port open.
TEST_F(M2SimFixture, TestPortAnswersThroughTheRealPort) {
    StartSim(6, {"--readings", "0", "--awake", "--pacing", "off"});
    quelvin::TMerlo2Object m2(Settings);
    EXPECT_TRUE(m2.TestPort(6));
    EXPECT_EQ(GetComPort(), 0) << "no serial port left open";
    EXPECT_TRUE(m2.TestComPort(6));
    // Port 7 is appended to the map and names a file in the test folder that does not exist, so
    // both checks on it must fail.
    MapMissingDevice(7);
    EXPECT_FALSE(m2.TestComPort(7));
    EXPECT_FALSE(m2.TestPort(7));
}

}  // namespace
