// The termios serial port over a real pseudo-terminal, with the simulated monitor behind it (PtyLink):
// the port class itself, and SetComPort through the port map with the library's own opener.

#include "tests/monitor_link/LinkBench.h"

#include "support/RecordingHost.h"
#include "support/Scoped.h"

#include "monitor_link/exports/LinkLibrary.h"
#include "sysio/ports/SerialPort.h"
#include "tools/simcore/PtyLink.h"

#include <chrono>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <utility>

#include <termios.h>

namespace {

using namespace linktest;
using quelvin::SerialPort;

// The bytes come at once on an idle machine; the deadline only ends a wait for bytes that never come, so it
// leaves room for a loaded one.
constexpr auto kBytesDeadline = 30s;

// Reads from the port until `n` bytes came or the deadline passed.
Bytes ReadBytes(SerialPort& port, size_t n) {
    Bytes all;
    const auto deadline = std::chrono::steady_clock::now() + kBytesDeadline;
    while (all.size() < n && std::chrono::steady_clock::now() < deadline) {
        port.WaitReadable(10ms);
        const Bytes chunk = port.ReadAvailable();
        all.insert(all.end(), chunk.begin(), chunk.end());
    }
    return all;
}

Bytes TakeFromHost(simcore::PtyLink& link, size_t n) {
    Bytes all;
    const auto deadline = std::chrono::steady_clock::now() + kBytesDeadline;
    while (all.size() < n && std::chrono::steady_clock::now() < deadline) {
        const Bytes chunk = link.TakeRawReceived();
        all.insert(all.end(), chunk.begin(), chunk.end());
        if (all.size() < n) std::this_thread::sleep_for(5ms);
    }
    return all;
}

TEST(SerialPortOverPty, EveryByteValuePassesUnchangedBothWays) {
    simcore::PtyLink link(std::make_unique<m2sim::M2Device>());
    link.SetRaw(true);
    link.Start();
    std::string error;
    auto port = SerialPort::Open(link.Entry(), 9600, error);
    ASSERT_NE(port, nullptr) << error;

    // Every value, twice: CR and LF are not mapped, XON and XOFF not obeyed, nothing echoed.
    Bytes all(512);
    std::iota(all.begin(), all.begin() + 256, 0);
    std::iota(all.begin() + 256, all.end(), 0);
    ASSERT_TRUE(port->Write(all));
    EXPECT_EQ(TakeFromHost(link, all.size()), all);

    link.SendRaw(all);
    EXPECT_EQ(ReadBytes(*port, all.size()), all);
    port->WaitReadable(50ms);
    EXPECT_TRUE(port->ReadAvailable().empty()) << "no echo of what the port sent";
    EXPECT_FALSE(port->IsGone());
}

// The older monitor model talks at 4800 baud: the port opens at that rate as it does at 9600.
TEST(SerialPortOverPty, OpensAt4800And9600) {
    for (const auto& [baud, speed] : {std::pair<uint32_t, speed_t>{4800, B4800}, {9600, B9600}}) {
        simcore::PtyLink link(std::make_unique<m2sim::M2Device>());
        link.Start();
        std::string error;
        auto port = SerialPort::Open(link.Entry(), baud, error);
        ASSERT_NE(port, nullptr) << baud << ": " << error;
        termios t{};
        ASSERT_EQ(::tcgetattr(port->Fd(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), speed) << baud;
        EXPECT_EQ(::cfgetispeed(&t), speed) << baud;
    }
}

TEST(SerialPortOverPty, ASecondOpenFailsWhileTheFirstHoldsThePort) {
    simcore::PtyLink link(std::make_unique<m2sim::M2Device>());
    link.SetRaw(true);
    link.Start();
    std::string error;
    auto first = SerialPort::Open(link.Entry(), 9600, error);
    ASSERT_NE(first, nullptr) << error;
    auto second = SerialPort::Open(link.Entry(), 9600, error);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    first.reset();
    // Released with its exclusive mark, although the harness still holds the slave open.
    auto again = SerialPort::Open(link.Entry(), 4800, error);
    EXPECT_NE(again, nullptr) << error;
    EXPECT_EQ(SerialPort::Open(link.Entry(), 12345, error), nullptr);
    EXPECT_NE(error.find("12345"), std::string::npos);
}

TEST(SerialPortOverPty, AClosedMasterMakesThePortGone) {
    simcore::PtyLink link(std::make_unique<m2sim::M2Device>());
    link.SetRaw(true);
    link.Start();
    std::string error;
    auto port = SerialPort::Open(link.Entry(), 9600, error);
    ASSERT_NE(port, nullptr) << error;
    link.SendRaw(Bytes{1, 2, 3});
    EXPECT_EQ(ReadBytes(*port, 3), (Bytes{1, 2, 3}));
    link.CloseMaster();
    for (int i = 0; i < 100 && !port->IsGone(); ++i) {
        port->WaitReadable(10ms);
        port->ReadAvailable();
    }
    EXPECT_TRUE(port->IsGone());
    EXPECT_FALSE(port->Write(Bytes{1}));
}

// ---- SetComPort through the port map ----

class SetComPortOverPty : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        map_ = Dir().file("portmap.txt");
        portMap_.emplace("QUELVIN_PORT_MAP", map_);
        testsupport::gHost = &host_;
        Cleanup();
        ASSERT_EQ(SetHostCallbacks(&testsupport::NotifyHook, nullptr), 1);
        ASSERT_EQ(Init(1, 1025), 535);
        ASSERT_EQ(Debug(0x0004), 1);
    }
    void TearDown() override {
        Cleanup();
        m2link::LinkLibrary::Instance().UseClock(nullptr);
        SetHostCallbacks(nullptr, nullptr);
        testsupport::gHost = nullptr;
        portMap_.reset();
        LinkTest::TearDown();
    }
    size_t LogCount(const std::string& text) const {
        const std::string log = LogText();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    std::string map_;
    std::optional<testsupport::EnvVar> portMap_;
    testsupport::CallbackHost host_;
};

TEST_F(SetComPortOverPty, TheMappedPtyOpensAndTheLineChangesReachTheMonitorInOrder) {
    quelvin::PortMap(map_).Set({7, Dir().file("unplugged"), {}});
    EXPECT_EQ(SetComPort(7), 0);
    EXPECT_NE(LogText().find("Serial port 7 not opened: Cannot open " + Dir().file("unplugged")),
              std::string::npos);
    simcore::PtyLink link(std::make_unique<m2sim::M2Device>());
    link.Start(7, map_);  // replaces the entry: the map is read again at the next open
    ASSERT_EQ(SetComPort(7), 1);
    EXPECT_EQ(GetComPort(), 7);
    EXPECT_NE(LogText().find(" INF SetComPort(7) = 1\r\n"), std::string::npos);

    int16_t count = -1;
    ASSERT_EQ(WakeUp(&count), 1);
    EXPECT_EQ(count, 0);

    const auto events = link.LineEvents();
    std::vector<std::pair<simcore::ControlLine, bool>> seen;
    for (const auto& e : events) seen.emplace_back(e.Line, e.On);
    std::vector<std::pair<simcore::ControlLine, bool>> expected = {{simcore::ControlLine::DTR, false},
                                                                   {simcore::ControlLine::RTS, true}};
    for (int i = 0; i < 5; ++i) {
        expected.emplace_back(simcore::ControlLine::Break, true);
        expected.emplace_back(simcore::ControlLine::Break, false);
    }
    EXPECT_EQ(seen, expected);
    for (size_t i = 1; i < events.size(); ++i) EXPECT_GE(events[i].Time, events[i - 1].Time);
    EXPECT_EQ(link.BreakPulseWidths().size(), 5u);
    // A pseudo-terminal has no modem lines: one information line for the whole open, no failure.
    EXPECT_EQ(LogCount("modem lines not available"), 1u);
    link.WithDevice<m2sim::M2Device>([](m2sim::M2Device& d) {
        EXPECT_FALSE(d.State().Dtr);
        EXPECT_TRUE(d.State().Rts);
        EXPECT_FALSE(d.State().Asleep);
    });

    EXPECT_EQ(SetComPort(0), 1);
    link.Stop();
    EXPECT_FALSE(quelvin::PortMap(map_).Find(7).has_value()) << "the harness removed its entry";
}

TEST_F(SetComPortOverPty, AHungUpLineEndsAWaitingCommandAtOnce) {
    simcore::PtyLink link(std::make_unique<m2sim::M2Device>());
    link.Start(3, map_);  // the monitor sleeps: nothing will answer
    // Virtual time only moves in the engine's sleeps, never while it waits on the port: only the hang-up
    // can end this wait.
    simcore::VirtualClock clock;
    Cleanup();
    m2link::LinkLibrary::Instance().UseClock(&clock);
    ASSERT_EQ(Init(1, 1025), 535);
    ASSERT_EQ(SetComPort(3), 1);
    std::thread hangup([&] {
        std::this_thread::sleep_for(100ms);
        link.CloseMaster();
    });
    uint32_t reply = 7;
    EXPECT_EQ(ToshibaCommand(0x21, 0, 0, 5, &reply), 0);
    hangup.join();
    EXPECT_LT(clock.Now(), 5s);
}

}  // namespace
