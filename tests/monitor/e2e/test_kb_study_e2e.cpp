// End to end, an older-model study: `monitor-sim --model older` runs a study from its start with its clock
// held (the older model is programmed outside the program), the clock is moved on a day, and the download
// logic and the saver bring back every reading the schedule asked for, at its time on its day, with its
// condition, monitor code 0 and status 0 but for the scripted few, which are excluded.

#include "tests/monitor/e2e/SimPlace.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/studyfile/QuelvinProFile.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/kestrelbox/KestrelboxDownloadRun.h"
#include "monitor/savers/SaveKestrelboxDownload.h"
#include "tools/simcore/StudySchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(KbStudyEndToEnd, AStudyIsDownloadedADayLaterWithEveryScheduledReading) {
    constexpr int kStudyPort = 8;
    monitore2e::SimPlace place;
    monitortest::TransferBench bench{place.Settings};

    const char* schedule = "07:00/20/1,22:00/30/2";  // awake (condition 1), asleep (2)
    simcore::MonitorSimProcess& sim = place.StartSim(
        kStudyPort,
        {"--model", "older", "--study", schedule, "--codes", "7=0x31,40=0x33", "--clock", "virtual"});
    const simcore::DeviceDateTime start = sim.Clock();
    const simcore::DeviceDateTime end = sim.Advance(std::chrono::hours(24));

    quelvin::TKestrelbox link;
    {
        quelvin::KestrelboxDownloadRun run(bench.Services(), link);
        ASSERT_EQ(run.RunDownload(), quelvin::KestrelboxDownloadRun::kDone);
    }
    const std::string study = place.Dir.file("study.qvp");
    quelvin::TQuelvinProFile file;
    quelvin::SaveKestrelboxDownload(file, study, link);
    EXPECT_EQ(sim.Stop(), 0);

    const auto want = simcore::StudySchedule::Parse(schedule).Between(start, end);
    ASSERT_EQ(want.size(), 63u);
    quelvin::TQuelvinProFile reopened;
    ASSERT_NO_THROW(reopened.Open(study)) << "the CRC verifies";
    reopened.SetTestNumber(1);
    ASSERT_EQ(reopened.GetReadingCount(), 63);
    int excluded = 0;
    for (int n = 1; n <= 63; ++n) {
        SCOPED_TRACE(n);
        const quelvin::TBPRec got = reopened.ReadReading(n);
        const simcore::ScheduledReading& w = want[static_cast<size_t>(n - 1)];
        EXPECT_EQ(
            std::vector<int>({got.Year, got.Month, got.Day, got.Hour, got.Minute}),
            std::vector<int>({w.When.Year % 100, w.When.Month, w.When.Day, w.When.Hour, w.When.Minute}));
        EXPECT_EQ(got.Condition, w.Kind);
        const int code = n == 7 ? 0x31 : n == 40 ? 0x33 : 0;
        EXPECT_EQ(got.Code, code);
        EXPECT_EQ(got.Status, code == 0 ? 0 : 1) << "a reading with a monitor code is excluded";
        excluded += got.Status == 1 ? 1 : 0;
    }
    EXPECT_EQ(excluded, 2);
    EXPECT_EQ(reopened.GetTestBeginDate(),
              quelvin::TQuelvinProFile::EncodeReadingTime(want.front().When.Year % 100,
                                                          want.front().When.Month, want.front().When.Day,
                                                          want.front().When.Hour, want.front().When.Minute));
}
