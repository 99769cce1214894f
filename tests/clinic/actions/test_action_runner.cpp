// The command-file runner without a window: real command files, result files and studies on disk, the
// program's study access, settings of the test's own, and a window that records what the run asks of it.
// The runs through the main window (report, export dialog, download road) are
// tests/ui/test_action_runner.cpp.
#include "clinic/actions/ActionRunner.h"

#include "clinic/download/DownloadRoad.h"
#include "core/commandfile/ActionFile.h"
#include "core/settings/ConfigFile.h"

#include "clinic/study/StudyAccessFixture.h"

#include <fstream>
#include <sstream>

namespace {

using namespace quelvin;

// A monitor that must not be reached: every call fails the test.
class UntouchedMonitors : public RoadMonitors {
public:
    int ShowUploadDialog(MonitorModel) override { return Touched("ShowUploadDialog"); }
    int ShowDownloadDialog(MonitorModel) override { return Touched("ShowDownloadDialog"); }
    std::string GetPatientName(MonitorModel) override {
        Touched("GetPatientName");
        return {};
    }
    std::string GetPatientID(MonitorModel) override {
        Touched("GetPatientID");
        return {};
    }
    void SaveDownload(MonitorModel, TQuelvinProFile&, const std::string&, const BeforeReadings&) override {
        Touched("SaveDownload");
    }

private:
    static int Touched(const char* what) {
        ADD_FAILURE() << "monitor reached: " << what;
        return 2;
    }
};

class RecordingWindow : public ActionWindow {
public:
    void Log(std::string_view line) override { Calls.push_back("Log " + std::string(line)); }
    void StatisticsStale() override { Calls.push_back("StatisticsStale"); }
    void ShowStudy() override { Calls.push_back("ShowStudy " + StudyFile().FileName()); }
    void CloseStudy() override { Calls.push_back("CloseStudy"); }
    void LoadCalipers() override { Calls.push_back("LoadCalipers"); }
    void ExportShownStudy() override { Calls.push_back("ExportShownStudy"); }
    void CreatePdf() override { Calls.push_back("CreatePdf"); }
    void PrintReport() override { Calls.push_back("PrintReport"); }
    void UploadMerlo2() override { Calls.push_back("UploadMerlo2"); }
    int RunMerlo2Download() override {
        Calls.push_back("RunMerlo2Download");
        return 2;
    }
    RoadMonitors& Monitors() override { return monitors; }

    std::vector<std::string> Calls;
    UntouchedMonitors monitors;
};

class ActionRunnerTest : public testsupport::StudyAccessTest {
protected:
    ActionRunnerTest() {
        // The second-generation monitor, as the settings file names it.
        settings.Open(dir.write("quelcfg32.ini", "[Defaults]\r\nDevice=3\r\n"));
    }

    // Runs the command file's lines (the result file added); what the run raises passes on.
    void Run(const std::string& lines) {
        TActionFile action(
            dir.write("cmd.ini", "[Action]\r\nResult File=" + dir.file("res.ini") + "\r\n" + lines));
        ActionRunner(window, action, TheStudyAccess(), StudyFile(), settings).RunActionFile();
    }
    std::string Result() const {
        std::ifstream in(dir.file("res.ini"), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    TConfigFile settings;
    RecordingWindow window;
};

// Each action reaches the window's part of it in order, after the study is opened (under its lease).
TEST_F(ActionRunnerTest, EachActionAsksTheWindowForItsPart) {
    const std::string study = MakeStudy("a.qvp");
    const std::string out = dir.file("out");
    struct Row {
        std::string lines;
        std::vector<std::string> calls;
    };
    const std::vector<Row> rows = {
        {"Action=open\r\nPatient File=" + study + "\r\n",
         {"StatisticsStale", "Log action file: open file", "ShowStudy " + study}},
        {"Action=pdf\r\nPatient File=" + study + "\r\nOutput File=" + out + ".pdf\r\n",
         {"StatisticsStale", "Log action file: print pdf", "ShowStudy " + study, "LoadCalipers",
          "CreatePdf"}},
        {"Action=print\r\nPatient File=" + study + "\r\n",
         {"StatisticsStale", "Log action file: print file", "ShowStudy " + study, "LoadCalipers",
          "PrintReport"}},
        {"Action=export_ascii\r\nPatient File=" + study + "\r\nOutput File=" + out + ".txt\r\n",
         {"StatisticsStale", "Log action file: export file", "ExportShownStudy"}},
        {"Action=upload\r\n", {"StatisticsStale", "Log action file: upload m2", "UploadMerlo2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        window.Calls.clear();
        TheStudyAccess().Close();
        Run(row.lines);
        EXPECT_EQ(window.Calls, row.calls);
        // Every action with a "Patient File" leaves it open under its lease (upload has none).
        const bool patient = row.lines.find("Patient File=") != std::string::npos;
        EXPECT_EQ(StudyFile().FileName(), patient ? study : "");
        EXPECT_EQ(TheStudyAccess().CanWrite(), patient);
    }
}

// Refusals write their code and text and ask the window for nothing but the log line.
TEST_F(ActionRunnerTest, RefusalsGoToTheResultFile) {
    struct Row {
        std::string lines;
        std::string log;
        std::string result;
    };
    const std::vector<Row> rows = {
        {"Action=open\r\n", "Log action file: open file",
         "[Result]\r\nResult Code=4\r\nResult Text=Patient file name missing.\r\n"},
        {"Action=pdf\r\nPatient File=" + dir.file("a.qvp") + "\r\n", "Log action file: print pdf",
         "[Result]\r\nResult Code=5\r\nResult Text=Output file name missing.\r\n"},
        {"Action=download\r\n", "Log action file: download m2",
         "[Result]\r\nResult Code=4\r\nResult Text=Patient file name missing.\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        window.Calls.clear();
        Run(row.lines);
        EXPECT_EQ(window.Calls, (std::vector<std::string>{"StatisticsStale", row.log}));
        EXPECT_EQ(Result(), row.result);
    }
    EXPECT_FALSE(StudyFile().IsOpen());
}

// A download into a file that is no study is refused before the monitor is touched.
TEST_F(ActionRunnerTest, ADownloadIntoAFileThatIsNoStudyNeverReachesTheMonitor) {
    const std::string letter = dir.write("letter.qvp", "Dear colleague,\r\n");
    Run("Action=download\r\nPatient File=" + letter + "\r\n");
    EXPECT_EQ(window.Calls, (std::vector<std::string>{"StatisticsStale", "Log action file: download m2"}));
    EXPECT_EQ(Result(), "[Result]\r\nResult Code=2\r\nResult Text=Patient file is not a study file: " +
                            letter + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(letter + ".lease"));
}

}  // namespace
