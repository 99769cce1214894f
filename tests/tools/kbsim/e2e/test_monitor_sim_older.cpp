// End to end: monitor-sim --model older, another process, behind a pseudo-terminal, reached through the port
// map and the real termios port at 4800 baud, with RTS reported through the observer: the start at RTS or at
// the port's first line report, a fault script from a file, the clock's control lines on its standard input,
// and the options it refuses.

#include "sysio/ports/PortMap.h"
#include "sysio/ports/SerialPort.h"
#include "tools/simcore/ClockControl.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "support/PortReceive.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using testsupport::ReceiveBytes;

// The simulator gets the map file through --map, and Open finds port 4's device by looking it up
// in that same file.
class MonitorSimOlder : public ::testing::Test {
protected:
    // The older model, port 4 and the map come first; each test's own options follow them.
    std::unique_ptr<simcore::MonitorSimProcess> Start(std::vector<std::string> args) {
        args.insert(args.begin(), {"--model", "older", "--port", "4", "--map", map_});
        return std::make_unique<simcore::MonitorSimProcess>(MONITOR_SIM, args);
    }
    std::unique_ptr<quelvin::SerialPort> Open() {
        std::string error;
        // The older model talks at 4800 baud. A failed open is reported here but still returned as
        // null, so callers must check it.
        auto serial = quelvin::SerialPort::Open(quelvin::PortMap(map_).Lookup(4), 4800, error);
        EXPECT_TRUE(serial) << error;
        return serial;
    }
    // Runs monitor-sim with these options to its end; its exit status.
    static int ExitStatus(const std::string& options) {
        // The command runs through the shell with all output thrown away. The result is the exit
        // status, or -1 if the process did not exit normally.
        const int status =
            std::system((std::string(MONITOR_SIM) + " " + options + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TempDir dir_;
    std::string map_ = dir_.file("portmap.txt");
};

// Trace: nothing arrives while RTS is low. Raising RTS brings 0x05; 'o' 0x90 brings 0x05; '3' 0xCC
// brings 0x04. An 0x06 then brings the 134-byte header block, starting 0x01; another 0x06 brings
// 0x04, and a last 0x06 closes the exchange.
TEST_F(MonitorSimOlder, StartsAtRtsAndAnswersTheHandshake) {
    auto sim = Start({"--readings", "0"});
    auto port = Open();
    ASSERT_TRUE(port);
    port->SetDTR(false);
    EXPECT_TRUE(ReceiveBytes(*port, 1, 300ms).empty()) << "nothing before RTS";
    port->SetRTS(true);
    EXPECT_EQ(ReceiveBytes(*port, 1), Bytes{0x05});
    port->Write(Bytes{'o'});
    port->Write(Bytes{0x90});
    EXPECT_EQ(ReceiveBytes(*port, 1), Bytes{0x05});
    port->Write(Bytes{'3'});
    port->Write(Bytes{0xCC});
    EXPECT_EQ(ReceiveBytes(*port, 1), Bytes{0x04});
    port->Write(Bytes{0x06});
    const Bytes header = ReceiveBytes(*port, 134);
    ASSERT_EQ(header.size(), 134u);
    EXPECT_EQ(header[0], 0x01);
    // With --readings 0, the count byte 57 places into the header data, after a 4-byte lead, is 0.
    EXPECT_EQ(header[4 + 57], 0) << "no readings";
    port->Write(Bytes{0x06});
    EXPECT_EQ(ReceiveBytes(*port, 1), Bytes{0x04});
    port->Write(Bytes{0x06});
    port.reset();
    EXPECT_EQ(sim->Stop(), 0);
    // 145 bytes in all: seven written by the host and 138 received (0x05, 0x05, 0x04, 134 for the
    // header, 0x04). The host wrote five frames: 'o' 0x90, '3' 0xCC, and three 0x06.
    EXPECT_EQ(sim->Stats().HostBytes + sim->Stats().MonitorBytes, 8u + 135u + 2u);
    EXPECT_EQ(sim->Stats().HostFrames, 5u);
}

// The script turns the monitor's reply to the second step into 0x07 where 0x05 would be. With
// --start open, the first line report, here the DTR change, starts the exchange instead of RTS.
TEST_F(MonitorSimOlder, StartsAtTheFirstLineReportWithAFaultScript) {
    const std::string faults = dir_.file("faults.txt");
    std::ofstream(faults) << "# a wrong second byte\nstep 2 : byte 07\n";
    auto sim = Start({"--start", "open", "--faults", faults});
    auto port = Open();
    ASSERT_TRUE(port);
    port->SetDTR(false);  // the first report stands for the opening a pty cannot show
    EXPECT_EQ(ReceiveBytes(*port, 1), Bytes{0x05});
    port->Write(Bytes{'o'});
    port->Write(Bytes{0x90});
    EXPECT_EQ(ReceiveBytes(*port, 1), Bytes{0x07});
    port.reset();
    EXPECT_EQ(sim->Stop(), 0);
}

// Exit status 2 is a refusal. Each command pairs a model with an option that model does not take,
// or gives a value that does not fit the option.
TEST_F(MonitorSimOlder, RefusesOptionsOfOtherModels) {
    const std::string map = " --map " + map_;
    EXPECT_EQ(ExitStatus("--model older --scenario first" + map), 2);
    EXPECT_EQ(ExitStatus("--model older --awake" + map), 2);
    EXPECT_EQ(ExitStatus("--model older --readings 256" + map), 2);
    EXPECT_EQ(ExitStatus("--model second --start open" + map), 2);
    EXPECT_EQ(ExitStatus("--model first --extra-block" + map), 2);
    EXPECT_EQ(ExitStatus("--model older --start-delay soon" + map), 2);
    EXPECT_EQ(ExitStatus("--model older --study 07:00/20 --readings 5" + map), 2);
    EXPECT_EQ(ExitStatus("--model older --study 7/20" + map), 2);
    EXPECT_EQ(ExitStatus("--model older --codes 0=1" + map), 2);
    EXPECT_EQ(ExitStatus("--model second --study 07:00/20" + map), 2);
    EXPECT_EQ(ExitStatus("--model first --clock later" + map), 2);
}

// With a virtual clock the simulator's time stands still between reads, and only Advance and
// Control move it.
TEST_F(MonitorSimOlder, AHeldClockMovesOnlyByTheControlLines) {
    auto sim = Start({"--clock", "virtual", "--study", "00:00/30/1"});
    const simcore::DeviceDateTime start = sim->Clock();
    EXPECT_EQ(sim->Clock(), start) << "held";
    const simcore::DeviceDateTime later = sim->Advance(std::chrono::hours(48));
    EXPECT_EQ(simcore::DateTimeText(later).substr(11), simcore::DateTimeText(start).substr(11))
        << "two days on, the same time of day";
    // 90 minutes is one hour and 30 minutes, so the minute moves on by 30 modulo 60; for example,
    // 45 becomes 15.
    EXPECT_EQ(sim->Control("advance 90m").Minute, (later.Minute + 30) % 60);
    EXPECT_THROW(sim->Control("advance soon"), std::runtime_error) << "an \"error\" answer";
    EXPECT_EQ(sim->Clock(), sim->Clock()) << "still answering after an error";
    EXPECT_EQ(sim->Stop(), 0);
}

}  // namespace
