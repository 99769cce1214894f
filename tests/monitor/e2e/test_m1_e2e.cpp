// End to end for the first generation: the dialogs' logic through the real termios code against
// `monitor-sim --model first`, another process serving the simulated monitor on a pseudo-terminal entered
// in a port map of the test's own. A download gives what the same download gives in-process, and a
// programming run leaves in the simulator's memory the image it sent.

#include "tests/monitor/e2e/SimPlace.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/text/DateTime.h"
#include "monitor/merlo1/M1DownloadRun.h"
#include "monitor/merlo1/M1UploadRun.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using monitortest::TransferBench;

constexpr int kPort = 5;

// The merged readings of the link's image, as the saver takes them.
std::vector<quelvin::TM1DecodedRecord> Readings(quelvin::TMerlo1Object& link) {
    std::vector<quelvin::TM1DecodedRecord> readings;
    quelvin::TM1DecodedRecord r{};
    for (link.FirstReading(r); r.Kind != quelvin::m1kEmpty && readings.size() < 1000; link.NextReading(r))
        readings.push_back(r);
    return readings;
}

bool SameRecord(const quelvin::TM1DecodedRecord& a, const quelvin::TM1DecodedRecord& b) {
    return a.Kind == b.Kind && a.Flags == b.Flags && a.Year == b.Year && a.Month == b.Month &&
           a.Day == b.Day && a.Hour == b.Hour && a.Minute == b.Minute && a.ValueA == b.ValueA &&
           a.ValueB == b.ValueB && a.ValueC == b.ValueC && a.Stream == b.Stream;
}

class M1EndToEnd : public ::testing::Test, public monitore2e::SimPlace {
protected:
    void SetUp() override { bench.Now = quelvin::EncodeDate(2025, 3, 10) + quelvin::EncodeTime(8, 0, 0, 0); }
    simcore::MonitorSimProcess& StartSim(std::vector<std::string> args) {
        args.insert(args.begin(), {"--model", "first"});
        return SimPlace::StartSim(kPort, args);
    }

    TransferBench bench{Settings};
};

TEST_F(M1EndToEnd, ADownloadOverThePtyEqualsTheInProcessOne) {
    simcore::MonitorSimProcess& sim = StartSim({"--scenario", "second"});
    quelvin::TMerlo1Object link;
    {
        quelvin::M1DownloadRun run(bench.Services(), link);
        EXPECT_EQ(run.RunDownload(), 1);
    }
    EXPECT_TRUE(bench.Boxes.empty());
    EXPECT_EQ(link.CurrentPort(), 0);
    EXPECT_EQ(sim.Stop(), 0);

    // The same monitor in-process, in virtual time.
    simcore::VirtualClock clock;
    m1sim::M1Device device;
    m1sim::LoadScenario(device, m1sim::M1Scenario::SecondStream);
    quelvin::TMerlo1Object inProcess;
    inProcess.Link().SetClock(&clock);
    inProcess.Link().SetOpener([&](int, uint32_t, std::string&) -> std::unique_ptr<quelvin::Transport> {
        return std::make_unique<simcore::FakeTransport>(clock, &device);
    });
    {
        quelvin::M1DownloadRun run(bench.Services(), inProcess);
        EXPECT_EQ(run.RunDownload(), 1);
    }

    EXPECT_EQ(link.Image().Bytes(), inProcess.Image().Bytes());
    const auto a = Readings(link);
    const auto b = Readings(inProcess);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GT(a.size(), 0u);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(SameRecord(a[i], b[i])) << i;
    EXPECT_EQ(link.ReadingCount(), inProcess.ReadingCount());
    // The summary's bytes 0-8 come from the information block, which shows the clock in 10-15 only.
    EXPECT_EQ(link.InfoSummary(), inProcess.InfoSummary());
}

TEST_F(M1EndToEnd, AnUploadLeavesTheImageInTheSimulatorsMemory) {
    simcore::MonitorSimProcess& sim = StartSim({"--scenario", "first"});
    quelvin::TMerlo1Object link;
    quelvin::TM1Memory sent;
    {
        quelvin::M1UploadRun run(bench.Services(), link);
        run.PressureItems = {"160", "180", "200", "220", "240"};
        run.DurationItems = {"24", "48"};
        run.LoadSettings();
        run.Controls.AwakeTime = 14;   // 07:00
        run.Controls.AsleepTime = 44;  // 22:00
        run.Controls.PatientName = "DOE JANE";
        run.Controls.PatientID = "E2E-1";
        EXPECT_EQ(run.Okay(), 1);
        EXPECT_TRUE(bench.Boxes.empty());
        sent = link.Image();
    }
    EXPECT_EQ(link.CurrentPort(), 0);

    // Read back over the same line: the simulator's memory is the image sent. It holds reading times but
    // no readings yet (7, text 9).
    {
        quelvin::M1DownloadRun run(bench.Services(), link);
        EXPECT_EQ(run.RunDownload(), 7);
    }
    EXPECT_EQ(link.Image().Bytes(), sent.Bytes());
    EXPECT_EQ(link.Image().GetPatientName(), "DOE JANE");
    EXPECT_EQ(sim.Stop(), 0);
}

}  // namespace
