// End to end: the download logic through the built libm2dllprj.so, with monitor-sim, another process,
// answering on a pseudo-terminal behind the port number that the settings name.

#include "tests/monitor/e2e/M2SimFixture.h"
#include "tests/monitor/support/TransferBench.h"

#include "monitor/merlo2/M2DownloadRun.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "tools/m2sim/SimRecords.h"

#include "support/SimReadings.h"

#include <algorithm>

namespace {

using DownloadEndToEnd = monitore2e::M2SimFixture;

// Port 5 is the port StartSim writes into Settings as the serial port, so the run, built on the
// same Settings, reaches the simulator without being given a port.
TEST_F(DownloadEndToEnd, ThreeHundredReadingsOverThePty) {
    simcore::MonitorSimProcess& sim =
        StartSim(5, {"--readings", "300", "--seed", "7", "--serial", "E2E000000300"});
    // Logging is switched on in the settings before the bench and the facade are built from them,
    // and the program log is searched below for " M2XMT ".
    Settings.SetLogEnabled(true);
    monitortest::TransferBench bench(Settings);
    quelvin::TMerlo2Object facade(Settings);
    quelvin::M2DownloadRun run(bench.Services(), facade);
    run.Show();
    EXPECT_EQ(run.RunDownload(), 1);

    // The count and seed here must stay equal to the simulator's "--readings 300" and "--seed 7",
    // or the index-by-index comparison below fails.
    const std::vector<m2sim::SimReading> want = m2sim::GenerateReadings(300, 7);
    ASSERT_EQ(run.GetReadings().size(), 300u);
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(testsupport::SameReading(run.GetReadings()[i], want[i])) << i;
    EXPECT_EQ(run.SerialNumber(), "E2E000000300");
    // An empty Boxes means the bench recorded nothing there during the whole run.
    EXPECT_TRUE(bench.Boxes.empty());
    EXPECT_EQ(GetComPort(), 0) << "port closed";
    const auto& lines = run.Display().Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Init M2DLL: 217"), lines.end());
    EXPECT_NE(bench.ProgramLog().find(" M2XMT "), std::string::npos);

    // The simulator is stopped before its Stats are read, and its exit status must be 0.
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_EQ(sim.Stats().Pulses.size(), 5u) << "one wake attempt";
}

}  // namespace
