// End to end for the older model: `TKestrelbox` through the real termios code at 4800 baud against
// `monitor-sim --model older`, another process serving the simulated monitor on a pseudo-terminal entered in
// a port map of the test's own. 255 readings arrive, and the header and readings equal what the same monitor
// gives in-process.

#include "tests/monitor/e2e/SimPlace.h"

#include "monitor/kestrelbox/Kestrelbox.h"
#include "tools/kbsim/KestrelboxSetup.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 6;
constexpr int kReadings = 255;

struct Download {
    int Result = -1;
    quelvin::TKbHeader Header{};
    std::vector<quelvin::TKbReading> Readings;
};

Download Take(quelvin::TKestrelbox& link, int port) {
    Download d;
    std::string error;
    if (!link.SetPort(port, &error)) {
        ADD_FAILURE() << "port " << port << " did not open: " << error;
        return d;
    }
    d.Result = link.Download();
    link.SetPort(0);
    d.Header = link.GetHeader();
    for (int i = 1; i <= link.GetReadingCount(); ++i) d.Readings.push_back(link.GetReading(i));
    return d;
}

TEST(KestrelboxEndToEnd, TheDownloadOverThePtyEqualsTheInProcessOne) {
    monitore2e::SimPlace place;
    simcore::MonitorSimProcess& sim =
        place.StartSim(kPort, {"--model", "older", "--readings", std::to_string(kReadings)});
    quelvin::TKestrelbox overPty;
    const Download real = Take(overPty, kPort);
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_EQ(real.Result, quelvin::TKestrelbox::kComplete);
    // Handshake 8, 24 data blocks and the header at 135 bytes each, the end 2.
    EXPECT_EQ(sim.Stats().HostBytes + sim.Stats().MonitorBytes, 3385u);

    // The same monitor in-process, in virtual time.
    simcore::VirtualClock clock;
    kbsim::KestrelboxDevice device;
    kbsim::KbSetupData setup;
    setup.Readings = kReadings;
    kbsim::ApplyKbSetup(setup, device);
    quelvin::TKestrelbox inProcess;
    inProcess.Link().SetClock(&clock);
    inProcess.Link().SetOpener([&](int, uint32_t, std::string&) -> std::unique_ptr<quelvin::Transport> {
        return std::make_unique<simcore::FakeTransport>(clock, &device);
    });
    const Download virt = Take(inProcess, 1);
    EXPECT_EQ(virt.Result, quelvin::TKestrelbox::kComplete);

    EXPECT_EQ(real.Header[57], kReadings);
    ASSERT_EQ(real.Readings.size(), static_cast<size_t>(kReadings));
    EXPECT_EQ(real.Header, virt.Header);
    EXPECT_EQ(real.Readings, virt.Readings);
    EXPECT_EQ(overPty.GetPatientID(), "KB-SIM-0001");
    // The simulator's readings go from December into January.
    EXPECT_EQ(real.Readings.front()[8], 12);
    EXPECT_EQ(real.Readings.back()[8], 1);
}

}  // namespace
