// End to end for the first-generation saver: a download from `monitor-sim --model first` over a
// pseudo-terminal, saved into a new study file and read back with a study object of its own.

#include "tests/monitor/e2e/SimPlace.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/studyfile/QuelvinProFile.h"
#include "monitor/merlo1/M1DownloadRun.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "monitor/savers/SaveMerlo1Download.h"
#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kPort = 5;

// The readings and events the scenario's memory holds, decoded by a link object of its own.
std::vector<quelvin::TBPRec> ScenarioReadings() {
    m1sim::M1Device device;
    m1sim::LoadScenario(device, m1sim::M1Scenario::SecondStream);
    quelvin::TMerlo1Object image;
    for (int b = 0; b < quelvin::kM1BlockCount; ++b)
        image.Image().Block(b).Data = device.Memory()[static_cast<size_t>(b)];
    std::vector<quelvin::TBPRec> readings;
    quelvin::TM1DecodedRecord r{};
    quelvin::TBPRec rec;
    for (image.FirstReading(r); r.Kind != 0; image.NextReading(r))
        if (quelvin::TQuelvinProFile::Merlo1RecordToBPRec(r, rec)) readings.push_back(rec);
    return readings;
}

TEST(SaveM1EndToEnd, DownloadSaveReopenAndAppend) {
    monitore2e::SimPlace place;
    monitortest::TransferBench bench{place.Settings};

    simcore::MonitorSimProcess& sim = place.StartSim(kPort, {"--model", "first", "--scenario", "second"});
    quelvin::TMerlo1Object link;
    const std::string study = place.Dir.file("new.qvp");
    quelvin::TQuelvinProFile file;
    for (int download = 1; download <= 2; ++download) {
        quelvin::M1DownloadRun run(bench.Services(), link);
        ASSERT_EQ(run.RunDownload(), 1) << "download " << download;
        quelvin::SaveMerlo1Download(file, study, link);
    }
    EXPECT_EQ(sim.Stop(), 0);

    const std::vector<quelvin::TBPRec> expected = ScenarioReadings();
    ASSERT_FALSE(expected.empty());
    quelvin::TQuelvinProFile reopened;
    ASSERT_NO_THROW(reopened.Open(study)) << "the CRC verifies";
    EXPECT_EQ(reopened.ReadStoredCRC(), reopened.CalcFileCRC());
    EXPECT_EQ(reopened.GetTestCount(), 2) << "the second download is test 2";
    for (int test = 1; test <= 2; ++test) {
        reopened.SetTestNumber(test);
        EXPECT_EQ(reopened.GetMonitorKind(), quelvin::TMonitorKind::Merlo1);
        ASSERT_EQ(reopened.GetReadingCount(), static_cast<int32_t>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            quelvin::TBPRec want = expected[i];
            want.Checksum = 0;
            quelvin::TBPRec got = reopened.ReadReading(static_cast<int32_t>(i + 1));
            got.Checksum = 0;
            want.MAP = got.MAP = 0;  // a read derives the MAP again
            // A read restores a systolic of 256 or more from its low byte; a stored 0 is no systolic.
            if (want.Sys != 0 && want.Sys < want.Dia) want.Sys = static_cast<uint16_t>(want.Sys + 256);
            EXPECT_EQ(got, want) << "test " << test << " reading " << i + 1;
        }
    }
}

}  // namespace
