// The command file's second-generation download and upload through the whole program, the real
// libm2dllprj.so and monitor-sim on a pseudo-terminal entered in a port map of the test's own: the download
// is appended to the "Patient File" with the command file's values in one commit, a file another program
// holds gets nothing (and the monitor is never woken), and a failed transfer reports the dialog's text. The
// replaced "Patient File" is logged with its full path.
#include "ProgramHarness.h"

#include "core/ini/IniFile.h"
#include "core/studyfile/FileLease.h"
#include "core/studyfile/QuelvinProFile.h"
#include "tools/simcore/MonitorSimProcess.h"

#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>

using e2e::ProgramFolder;
using e2e::ProgramResult;
using testsupport::readBytes;

namespace {

constexpr int kPort = 7;

class CommandFileTransfer : public ::testing::Test {
protected:
    CommandFileTransfer() {
        folder.WriteConfig(
            "[Defaults]\r\nPrevious Config=Default\r\n[Config Default]\r\nFirst time=0\r\nDevice=3\r\n"
            "Serial Port=" +
            std::to_string(kPort) + "\r\n");
    }
    ~CommandFileTransfer() override {
        if (HasFailure() && sim) std::cerr << "monitor-sim:\n" << sim->Output();
        if (HasFailure()) std::cerr << "log:\n" << readBytes(folder.LogPath());
    }

    std::string Map() const { return folder.File("portmap.txt"); }
    void StartSim(std::vector<std::string> args) {
        args.insert(args.end(), {"--port", std::to_string(kPort), "--map", Map(), "--transcript",
                                 folder.File("transcript.txt")});
        sim = std::make_unique<simcore::MonitorSimProcess>(MONITOR_SIM, args);
    }
    // A study of one test of three readings, with a patient record, under a valid CRC.
    std::string PatientFile() {
        const std::string path = folder.File("patient.qvp");
        quelvin::TQuelvinProFile maker;
        maker.Open(path);
        testsupport::SaveDownload(maker, path, 3, [](int i) { return testsupport::JuneReading(15, 9, i); });
        auto batch = maker.Batch();
        quelvin::TQuelvinProPatientData data = maker.GetPatientData();
        data.Name = "Old Name";
        data.ID = "OLD-1";
        data.Phone = "555-0100";
        data.Gender = "Female";
        maker.SetPatientData(data);
        maker.WriteFileCRC(0);
        return path;
    }
    ProgramResult RunCommand(const std::string& command) {
        std::ofstream(folder.File("cmd.ini"), std::ios::binary) << command;
        auto program = folder.Start({"/A:" + folder.File("cmd.ini")}, {"QUELVIN_PORT_MAP=" + Map()});
        return folder.Finish(*program, std::chrono::seconds(100));
    }
    std::string ResultValue(const std::string& key) {
        return quelvin::TIniFile(folder.File("res.ini")).ReadString("Result", key, "<none>");
    }

    ProgramFolder folder;
    std::unique_ptr<simcore::MonitorSimProcess> sim;
};

}  // namespace

TEST_F(CommandFileTransfer, ADownloadIsAppendedToThePatientFileWithTheCommandFilesValues) {
    StartSim({"--readings", "30", "--patient-name", "Jane Monitor", "--patient-id", "MON-1"});
    const std::string patient = PatientFile();
    const ProgramResult run = RunCommand(
        "[Action]\r\nAction=download\r\nPatient File=" + patient +
        "\r\nResult File=" + folder.File("res.ini") +
        "\r\n[Data]\r\nPatient Name=\r\nPatient Phone=\r\nPatient ID=X-1\r\nPatient Address1=1 Mill "
        "Road\r\nPatient Address2=Millbrook\r\nReferring Physician=Dr Reed\r\n");
    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(ResultValue("Result Code"), "0");
    // monitor-sim's stored readings come without a study start: their dates are inferred, and said so.
    EXPECT_EQ(ResultValue("Result Text"),
              "M2 download ok (reading dates inferred: the monitor reported no study start)");
    EXPECT_EQ(ResultValue("Output File"), patient);

    quelvin::TQuelvinProFile check;
    check.Open(patient);  // raises when the CRC does not match
    ASSERT_EQ(check.GetTestCount(), 2);
    check.SetTestNumber(2);
    EXPECT_EQ(check.GetReadingCount(), 30);
    const quelvin::TQuelvinProPatientData data = check.GetPatientData();
    EXPECT_EQ(data.Name, "Jane Monitor");
    EXPECT_EQ(data.ID, "X-1");
    EXPECT_EQ(data.Phone, "555-0100");
    EXPECT_EQ(data.Gender, "Female");
    EXPECT_EQ(data.Address[0], "1 Mill Road");
    EXPECT_EQ(data.Address[1], "Millbrook");
    EXPECT_EQ(check.GetReferringPhysician(), "Dr Reed");
    EXPECT_FALSE(std::filesystem::exists(patient + ".lease"));
    // The caller learns from the log which of its files the run replaced.
    EXPECT_NE(readBytes(folder.LogPath()).find("Command file - patient file replaced: " + patient + "\r\n"),
              std::string::npos);
}

// Under the usual umask 022, the study a download makes and the result file are the clinic group's, no one
// else's.
TEST_F(CommandFileTransfer, ADownloadIntoANewFileMakesItForTheGroupOnly) {
    const mode_t previous = ::umask(022);  // the program inherits it
    StartSim({"--readings", "12"});
    const std::string patient = folder.File("new patient.qvp");
    RunCommand("[Action]\r\nAction=download\r\nPatient File=" + patient +
               "\r\nResult File=" + folder.File("res.ini") + "\r\n");
    ::umask(previous);
    EXPECT_EQ(ResultValue("Result Code"), "0");
    quelvin::TQuelvinProFile check;
    check.Open(patient);  // raises when the CRC does not match
    EXPECT_EQ(check.GetReadingCount(), 12);
    for (const std::string& path : {patient, folder.File("res.ini"), folder.LogPath()}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << path;
    }
}

TEST_F(CommandFileTransfer, APatientFileHeldElsewhereGetsNothingAndTheMonitorIsNotWoken) {
    StartSim({"--readings", "30"});
    const std::string patient = PatientFile();
    const std::string bytes = readBytes(patient);
    quelvin::TFileLease held(patient);  // this test is the other program
    ASSERT_TRUE(held.Valid());
    RunCommand("[Action]\r\nAction=download\r\nPatient File=" + patient +
               "\r\nResult File=" + folder.File("res.ini") + "\r\n");
    EXPECT_EQ(ResultValue("Result Code"), "2");
    EXPECT_EQ(ResultValue("Result Text"), "Patient file in use.");
    EXPECT_EQ(readBytes(patient), bytes);
    sim->Stop();
    EXPECT_EQ(sim->Stats().HostBytes, 0u);
    EXPECT_TRUE(sim->Stats().Pulses.empty()) << "the monitor was woken";
}

TEST_F(CommandFileTransfer, WithoutAMonitorTheDialogsFailureIsReported) {
    std::ofstream(Map(), std::ios::binary) << kPort << "=" << folder.File("no-such-tty") << "\r\n";
    const std::string patient = PatientFile();
    const std::string bytes = readBytes(patient);
    RunCommand("[Action]\r\nAction=download\r\nPatient File=" + patient +
               "\r\nResult File=" + folder.File("res.ini") + "\r\n");
    EXPECT_EQ(ResultValue("Result Code"), "2");
    EXPECT_NE(ResultValue("Result Text"), "Patient file in use.");
    EXPECT_NE(ResultValue("Result Text"), "<none>");
    EXPECT_EQ(readBytes(patient), bytes);
    EXPECT_FALSE(std::filesystem::exists(patient + ".lease"));
}

TEST_F(CommandFileTransfer, AnUploadProgramsTheCommandFilesPatientAndTimes) {
    StartSim({"--readings", "0"});
    RunCommand("[Action]\r\nAction=upload\r\nResult File=" + folder.File("res.ini") +
               "\r\n[Data]\r\nPatient Name=Jane Smith\r\nPatient ID=ID-7\r\nAwake Time=07:00\r\nAsleep "
               "Time=22:30\r\n");
    EXPECT_EQ(ResultValue("Result Code"), "0");
    EXPECT_EQ(ResultValue("Result Text"), "M2 upload ok");
    sim->Stop();
    const std::string transcript = readBytes(folder.File("transcript.txt"));
    // Host page 0 holds the name's first eight bytes, page 6 asleep and awake hour and minute.
    EXPECT_NE(transcript.find("3A004A616E6520536D69"), std::string::npos) << "name not programmed";
    EXPECT_NE(transcript.find("3A06161E0700"), std::string::npos) << "times not programmed";
}
