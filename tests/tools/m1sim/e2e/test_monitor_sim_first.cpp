// End to end: monitor-sim --model first, another process, behind a pseudo-terminal, reached through the port
// map and the real termios port, with DTR and RTS reported through the observer. It answers as the same
// monitor does in-process.

#include "sysio/ports/PortMap.h"
#include "sysio/ports/SerialPort.h"
#include "tools/m1sim/M1Scenarios.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "support/PortReceive.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <string>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using testsupport::ReceiveBytes;

Bytes WakeString() {
    Bytes b(29, 'U');
    b[26] = 'A';
    b[27] = '?';
    b[28] = '?';
    return b;
}

class MonitorSimFirst : public ::testing::Test {
protected:
    std::unique_ptr<simcore::MonitorSimProcess> Start(int port, std::vector<std::string> args) {
        args.insert(args.begin(), {"--model", "first"});
        args.insert(args.end(), {"--port", std::to_string(port), "--map", map_});
        return std::make_unique<simcore::MonitorSimProcess>(MONITOR_SIM, args);
    }
    std::unique_ptr<quelvin::SerialPort> Open(int port) {
        std::string error;
        auto serial = quelvin::SerialPort::Open(quelvin::PortMap(map_).Lookup(port), 9600, error);
        EXPECT_TRUE(serial) << error;
        return serial;
    }
    static Bytes Exchange(quelvin::SerialPort& port, const Bytes& command, size_t n) {
        EXPECT_TRUE(port.Write(command));
        return ReceiveBytes(port, n);
    }

    testsupport::TempDir dir_;
    std::string map_ = dir_.file("portmap.txt");
};

TEST_F(MonitorSimFirst, WakesWithTheLinesUpAndServesTheScenarioMemory) {
    auto sim = Start(3, {"--scenario", "first"});
    auto port = Open(sim->Port());
    ASSERT_TRUE(port);

    // The lines are down until the host raises them: no answer.
    ASSERT_TRUE(port->Write(WakeString()));
    EXPECT_TRUE(ReceiveBytes(*port, 7, 300ms).empty());

    port->SetDTR(true);
    port->SetRTS(true);
    EXPECT_EQ(Exchange(*port, WakeString(), 7), (Bytes{'O', 'K', 'B', 'P', '4', '0', '0'}));

    // Block 8 as the same scenario lays it out in-process, with its sum.
    m1sim::M1Device expected;
    m1sim::LoadScenario(expected, m1sim::M1Scenario::FirstStream);
    Bytes reply(expected.Memory()[8].begin(), expected.Memory()[8].end());
    reply.push_back(
        static_cast<uint8_t>(std::accumulate(reply.begin(), reply.end(), 0x52u + 0x44u + 0x08u) & 0xFF));
    EXPECT_EQ(Exchange(*port, Bytes{'R', 'D', 0x00, 0x08}, 17), reply);

    // A write is kept: read back the same.
    Bytes write(21, 0);
    write[0] = 'W';
    write[1] = 'R';
    write[3] = 40;
    for (uint8_t i = 0; i < 16; ++i) write[4u + i] = static_cast<uint8_t>(0xF0 + i);
    write[20] = static_cast<uint8_t>(std::accumulate(write.begin(), write.begin() + 20, 0u) & 0xFF);
    EXPECT_EQ(Exchange(*port, write, 2), (Bytes{'K', 'A'}));
    const Bytes back = Exchange(*port, Bytes{'R', 'D', 0x00, 40}, 17);
    ASSERT_EQ(back.size(), 17u);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 16, write.begin() + 4));

    port.reset();
    EXPECT_EQ(sim->Stop(), 0);
    EXPECT_EQ(sim->Stats().HostFrames, 4u) << "the wake-up without lines was not heard";
}

TEST_F(MonitorSimFirst, RefusesOptionsOfTheOtherModel) {
    EXPECT_THROW(Start(4, {"--awake"}), std::runtime_error);
}

}  // namespace
