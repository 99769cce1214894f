// A study the way a practice system runs it, through the whole program, the real libm2dllprj.so and
// monitor-sim on a pseudo-terminal with its clock held: a command file programs the monitor, the simulator's
// clock is moved on a day, and a second command file downloads what the schedule asked for, each reading at
// its time on its day. A monitor without a study start gives readings that keep their recorded times of day,
// on dates counted back from the download, and the result text says the dates were inferred.
#include "ProgramHarness.h"

#include "core/ini/IniFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "tools/simcore/MonitorSimProcess.h"
#include "tools/simcore/StudySchedule.h"

#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Named, not unnamed: the file shares a unity batch with the command file's other transfer tests.
namespace studyrun {

constexpr int kStudyPort = 9;

class CommandFileStudy : public ::testing::Test {
protected:
    void WriteConfig(const std::string& more = {}) {
        folder.WriteConfig(
            "[Defaults]\r\nPrevious Config=Default\r\n[Config Default]\r\nFirst time=0\r\nDevice=3\r\n"
            "Serial Port=" +
            std::to_string(kStudyPort) + "\r\n" + more);
    }
    ~CommandFileStudy() override {
        if (HasFailure() && sim) std::cerr << "monitor-sim:\n" << sim->Output();
        if (HasFailure()) std::cerr << "log:\n" << testsupport::readBytes(folder.LogPath());
    }

    std::string Map() const { return folder.File("portmap.txt"); }
    // monitor-sim with its clock held: only the test moves it on.
    void StartSim(std::vector<std::string> args) {
        args.insert(args.end(), {"--clock", "virtual", "--port", std::to_string(kStudyPort), "--map", Map()});
        sim = std::make_unique<simcore::MonitorSimProcess>(MONITOR_SIM, args);
    }
    // A study of one test of three readings under a valid CRC.
    std::string PatientFile() {
        const std::string path = folder.File("patient.qvp");
        quelvin::TQuelvinProFile maker;
        maker.Open(path);
        testsupport::SaveDownload(maker, path, 3, [](int i) { return testsupport::JuneReading(15, 9, i); });
        return path;
    }
    e2e::ProgramResult RunCommand(const std::string& action, const std::string& resultFile,
                                  const std::string& data = {}) {
        std::ofstream(folder.File("cmd.ini"), std::ios::binary)
            << "[Action]\r\n"
            << action << "Result File=" << folder.File(resultFile) << "\r\n[Data]\r\n"
            << data;
        auto program = folder.Start({"/A:" + folder.File("cmd.ini")}, {"QUELVIN_PORT_MAP=" + Map()});
        return folder.Finish(*program, std::chrono::seconds(100));
    }
    std::string ResultValue(const std::string& resultFile, const std::string& key) {
        return quelvin::TIniFile(folder.File(resultFile)).ReadString("Result", key, "<none>");
    }

    e2e::ProgramFolder folder;
    std::unique_ptr<simcore::MonitorSimProcess> sim;
};

// "mm/dd/yy hh:mm" of a stored reading and of a moment of the monitor's clock.
std::string Shown(const quelvin::TBPRec& r) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", r.Month, r.Day, r.Year, r.Hour, r.Minute);
    return text;
}
std::string Shown(const simcore::DeviceDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", t.Month, t.Day, t.Year % 100, t.Hour,
                  t.Minute);
    return text;
}

std::vector<std::string> StoredReadings(const std::string& path, int test) {
    quelvin::TQuelvinProFile check;
    check.Open(path);  // raises when the CRC does not match
    check.SetTestNumber(test);
    std::vector<std::string> shown;
    for (int n = 1; n <= check.GetReadingCount(); ++n) shown.push_back(Shown(check.ReadReading(n)));
    return shown;
}

}  // namespace studyrun

using CommandFileStudy = studyrun::CommandFileStudy;

TEST_F(CommandFileStudy, AProgrammedStudyIsDownloadedADayLaterWithEveryScheduledReading) {
    WriteConfig();
    StartSim({"--readings", "0"});
    RunCommand("Action=upload\r\n", "upload.ini",
               "Patient Name=Day Study\r\nPatient ID=DS-1\r\nAwake Time=07:00\r\nAsleep Time=22:00\r\n"
               "Awake Interval=20\r\nAsleep Interval=30\r\nAuto Start Study=1\r\nFixed Intervals=1\r\n");
    ASSERT_EQ(ResultValue("upload.ini", "Result Code"), "0") << ResultValue("upload.ini", "Result Text");
    // Programming set the monitor's clock and took its study start there; the clock stands until moved on.
    const simcore::DeviceDateTime start = sim->Clock();
    const simcore::DeviceDateTime end = sim->Advance(std::chrono::hours(24));

    const std::string patient = PatientFile();
    RunCommand("Action=download\r\nPatient File=" + patient + "\r\n", "download.ini");
    EXPECT_EQ(ResultValue("download.ini", "Result Code"), "0");
    EXPECT_EQ(ResultValue("download.ini", "Result Text"), "M2 download ok")
        << "a study start: no inferred dates";

    // Awake 07:00-22:00 every 20 minutes, asleep every 30: each of a day's 63 times once.
    std::vector<std::string> expected;
    for (const simcore::ScheduledReading& r :
         simcore::StudySchedule::Parse("07:00/20,22:00/30").Between(start, end))
        expected.push_back(studyrun::Shown(r.When));
    ASSERT_EQ(expected.size(), 63u);
    EXPECT_EQ(studyrun::StoredReadings(patient, 2), expected);

    quelvin::TQuelvinProFile check;
    check.Open(patient);
    check.SetTestNumber(2);
    EXPECT_EQ(check.GetPatientData().Name, "Day Study");
    // The record's study date is the study start's day.
    double studyDate = 0;
    std::memcpy(&studyDate, &check.GetMerlo2Config()[52], sizeof studyDate);
    EXPECT_EQ(studyDate, quelvin::EncodeDate(start.Year, start.Month, start.Day));
}

TEST_F(CommandFileStudy, WithoutAStudyStartEveryReadingKeepsItsRecordedTimeOfDay) {
    // The prompt for the study date is on: a command-file run never opens it (it would wait for nobody).
    WriteConfig("Prompt for study date=1\r\n");
    const std::vector<std::string> times = {"21:00", "22:30", "23:45", "00:15",
                                            "03:00", "06:30", "06:30", "08:00"};
    std::string lines;
    for (const std::string& t : times) lines += "128 82 97 66 " + t + "\n";
    std::ofstream(folder.File("readings.txt"), std::ios::binary) << lines;
    StartSim({"--readings", folder.File("readings.txt")});  // stored readings, no study start
    const simcore::DeviceDateTime clock = sim->Clock();

    const std::string patient = PatientFile();
    const e2e::ProgramResult run =
        RunCommand("Action=download\r\nPatient File=" + patient + "\r\n", "res.ini");
    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(ResultValue("res.ini", "Result Code"), "0");
    EXPECT_EQ(ResultValue("res.ini", "Result Text"),
              "M2 download ok (reading dates inferred: the monitor reported no study start)");
    bool logged = false;
    for (const std::string& line : e2e::Info(run.LogLines))
        logged =
            logged ||
            line.rfind("Reading dates inferred: the monitor reported no study start; 8 readings", 0) == 0;
    EXPECT_TRUE(logged);

    // The last reading on the clock's day unless later in the day than the clock, each one before it a day
    // earlier where the next one's time of day is below its own.
    const auto minute = [&times](size_t i) {
        return std::stoi(times[i].substr(0, 2)) * 60 + std::stoi(times[i].substr(3));
    };
    int64_t day = simcore::SecondsOf({clock.Year, clock.Month, clock.Day, 0, 0, 0}) / 86400;
    if (minute(times.size() - 1) > clock.Hour * 60 + clock.Minute) --day;
    std::vector<std::string> expected(times.size());
    for (size_t i = times.size(); i-- > 0;) {
        if (i + 1 < times.size() && minute(i + 1) < minute(i)) --day;
        expected[i] = studyrun::Shown(simcore::DateTimeOfSeconds(day * 86400 + minute(i) * 60));
    }
    EXPECT_EQ(studyrun::StoredReadings(patient, 2), expected);
}
