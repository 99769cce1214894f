// End to end for the older-model saver: a download from `monitor-sim --model older` over a pseudo-terminal,
// saved into a new study file and read back with a study object of its own.

#include "tests/monitor/e2e/SimPlace.h"

#include "core/stats/BPFormulas.h"
#include "core/studyfile/QuelvinProFile.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/savers/SaveKestrelboxDownload.h"
#include "tools/kbsim/KestrelboxDevice.h"

#include <gtest/gtest.h>

namespace {

constexpr int kPort = 6;
// kReadings is handed both to the simulator and to GeneratedReadings, so both downloads are
// compared against the same list.
constexpr int kReadings = 40;

TEST(SaveKestrelboxEndToEnd, DownloadSaveReopenAndAppend) {
    monitore2e::SimPlace place;
    simcore::MonitorSimProcess& sim =
        place.StartSim(kPort, {"--model", "older", "--readings", std::to_string(kReadings)});

    quelvin::TKestrelbox link;
    const std::string study = place.Dir.file("new.qvp");
    quelvin::TQuelvinProFile file;
    // The same file object and path take both downloads: the first creates the study and the
    // second is appended to it as test 2.
    for (int download = 1; download <= 2; ++download) {
        std::string error;
        ASSERT_TRUE(link.SetPort(kPort, &error)) << error;
        ASSERT_EQ(link.Download(), quelvin::TKestrelbox::kComplete) << "download " << download;
        // Port 0 is set after each download, so the next download has to open port 6 again through
        // SetPort.
        link.SetPort(0);
        quelvin::SaveKestrelboxDownload(file, study, link);
    }
    EXPECT_EQ(sim.Stop(), 0);

    const std::vector<kbsim::KbReading> expected = kbsim::GeneratedReadings(kReadings);
    quelvin::TQuelvinProFile reopened;
    ASSERT_NO_THROW(reopened.Open(study)) << "the CRC verifies";
    // The CRC stored in the file must equal the one computed over the file as it was reopened
    // after the two saves.
    EXPECT_EQ(reopened.ReadStoredCRC(), reopened.CalcFileCRC());
    EXPECT_EQ(reopened.GetTestCount(), 2) << "the second download is test 2";
    for (int test = 1; test <= 2; ++test) {
        reopened.SetTestNumber(test);
        // Both tests must be marked as Kestrelbox downloads with 40 readings each.
        EXPECT_EQ(reopened.GetMonitorKind(), quelvin::TMonitorKind::Kestrelbox);
        ASSERT_EQ(reopened.GetReadingCount(), kReadings);
        for (int p = 1; p <= kReadings; ++p) {
            // Readings in the file are numbered from 1, so reading p is compared with expected[p -
            // 1].
            const kbsim::KbReading& r = expected[static_cast<size_t>(p - 1)];
            const quelvin::TBPRec got = reopened.ReadReading(p);
            // The simulator's reading is indexed as 0 systolic, 1 diastolic, 2 heart rate, 5 hour,
            // 6 minute, 7 day, 8 month and 10 code; entries 3, 4 and 9 are not compared.
            EXPECT_EQ(got.Sys, r[0]) << p;
            EXPECT_EQ(got.Dia, r[1]) << p;
            EXPECT_EQ(got.HR, r[2]) << p;
            EXPECT_EQ(got.Hour, r[5]) << p;
            EXPECT_EQ(got.Minute, r[6]) << p;
            EXPECT_EQ(got.Day, r[7]) << p;
            EXPECT_EQ(got.Month, r[8]) << p;
            EXPECT_EQ(got.Code, r[10]) << p;
        }
    }
}

}  // namespace
