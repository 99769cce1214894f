// End to end: the real libm2dllprj.so opens a port number through the port map, and monitor-sim, another
// process, answers on the pseudo-terminal behind it through the real termios code. The same monitor run
// in-process in virtual time gives the expected results.

#include "m2dllprj.h"
#include "monitor_link/TMerlo2.h"
#include "tools/m2sim/SimSetup.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using m2sim::SimSetupData;
using simcore::MonitorSimProcess;

// What a download gives: the record and the readings.
struct DownloadResult {
    bool Woke = false;
    // Starts at -1, so a WakeUp that never writes the count shows up in the comparison.
    int16_t Count = -1;
    bool Downloaded = false;
    TM2UploadRecord Record{};
    std::string Serial;
    std::vector<TM2DllBPRec> Readings;
};

// The same monitor in-process, in virtual time, through the engine's own objects.
DownloadResult DownloadInProcess(const SimSetupData& setup) {
    simcore::VirtualClock clock;
    m2sim::M2Device device;
    // ApplySetup gives the in-process device the readings, seed and serial that the command-line
    // options give monitor-sim, so both sides hold the same data.
    m2sim::ApplySetup(setup, device);
    m2link::TMerlo2 link(clock);
    link.AttachSerialPort(std::make_unique<simcore::FakeTransport>(clock, &device));
    DownloadResult d;
    // The steps run in the same order as in DownloadThroughLibrary, so the two results compare
    // field by field.
    d.Woke = link.WakeUp(d.Count);
    d.Downloaded = link.Download(d.Record);
    link.ReadSerialNumber(d.Serial);
    // Readings are taken only up to the count in the downloaded record; a record left at 0 yields
    // none.
    for (size_t i = 0; i < d.Record.ReadingCount; ++i) d.Readings.push_back(link.StoredReading(i));
    return d;
}

// Through the real library's exports, on the port that monitor-sim serves.
DownloadResult DownloadThroughLibrary(int port) {
    DownloadResult d;
    // The library resolves the port number to monitor-sim's pseudo-terminal through the map file
    // that QUELVIN_PORT_MAP names.
    EXPECT_EQ(SetComPort(static_cast<uint16_t>(port)), 1);
    d.Woke = WakeUp(&d.Count) == 1;
    d.Downloaded = Download(&d.Record) == 1;
    // Twelve serial characters and a terminator; zero-filled, so the string ends even if nothing
    // is written.
    char serial[13] = {};
    GetSerialNumber(serial);
    d.Serial = serial;
    for (uint16_t i = 0; i < d.Record.ReadingCount; ++i) {
        TM2DllBPRec r{};
        EXPECT_EQ(GetBP(i, &r), 1);
        d.Readings.push_back(r);
    }
    // Port 0 closes the open port before the test stops monitor-sim.
    EXPECT_EQ(SetComPort(0), 1);
    return d;
}

bool SameReading(const TM2DllBPRec& a, const TM2DllBPRec& b) {
    // Compares the whole struct byte by byte, so a difference in any field fails.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class MonitorSim : public ::testing::Test {
protected:
    void SetUp() override {
        // The current folder is set first so the library log lands in the temp directory, then the
        // map variable, and Init comes last once both are in place.
        folder_.emplace(dir_.path());
        map_ = dir_.file("portmap.txt");
        portMap_.emplace("QUELVIN_PORT_MAP", map_);
        // Init returns the same number that GetVersion returns.
        ASSERT_EQ(Init(0, 0), 535);
    }
    void TearDown() override {
        // Cleanup runs while the map variable and folder are still set; the rest is undone in
        // reverse order of SetUp.
        Cleanup();
        portMap_.reset();
        folder_.reset();
    }
    std::unique_ptr<MonitorSimProcess> Start(int port, std::vector<std::string> args) {
        // Port and map are appended after the test's own options, so monitor-sim registers its
        // pseudo-terminal in this test's map file.
        args.insert(args.end(), {"--port", std::to_string(port), "--map", map_});
        return std::make_unique<MonitorSimProcess>(MONITOR_SIM, args);
    }

    testsupport::TempDir dir_;
    std::optional<testsupport::CurrentFolder> folder_;
    std::optional<testsupport::EnvVar> portMap_;
    std::string map_;
};

TEST_F(MonitorSim, ADownloadOverThePtyEqualsTheInProcessOne) {
    SimSetupData setup;
    setup.ReadingCount = 300;
    setup.Seed = 7;
    setup.SerialNumber = "E2E000000300";
    // The expected result comes first, in virtual time, from the same setup that the options below
    // give monitor-sim.
    const DownloadResult expected = DownloadInProcess(setup);
    ASSERT_TRUE(expected.Downloaded);

    auto sim = Start(5, {"--readings", "300", "--seed", "7", "--serial", "E2E000000300"});
    const DownloadResult got = DownloadThroughLibrary(sim->Port());
    EXPECT_TRUE(got.Woke);
    EXPECT_EQ(got.Count, 300);
    ASSERT_TRUE(got.Downloaded);
    EXPECT_EQ(got.Serial, "E2E000000300");
    EXPECT_EQ(got.Serial, expected.Serial);
    // The record, but for the monitor's clock, which runs in real time here.
    const size_t clockAt = offsetof(TM2UploadRecord, Clock);
    // Only the bytes before the Clock field are compared.
    EXPECT_EQ(std::memcmp(&got.Record, &expected.Record, clockAt), 0);
    // Unary plus makes gtest print the number rather than a character.
    EXPECT_EQ(+got.Record.ReadingCount, 300);
    ASSERT_EQ(got.Readings.size(), expected.Readings.size());
    for (size_t i = 0; i < got.Readings.size(); ++i)
        EXPECT_TRUE(SameReading(got.Readings[i], expected.Readings[i])) << i;

    // Stop returns monitor-sim's exit status; its stats are read after it ends.
    EXPECT_EQ(sim->Stop(), 0);
    EXPECT_GT(sim->Stats().HostFrames, 0u);
    EXPECT_EQ(sim->Stats().Pulses.size(), 5u) << "one wake attempt";
}

TEST_F(MonitorSim, AnUploadIsWhatTheNextDownloadReturns) {
    auto sim = Start(6, {"--readings", "12", "--awake"});
    TM2UploadRecord study{};
    const std::string host = "DOE JANE                        ID-4711     ";
    std::memcpy(study.HostData, host.data(), host.size());
    study.StartKeyEnabled = 0;
    study.DisplayEnabled = 1;
    study.SchedulerEnabled = 0;
    study.ConfigByte = 0x21;
    study.MaxPressure = 220;
    // Each row gives Hour, Minute, Interval and Kind. Every entry gets Index 9, and the row at
    // hour 7 ends up first after Upload, as the check of Schedule[0].Hour shows.
    const uint8_t slots[8][4] = {{22, 0, 0x84, 1}, {24, 0, 0, 0}, {7, 0, 0x82, 0}, {12, 30, 0x83, 0},
                                 {24, 0, 0, 0},    {24, 0, 0, 0}, {24, 0, 0, 0},   {24, 0, 0, 0}};
    for (size_t i = 0; i < 8; ++i)
        study.Schedule[i] = TM2ScheduleEntry{9, slots[i][0], slots[i][1], slots[i][2], slots[i][3], 0};
    // The day of this clock, 15, comes back as the study-start timestamp checked below.
    study.Clock = TM2DateTime{0, 9, 30, 0, 6, 15, 2024, 0};

    ASSERT_EQ(SetComPort(6), 1);
    int16_t count = -1;
    ASSERT_EQ(WakeUp(&count), 1);
    EXPECT_EQ(count, 12);
    ASSERT_EQ(Upload(&study), 1);
    // Without a schedule running the monitor went to sleep: wake it again.
    ASSERT_EQ(WakeUp(&count), 1);
    // Programming the monitor erased the 12 readings.
    EXPECT_EQ(count, 0) << "erased when programmed";
    TM2UploadRecord back{};
    ASSERT_EQ(Download(&back), 1);

    EXPECT_EQ(std::memcmp(back.HostData, study.HostData, sizeof study.HostData), 0);
    EXPECT_EQ(+back.StartKeyEnabled, 0);
    EXPECT_EQ(+back.DisplayEnabled, 1);
    EXPECT_EQ(+back.SchedulerEnabled, 0);
    EXPECT_EQ(+back.ConfigByte, 0x21);
    EXPECT_EQ(+back.MaxPressure, 220);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Upload sorted the caller's schedule; the monitor holds it in that order.
        const TM2ScheduleEntry& got = back.Schedule[i];
        const TM2ScheduleEntry& want = study.Schedule[i];
        EXPECT_EQ(std::vector<int>({got.Index, got.Hour, got.Minute, got.Interval, got.Kind}),
                  std::vector<int>({want.Index, want.Hour, want.Minute, want.Interval, want.Kind}));
    }
    EXPECT_EQ(+back.Schedule[0].Hour, 7);
    EXPECT_EQ(+back.Timestamps[0].Day, 15) << "the study start";
    EXPECT_EQ(+back.ReadingCount, 0);
    EXPECT_EQ(SetComPort(0), 1);
}

TEST_F(MonitorSim, AFaultScriptBreaksTheDownload) {
    // The script marks reading record 17 with a bad checksum; write returns the file's path.
    const std::string faults = dir_.write("faults.txt", "# one bad reading record\nrecord 17 : badsum\n");
    auto sim = Start(8, {"--readings", "30", "--awake", "--faults", faults});
    ASSERT_EQ(SetComPort(8), 1);
    TM2UploadRecord r{};
    // The download fails with 0 and leaves ReadingCount at 0.
    EXPECT_EQ(Download(&r), 0);
    EXPECT_EQ(+r.ReadingCount, 0);
    TM2DllBPRec first{};
    // Valid is preset to 9, so the check below shows that GetBP overwrote it with 0 while still
    // returning 1.
    first.Valid = 9;
    EXPECT_EQ(GetBP(0, &first), 1);
    EXPECT_EQ(+first.Valid, 0) << "no reading of the failed download is served";
    int16_t count = -1;
    // GetBPCount asks the monitor, not the failed download, so it still sees 30.
    EXPECT_EQ(GetBPCount(&count), 1);
    EXPECT_EQ(count, 30) << "the monitor itself still holds them";
    EXPECT_EQ(SetComPort(0), 1);
}

TEST_F(MonitorSim, ItServesUntilSigtermAndThenLeavesTheMap) {
    auto sim = Start(9, {"--readings", "0", "--pacing", "off"});
    EXPECT_EQ(sim->Port(), 9);
    // rfind from position 0 succeeds only at position 0, so this checks that the path starts with
    // /dev/pts/.
    EXPECT_EQ(sim->PtyPath().rfind("/dev/pts/", 0), 0u) << sim->PtyPath();
    // While serving, monitor-sim's map entry reads "<port>=<pty path> observer=".
    const std::string line = "9=" + sim->PtyPath() + " observer=";
    EXPECT_NE(testsupport::readBytes(map_).find(line), std::string::npos) << testsupport::readBytes(map_);
    EXPECT_EQ(sim->Stop(), 0);
    // After Stop the entry for port 9 is gone from the map.
    EXPECT_EQ(testsupport::readBytes(map_).find("9="), std::string::npos) << testsupport::readBytes(map_);
    EXPECT_TRUE(sim->Stats().Valid) << sim->Output();

    // Bad options: a usage text and status 2, nothing served.
    EXPECT_THROW(MonitorSimProcess(MONITOR_SIM, {"--port", "300"}), std::runtime_error);
}

}  // namespace
