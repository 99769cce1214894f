// End to end: a second-generation download through the built libm2dllprj.so from monitor-sim on a
// pseudo-terminal, saved into a new study file, reopened, and a second download appended as test 2.

#include "tests/monitor/e2e/M2SimFixture.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/RecordHex.h"
#include "monitor/merlo2/M2DownloadRun.h"
#include "monitor/merlo2/Merlo2Object.h"
#include "monitor/savers/SaveMerlo2Download.h"
#include "tools/m2sim/SimRecords.h"

namespace {

using SaveMerlo2EndToEnd = monitore2e::M2SimFixture;

TEST_F(SaveMerlo2EndToEnd, ADownloadSavedAndReopenedHasTheSimulatorsReadings) {
    constexpr int kReadings = 40;
    StartSim(5, {"--readings", std::to_string(kReadings), "--seed", "11"});
    monitortest::TransferBench bench(Settings);
    quelvin::TMerlo2Object facade(Settings);
    const std::string path = Dir.file("study.qvp");

    quelvin::Merlo2SaveInputs inputs;
    inputs.PromptForStudyDate = Settings.GetPromptForStudyDate();
    inputs.Device = Settings.GetDevice();
    inputs.Now = [] { return quelvin::Now(); };
    const std::vector<m2sim::SimReading> want = m2sim::GenerateReadings(kReadings, 11);

    for (int test = 1; test <= 2; ++test) {
        SCOPED_TRACE(test);
        quelvin::M2DownloadRun run(bench.Services(), facade);
        run.Show();
        ASSERT_EQ(run.RunDownload(), 1);
        // With a study start the readings keep the monitor's times; without one they are moved to yesterday.
        const bool stamped = quelvin::merlo2save::TimestampValue(run.Record().Timestamps[0]) != 0;
        quelvin::TQuelvinProFile study;
        quelvin::SaveMerlo2Download(study, path, run.Record(), run.GetReadings(), inputs);

        quelvin::TQuelvinProFile reopened;
        ASSERT_NO_THROW(reopened.Open(path));
        EXPECT_NE(reopened.ReadStoredCRC(), 0u);
        EXPECT_EQ(reopened.ReadStoredCRC(), reopened.CalcFileCRC());
        EXPECT_EQ(reopened.GetTestCount(), test);
        reopened.SetTestNumber(test);
        EXPECT_EQ(reopened.GetMonitorKind(), quelvin::TMonitorKind::Merlo2);
        ASSERT_EQ(reopened.GetReadingCount(), kReadings);
        for (int n = 1; n <= kReadings; ++n) {
            const quelvin::TBPRec got = reopened.ReadReading(n);
            const m2sim::SimReading& w = want[static_cast<std::size_t>(n - 1)];
            EXPECT_EQ(got.Sys, w.Systolic) << n;  // its low byte stored, widened again above the diastolic
            EXPECT_EQ(got.Dia, w.Diastolic) << n;
            // The MAP shown is computed from the pressures; the stored byte is the monitor's.
            quelvin::StoredBPRec stored{};
            quelvin::HexToRecord(reopened.GetIniFile()->ReadTaggedString("TEST " + std::to_string(test),
                                                                         std::to_string(n), ""),
                                 stored);
            EXPECT_EQ(stored[5], w.MAP) << n;
            EXPECT_EQ(got.HR, w.HeartRate) << n;
            EXPECT_EQ(got.Code, w.Code) << n;
            EXPECT_EQ(got.Flags, (w.Flags & 0x80) != 0 ? 4 : 0) << n;
            if (stamped) {
                EXPECT_EQ(got.Hour * 60 + got.Minute, w.MinuteOfDay) << n;
            }
        }
    }
    EXPECT_EQ(Sim->Stop(), 0);
}

}  // namespace
