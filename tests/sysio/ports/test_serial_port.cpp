// The termios serial port over a real pseudo-terminal, with a simulated monitor's pseudo-terminal behind it
// (PtyLink) in raw mode: every byte both ways, the rates, the exclusive hold and a hang-up.
#include "sysio/ports/SerialPort.h"

#include "tools/m2sim/M2Device.h"
#include "tools/simcore/PtyLink.h"

#include "support/PortReceive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <termios.h>

namespace {

using namespace std::chrono_literals;
using quelvin::SerialPort;
using Bytes = std::vector<uint8_t>;
using testsupport::ReceiveBytes;

// The bytes come at once on an idle machine; the deadline only ends a wait for bytes that never come, so it
// leaves room for a loaded one.
constexpr auto kBytesDeadline = 30s;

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

// A simulated monitor behind a pseudo-terminal, raw (every byte passed as it is) unless asked otherwise, and
// the port opened on it at `baud`; `port` is null when it did not open, with the reason in `error`.
struct PtyPort {
    explicit PtyPort(uint32_t baud = 9600, bool raw = true) {
        link.SetRaw(raw);
        link.Start();
        port = SerialPort::Open(link.Entry(), baud, error);
    }

    simcore::PtyLink link{std::make_unique<m2sim::M2Device>()};
    std::string error;
    std::unique_ptr<SerialPort> port;
};

TEST(SerialPortOverPty, EveryByteValuePassesUnchangedBothWays) {
    PtyPort pty;
    ASSERT_NE(pty.port, nullptr) << pty.error;
    SerialPort& port = *pty.port;

    // Every value, twice: CR and LF are not mapped, XON and XOFF not obeyed, nothing echoed.
    Bytes all(512);
    std::iota(all.begin(), all.begin() + 256, 0);
    std::iota(all.begin() + 256, all.end(), 0);
    ASSERT_TRUE(port.Write(all));
    EXPECT_EQ(TakeFromHost(pty.link, all.size()), all);

    pty.link.SendRaw(all);
    EXPECT_EQ(ReceiveBytes(port, all.size()), all);
    port.WaitReadable(50ms);
    EXPECT_TRUE(port.ReadAvailable().empty()) << "no echo of what the port sent";
    EXPECT_FALSE(port.IsGone());
}

// The older monitor model talks at 4800 baud: the port opens at that rate as it does at 9600.
TEST(SerialPortOverPty, OpensAt4800And9600) {
    for (const auto& [baud, speed] : {std::pair<uint32_t, speed_t>{4800, B4800}, {9600, B9600}}) {
        const PtyPort pty(baud, false);
        ASSERT_NE(pty.port, nullptr) << baud << ": " << pty.error;
        termios t{};
        ASSERT_EQ(::tcgetattr(pty.port->Fd(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), speed) << baud;
        EXPECT_EQ(::cfgetispeed(&t), speed) << baud;
    }
}

TEST(SerialPortOverPty, ASecondOpenFailsWhileTheFirstHoldsThePort) {
    PtyPort pty;
    std::unique_ptr<SerialPort>& first = pty.port;
    ASSERT_NE(first, nullptr) << pty.error;
    const simcore::PtyLink& link = pty.link;
    std::string error;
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

// A read that emptied the port answers the call straight after it empty without asking the kernel; a caller
// that comes back later by another way than the port's own wait must still find what came meanwhile.
TEST(SerialPortOverPty, BytesThatCameAfterAReadThatEmptiedThePortAreTakenByTheNextRead) {
    struct Case {
        const char* name;
        std::chrono::milliseconds pause;  // after the caller's own poll found the bytes
        bool writeBetween;                // a command written before the read
    };
    const Case cases[] = {
        {"its own poll of the descriptor, a while later", 5ms, false},
        {"a command written between", 0ms, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPort pty;
        ASSERT_NE(pty.port, nullptr) << pty.error;
        simcore::PtyLink& link = pty.link;
        const std::unique_ptr<SerialPort>& port = pty.port;
        link.SendRaw(Bytes{1, 2});
        ASSERT_EQ(ReceiveBytes(*port, 2), (Bytes{1, 2}));
        link.SendRaw(Bytes{3, 4});
        pollfd p{port->Fd(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kBytesDeadline).count())), 1);
        std::this_thread::sleep_for(c.pause);
        if (c.writeBetween) {
            ASSERT_TRUE(port->Write(Bytes{0x55}));
        }
        Bytes taken = port->ReadAvailable();
        ASSERT_FALSE(taken.empty()) << "the bytes waiting were answered away";
        // The pseudo-terminal may hand the two bytes over one at a time.
        const Bytes rest = ReceiveBytes(*port, 2 - taken.size());
        taken.insert(taken.end(), rest.begin(), rest.end());
        EXPECT_EQ(taken, (Bytes{3, 4}));
    }
}

TEST(SerialPortOverPty, AClosedMasterMakesThePortGone) {
    PtyPort pty;
    ASSERT_NE(pty.port, nullptr) << pty.error;
    simcore::PtyLink& link = pty.link;
    const std::unique_ptr<SerialPort>& port = pty.port;
    link.SendRaw(Bytes{1, 2, 3});
    EXPECT_EQ(ReceiveBytes(*port, 3), (Bytes{1, 2, 3}));
    link.CloseMaster();
    for (int i = 0; i < 100 && !port->IsGone(); ++i) {
        port->WaitReadable(10ms);
        port->ReadAvailable();
    }
    EXPECT_TRUE(port->IsGone());
    EXPECT_FALSE(port->Write(Bytes{1}));
}

}  // namespace
