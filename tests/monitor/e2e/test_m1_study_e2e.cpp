// End to end, a first-generation study: the program-study logic programs `monitor-sim --model first` (its
// clock held) over a pseudo-terminal, the simulator's clock is moved on a day, and the download logic and
// the saver bring back every reading the timetable asked for by then, at its time on its day, over a
// month's end.

#include "tests/monitor/e2e/SimPlace.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/studyfile/QuelvinProFile.h"
#include "core/text/DateTime.h"
#include "monitor/merlo1/M1DownloadRun.h"
#include "monitor/merlo1/M1UploadRun.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "monitor/savers/SaveMerlo1Download.h"
#include "tools/simcore/StudyRun.h"
#include "tools/simcore/StudySchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, not unnamed: the file shares a unity batch with others.
namespace m1studye2e {

constexpr int kStudyPort = 7;

// The times the program's timetable holds: from the first reading on, each one the interval of the period
// it falls in after the one before (asleep from 22:00 to 07:00 every 30 minutes, else every 20), up to and
// including `until`.
std::vector<simcore::DeviceDateTime> Timetable(const simcore::DeviceDateTime& first,
                                               const simcore::DeviceDateTime& until) {
    std::vector<simcore::DeviceDateTime> times;
    for (int64_t t = simcore::SecondsOf(first); t <= simcore::SecondsOf(until);) {
        const simcore::DeviceDateTime at = simcore::DateTimeOfSeconds(t);
        times.push_back(at);
        const int minute = at.Hour * 60 + at.Minute;
        t += (minute >= 22 * 60 || minute < 7 * 60 ? 30 : 20) * 60;
    }
    return times;
}

}  // namespace m1studye2e

TEST(M1StudyEndToEnd, AProgrammedStudyIsDownloadedADayLaterWithEveryReadingOfItsTimetable) {
    monitore2e::SimPlace place;
    monitortest::TransferBench bench{place.Settings};
    // Programmed on 31 March at 20:00: the first reading at 20:10, the month's end at midnight.
    bench.Now = quelvin::EncodeDate(2025, 3, 31) + quelvin::EncodeTime(20, 0, 0, 0);

    simcore::MonitorSimProcess& sim = place.StartSim(
        m1studye2e::kStudyPort, {"--model", "first", "--scenario", "empty", "--clock", "virtual"});
    quelvin::TMerlo1Object link;
    link.SetPresentTime([&bench] { return bench.Now; });
    {
        quelvin::M1UploadRun run(bench.Services(), link);
        run.PressureItems = {"160", "180", "200", "220", "240"};
        run.DurationItems = {"24", "48"};
        run.LoadSettings();
        run.Controls.AwakeTime = 14;      // 07:00
        run.Controls.AsleepTime = 44;     // 22:00
        run.Controls.AwakeInterval = 3;   // 20 minutes
        run.Controls.AsleepInterval = 4;  // 30 minutes
        run.Controls.SpecialStart = 0;
        run.Controls.Duration = 0;  // 24 hours
        run.Controls.PatientName = "DAY STUDY";
        ASSERT_EQ(run.Okay(), 1) << (bench.Boxes.empty() ? "" : bench.Boxes.back().Text);
    }
    EXPECT_EQ(sim.Clock(), (simcore::DeviceDateTime{2025, 3, 31, 20, 0, 0})) << "set by the programming";
    const simcore::DeviceDateTime end = sim.Advance(std::chrono::hours(24));

    {
        quelvin::M1DownloadRun run(bench.Services(), link);
        ASSERT_EQ(run.RunDownload(), 1);
    }
    const std::string study = place.Dir.file("study.qvp");
    quelvin::TQuelvinProFile file;
    quelvin::SaveMerlo1Download(file, study, link);
    EXPECT_EQ(sim.Stop(), 0);

    // 20:10-21:50 (6), 22:10-06:40 (18), 07:10-19:50 (39).
    const auto want = m1studye2e::Timetable({2025, 3, 31, 20, 10, 0}, end);
    ASSERT_EQ(want.size(), 63u);
    quelvin::TQuelvinProFile reopened;
    ASSERT_NO_THROW(reopened.Open(study)) << "the CRC verifies";
    reopened.SetTestNumber(1);
    ASSERT_EQ(reopened.GetReadingCount(), 63);
    for (int n = 1; n <= 63; ++n) {
        SCOPED_TRACE(n);
        const quelvin::TBPRec got = reopened.ReadReading(n);
        const simcore::DeviceDateTime& t = want[static_cast<size_t>(n - 1)];
        EXPECT_EQ(std::vector<int>({got.Year, got.Month, got.Day, got.Hour, got.Minute}),
                  std::vector<int>({t.Year % 100, t.Month, t.Day, t.Hour, t.Minute}));
        const simcore::MeasuredValues v = simcore::StudyValues(static_cast<size_t>(n - 1));
        EXPECT_EQ(std::vector<int>({got.Sys, got.Dia, got.HR}),
                  std::vector<int>({v.Systolic, v.Diastolic, v.HeartRate}));
        EXPECT_EQ(got.Status, 0);
    }
}
