// The command-file run on the real main window: dispatch to the report and export entries, the test number,
// the lease rule (a free file is leased, one held elsewhere is opened read-only and never written), and the
// download straight into the "Patient File" with the command file's values merged into the patient record.
#include "MainWindowFixture.h"

#include "clinic/download/DownloadRoad.h"
#include "core/commandfile/ActionFile.h"
#include "core/ini/IniFile.h"
#include "core/studyfile/FileLease.h"
#include "monitor/savers/SaveMerlo2Download.h"
#include "platform/MessageBoxes.h"
#include "ui/actions/CommandFileStart.h"
#include "ui/actions/MainWindowActionHost.h"
#include "ui/actions/UnattendedBoxes.h"
#include "ui/download/MonitorCommandsView.h"
#include "ui/download/ProgramSaveInputs.h"
#include "ui/login/LoginView.h"

#include "support/LeaseHeldElsewhere.h"
#include "support/StudyBuilder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using namespace quelvin;
using mainwintest::MainWindowTest;
using testsupport::readBytes;

namespace {

// A second-generation monitor whose download is four readings of October 2010, saved as the program saves it.
class FourReadings : public RoadMonitors {
public:
    // Set by the ActionRunnerTest constructor before any dialog can run; both dialog overrides
    // push their name here, so each test reads from Calls which transfer dialogs the run opened.
    std::vector<std::string>* Calls = nullptr;  // the dialogs shown
    // Returned by ShowDownloadDialog when no DownloadDialog is set;
    // AFailedTransferLeavesTheFileAndItsLockAlone sets it to 2 and then finds the study's bytes
    // unchanged, while the tests that keep 1 find the download saved.
    int DownloadResult = 1;
    // When set, these replace the fixed results, so a test can look at program state while a
    // dialog is up or make a dialog throw.
    std::function<int()> UploadDialog;
    std::function<int()> DownloadDialog;

    // Records the call and returns UploadDialog's value, or 1 when no UploadDialog is set.
    int ShowUploadDialog(MonitorModel) override {
        Calls->push_back("ShowUploadDialog");
        return UploadDialog ? UploadDialog() : 1;
    }
    int ShowDownloadDialog(MonitorModel) override {
        Calls->push_back("ShowDownloadDialog");
        return DownloadDialog ? DownloadDialog() : DownloadResult;
    }
    // The padding is there for the merge test: with an empty "Patient Name" the stored name is
    // "Monitor Name", trimmed at both ends.
    std::string GetPatientName(MonitorModel) override { return "  Monitor Name "; }
    // The study built by Study holds ID "FILE-1", yet the first merge row expects "MON-9", so when
    // the command file gives no ID the monitor's trimmed ID replaces the file's.
    std::string GetPatientID(MonitorModel) override { return "MON-9 "; }
    // Builds one upload record with a single timestamp and four readings whose fifth field runs 11
    // to 14, then saves through SaveMerlo2Download as the program does.
    void SaveDownload(MonitorModel, TQuelvinProFile& study, const std::string& fileName,
                      const BeforeReadings& beforeReadings) override {
        TM2UploadRecord record{};
        record.Timestamps[0] = TM2DateTime{0, 10, 30, 0, 2, 10, 2010, 1};
        record.ReadingCount = 4;
        std::vector<TM2DllBPRec> readings;
        for (uint8_t i = 0; i < 4; ++i)
            readings.push_back(TM2DllBPRec{125, 80, 95, 70, static_cast<uint8_t>(11 + i), 0, 0, 0, 1});
        // ProgramMerlo2SaveInputs reads the program's current state; in a command-file run it
        // reports PromptForStudyDate false, as ACommandFileDownloadNeverAsksTheStudyDate checks,
        // so this save shows no date dialog.
        SaveMerlo2Download(study, fileName, record, readings, ProgramMerlo2SaveInputs(beforeReadings));
    }
};

class ActionRunnerTest : public MainWindowTest {
protected:
    // Skipping the first-run setup and emptying the calipers gives each test the same start;
    // wiring the monitor to Calls and handing it to MonitorCommands sends the window's transfers
    // to FourReadings.
    ActionRunnerTest() {
        ConfigFile().SetFirstTime(false);
        ConfigFile().SetDevice(3);
        window->Calipers().StartEmpty();
        monitor.Calls = &Calls;
        window->MonitorCommands().UseMonitors(monitor);
    }

    // A study of `tests` tests of three readings each (the second reading of each without a pressure),
    // a patient record and, when asked, one caliper; valid CRC.
    std::string Study(const std::string& name, int tests = 1, bool caliper = false) {
        const std::string path = Path(name);
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        // Each pass appends one download of three readings; with tests 0 the file keeps only its
        // patient data, which is the "holds no test" case used below.
        for (int t = 0; t < tests; ++t)
            testsupport::SaveDownload(maker, path, 3, [](int i) {
                // Index 2 gets the extra zero arguments; it is the reading that the lease test
                // later reads back as bpsNoBloodPressure through GetReadingStatus(2).
                return i == 2 ? testsupport::JuneReading(15, 9, i, 0, 0) : testsupport::JuneReading(15, 9, i);
            });
        auto batch = maker.Batch();
        // Starts from the stored record, so any field not set below keeps its stored value.
        TQuelvinProPatientData data = maker.GetPatientData();
        data.Name = "File Name";
        data.ID = "FILE-1";
        data.Phone = "555-0100";
        data.Race = "Other";
        data.Gender = "Male";
        data.Birthday = "01/02/1950";
        data.Height = "180 cm";
        data.Weight = "80 kg";
        data.Address = {"Old Street", "Old Town", "", "", "", "", "", "", "", ""};
        maker.SetPatientData(data);
        maker.SetMedications({"Old pill"});
        if (caliper) {
            TCalipersList list;
            list.Add(TCalipersRec{0.1, 0.2, true, "Morning"});
            maker.SaveCalipers(list);
        }
        // Written after every other change; the tests count on the result opening as a study
        // rather than failing as "not a study file".
        maker.WriteFileCRC(0);
        return path;
    }

    // Each call writes cmd.ini afresh and replaces the previous TActionFile, so one test can run
    // several command files in turn.
    void Run(const std::string& command) {
        action = std::make_unique<TActionFile>(dir.write("cmd.ini", command));
        RunWindowAction(*window, *action);
    }
    std::string ResultFile() const { return Path("res.ini"); }
    // Builds "<name>.lease" inside the test folder as resolved by canonical, the place where the
    // lease for a study of that name is looked for.
    std::string LockOf(const std::string& name) const {
        return (std::filesystem::canonical(dir.path()) / (name + ".lease")).string();
    }

    FourReadings monitor;
    std::unique_ptr<TActionFile> action;
};

}  // namespace

// The report hook records which report was asked for and counts the calipers loaded at that
// moment; the constructor emptied the list, so a count of 1 shows the study's one caliper was
// loaded before the report.
TEST_F(ActionRunnerTest, PrintAndPdfReachTheReportWithTheCalipersLoaded) {
    const std::string study = Study("a.qvp", 1, true);
    int calipersAtReport = -1;
    Services.On.PrintReport = [&](TfrmMain&, const ReportRun& run) {
        Calls.push_back(run.Pdf ? "PDF" : "Print");
        calipersAtReport = window->Calipers().List()->Count();
    };
    Run("[Action]\r\nAction=print\r\nPatient File=" + study + "\r\n");  // no "Output File": still printed
    EXPECT_EQ(Calls.back(), "Print");
    EXPECT_EQ(calipersAtReport, 1);

    // Emptied again so the pdf run has to load the caliper itself instead of keeping the one the
    // print run loaded.
    window->Calipers().StartEmpty();
    calipersAtReport = -1;
    Run("[Action]\r\nAction=pdf\r\nPatient File=" + study + "\r\nOutput File=" + Path("a.pdf") + "\r\n");
    EXPECT_EQ(Calls.back(), "PDF");
    EXPECT_EQ(calipersAtReport, 1);

    // "Export_ASCII" in mixed case reaches the export dialog, as "export_ascii" does below, and no
    // report is made.
    Run("[Action]\r\nAction=Export_ASCII\r\nPatient File=" + study + "\r\nOutput File=" + Path("a.txt") +
        "\r\n");
    EXPECT_EQ(Calls.back(), "ShowExportDialog displayed");
}

// Test Number 7 on a study of three tests gives test 3; a number in range, 2, is taken as it is.
TEST_F(ActionRunnerTest, TestNumberPastTheLastOpensTheLastTest) {
    const std::string study = Study("a.qvp", 3);
    Run("[Action]\r\nAction=open\r\nTest Number=7\r\nPatient File=" + study + "\r\n");
    EXPECT_EQ(StudyFile().FileName(), study);
    EXPECT_EQ(StudyFile().TestNumber(), 3);
    Run("[Action]\r\nAction=open\r\nTest Number=2\r\nPatient File=" + study + "\r\n");
    EXPECT_EQ(StudyFile().TestNumber(), 2);
}

// The cause is named before any test number is read: a missing file, a missing folder, something that is no
// study, a study without tests; the download takes a new file as its normal road and refuses the others
// before the monitor is touched.
TEST_F(ActionRunnerTest, APatientFileThatIsNoStudyIsNamedBeforeAnyTestNumber) {
    // A .qvp file whose bytes are plain text, so it exists but is no study.
    const std::string letter = dir.write("letter.qvp", "Dear colleague,\r\n");
    const std::string noTests = Study("none.qvp", 0);
    struct Row {
        std::string action;
        std::string patient;
        std::string testNumber;
        std::string failure;  // what the run raises; "" for none
    };
    // Each row expects the file's own cause even where its test number, 0, -1 or 2, could fail a
    // test-number check, and the rows spread over open, print and export_ascii.
    const std::vector<Row> rows = {
        {"open", Path("missing.qvp"), "0", "Patient file not found: " + Path("missing.qvp")},
        {"open", Path("gone/p.qvp"), "1", "Folder of patient file not found: " + Path("gone/p.qvp")},
        {"print", letter, "-1", "Patient file is not a study file: " + letter},
        {"open", noTests, "0", "Patient file holds no test: " + noTests},
        {"export_ascii", Path("missing.qvp"), "2", "Patient file not found: " + Path("missing.qvp")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action + " " + row.patient);
        Calls.clear();
        try {
            Run("[Action]\r\nAction=" + row.action + "\r\nTest Number=" + row.testNumber +
                "\r\nPatient File=" + row.patient + "\r\nOutput File=" + Path("out.txt") + "\r\n");
            // Reached only when Run returned instead of throwing.
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), row.failure);
        }
        // A refused run leaves nothing behind: no report or export, no open study, no current
        // lease, no lease file beside the path and no output file.
        EXPECT_TRUE(Calls.empty()) << "no report, no export";
        EXPECT_FALSE(StudyFile().IsOpen());
        EXPECT_EQ(TFileLease::Current(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(row.patient + ".lease"));
        EXPECT_FALSE(std::filesystem::exists(Path("out.txt")));
    }

    struct Download {
        std::string patient;
        std::string result;  // "" : the transfer runs
    };
    // For m2_download the causes are written to the result file with code 2 instead of thrown, and
    // a missing or empty file in an existing folder is no failure, because the download makes it
    // the study.
    const std::vector<Download> downloads = {
        {Path("gone/p.qvp"), "[Result]\r\nResult Code=2\r\nResult Text=Folder of patient file not found: " +
                                 Path("gone/p.qvp") + "\r\n"},
        {letter,
         "[Result]\r\nResult Code=2\r\nResult Text=Patient file is not a study file: " + letter + "\r\n"},
        {Path("new.qvp"), ""},
        {dir.write("empty.qvp", ""), ""},
        // A folder that takes no lock file beside the study (here the lock file's name is a folder; a
        // read-only folder or file system does the same) is no other program's hold.
        {Path("unlockable.qvp"), "[Result]\r\nResult Code=2\r\nResult Text=Patient file cannot be locked: " +
                                     Path("unlockable.qvp") + ": open: Is a directory\r\n"},
    };
    // A folder put where the lease file would go makes opening the lock fail with "Is a
    // directory", the cause expected by the unlockable row.
    std::filesystem::create_directory(Path("unlockable.qvp.lease"));
    for (const Download& download : downloads) {
        SCOPED_TRACE(download.patient);
        Calls.clear();
        std::filesystem::remove(ResultFile());
        // A snapshot of the patient file's bytes, empty when it is absent, to show that a refused
        // download changes nothing.
        const std::string before =
            std::filesystem::exists(download.patient) ? readBytes(download.patient) : "";
        Run("[Action]\r\nAction=m2_download\r\nPatient File=" + download.patient +
            "\r\nResult File=" + ResultFile() + "\r\n");
        if (download.result.empty()) {
            EXPECT_EQ(Calls, std::vector<std::string>{"ShowDownloadDialog"});
            // A fresh TQuelvinProFile reads what is on disk, not the window's state.
            TQuelvinProFile check;
            check.Open(download.patient);
            EXPECT_EQ(check.GetTestCount(), 1) << "the download made the file its study";
        } else {
            EXPECT_TRUE(Calls.empty()) << "the monitor is not touched";
            EXPECT_EQ(readBytes(ResultFile()), download.result);
            EXPECT_EQ(std::filesystem::exists(download.patient) ? readBytes(download.patient) : "", before);
        }
    }
}

// A box in a command-file run is logged, answered as closed, and its text becomes the result unless the
// run wrote a code of its own; once the window stays for a user, boxes show again.
TEST_F(ActionRunnerTest, ABoxInACommandFileRunIsLoggedAndBecomesTheResult) {
    const std::string command =
        dir.write("cmd.ini", "[Action]\r\nAction=open\r\nResult File=" + ResultFile() + "\r\n");
    // The "/A:" argument names the command file as at program start; the guard goes on before any
    // box is shown, because the guard is what logs the boxes and writes them as results.
    PrepareCommandFile({"/A:" + command}, false);
    ASSERT_TRUE(ActionFile);
    GuardBoxesInCommandFileRun();
    NewLogLines();

    // Both boxes return 2, the closed answer; only the first box's text becomes the result, with
    // its newline turned into a space, and the second box is only logged.
    EXPECT_EQ(ShowWarning("Caption", "First line\nsecond line"), 2);
    EXPECT_EQ(AskYesNo("", "Go on?"), 2);
    EXPECT_TRUE(Boxes.empty()) << "nothing shown";
    EXPECT_TRUE(BoxAnsweredUnseen());
    EXPECT_EQ(readBytes(ResultFile()),
              "[Result]\r\nResult Code=6\r\nResult Text=Action failed: First line second line\r\n");
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{"Command file - box not shown: Caption: First line second line",
                                        "Command file - box not shown: Go on?"}));

    // Once the guard ends, boxes are shown again and an information box returns 1.
    EndBoxGuard();
    EXPECT_EQ(ShowInformation("", "A user is there"), 1);
    EXPECT_EQ(Boxes, std::vector<std::string>{"A user is there"});

    // A code the run wrote before the box stays.
    ResetBoxGuard();
    // A code set by the run before the box stays: the later box does not replace code 2 or its
    // text.
    ActionFile->SetResultCode(2);
    ActionFile->SetResultText("No answer from the monitor");
    GuardBoxesInCommandFileRun();
    ShowWarning("", "Later box");
    EXPECT_EQ(readBytes(ResultFile()),
              "[Result]\r\nResult Code=2\r\nResult Text=No answer from the monitor\r\n");
    EndBoxGuard();
    // Resetting the guard and the command-file start lets later tests begin outside a command-file
    // run.
    ResetBoxGuard();
    ResetCommandFileStart();
}

// The study-date dialog is a modal dialog too: a command-file run saves as with "Prompt for study date" off.
TEST_F(ActionRunnerTest, ACommandFileDownloadNeverAsksTheStudyDate) {
    // With the setting on, the normal inputs ask for the date; after PrepareCommandFile the same
    // call reports no prompt.
    ConfigFile().SetPromptForStudyDate(true);
    EXPECT_TRUE(ProgramMerlo2SaveInputs().PromptForStudyDate) << "Retrieve asks";
    PrepareCommandFile({"/A:" + dir.write("cmd.ini", "[Action]\r\nAction=download\r\n")}, false);
    ASSERT_TRUE(ActionFile);
    EXPECT_FALSE(ProgramMerlo2SaveInputs().PromptForStudyDate);
    ResetCommandFileStart();
    // Set back so that no later code sees the prompt switched on.
    ConfigFile().SetPromptForStudyDate(false);
}

// "Automatic Close" 0 keeps the window for a user, unless a box met nobody during the action; a box that met
// nobody before the action began (the "/F:" study in use, say) is the run's result, and the action does not
// run at all, so no output is written under a failure.
TEST_F(ActionRunnerTest, ARunThatMetABoxEndsEvenWithoutAutomaticClose) {
    const std::string study = Study("a.qvp");
    enum class Box { None, During, Before };
    // Three passes: no box; a box shown from inside the export hook; and a box shown before the
    // action starts, in the way a "study in use" box would be.
    for (const Box box : {Box::None, Box::During, Box::Before}) {
        SCOPED_TRACE(static_cast<int>(box));
        std::filesystem::remove(Path("out.txt"));
        const std::string command = dir.write(
            "cmd.ini", "[Action]\r\nAction=export_ascii\r\nAutomatic Close=0\r\nPatient File=" + study +
                           "\r\nOutput File=" + Path("out.txt") + "\r\nResult File=" + ResultFile() + "\r\n");
        PrepareCommandFile({"/A:" + command}, false);
        GuardBoxesInCommandFileRun();
        bool exported = false;
        // The hook marks that the export ran and, in the During case, shows a box from inside the
        // action.
        Services.On.ShowExportDialog = [box, &exported](TfrmMain&, bool) {
            exported = true;
            if (box == Box::During) ShowWarning("", "Export box");
        };
        // Shown after the guard is on but before RunStartupActionFile, so it counts as met before
        // the action.
        if (box == Box::Before) ShowInformation("", "Study in use");
        window->show();
        NewLogLines();
        RunStartupActionFile(*window);
        // Automatic Close is 0 in all three passes, yet the window stays visible only in the pass
        // without a box.
        EXPECT_EQ(window->isVisible(), box == Box::None);
        EXPECT_EQ(exported, box != Box::Before);
        // Without a box the result file holds only the section header; otherwise it holds code 6
        // and the box's text.
        const std::map<Box, std::string> results = {
            {Box::None, "[Result]\r\n"},
            {Box::During, "[Result]\r\nResult Code=6\r\nResult Text=Action failed: Export box\r\n"},
            {Box::Before, "[Result]\r\nResult Code=6\r\nResult Text=Action failed: Study in use\r\n"}};
        EXPECT_EQ(readBytes(ResultFile()), results.at(box));
        if (box == Box::Before) {
            EXPECT_FALSE(StudyFile().IsOpen()) << "nothing of the action ran";
            const std::vector<std::string> lines = NewLogLines();
            EXPECT_NE(
                std::find(lines.begin(), lines.end(), "action file not run: a box was answered by nobody"),
                lines.end());
        }
        Boxes.clear();
        ShowInformation("", "after the run");
        // Only the None pass left the window for a user, which ends the guard, so only then is the
        // box really shown.
        EXPECT_EQ(Boxes.size(), box == Box::None ? 1u : 0u)
            << "the guard ends only with a window left for a user";
        // Per-pass cleanup, so the next pass starts with no guard, no prepared command file and no
        // open study.
        EndBoxGuard();
        ResetBoxGuard();
        ResetCommandFileStart();
        window->CloseStudy();
    }
}

TEST_F(ActionRunnerTest, AFreeFileIsLeasedAndOneHeldElsewhereIsOpenedReadOnly) {
    const std::string study = Study("a.qvp");
    Run("[Action]\r\nAction=open\r\nPatient File=" + study + "\r\n");
    // Opening a free file leaves its lease file beside it and gives write access.
    EXPECT_TRUE(std::filesystem::exists(LockOf("a.qvp")));
    EXPECT_TRUE(TheStudyAccess().CanWrite());
    EXPECT_EQ(StudyFile().GetReadingStatus(2), bpsNoBloodPressure) << "showing it stores the status";
    window->CloseStudy();

    const std::string held = Study("b.qvp");
    const std::string bytes = readBytes(held);
    testsupport::LeaseHeldElsewhere other(held);
    // Held() must be true, or the read-only checks below would prove nothing.
    ASSERT_TRUE(other.Held());
    Run("[Action]\r\nAction=open\r\nPatient File=" + held + "\r\n");
    EXPECT_EQ(StudyFile().FileName(), held);
    // The held file still opens and replaces the start picture, but patient editing is disabled, a
    // write throws, and the bytes stay the same, reading statuses included.
    EXPECT_FALSE(window->StartPictureShown());
    EXPECT_FALSE(TheStudyAccess().CanWrite());
    EXPECT_FALSE(window->Form().btEdit_PatientInfo->isEnabled());
    EXPECT_THROW(StudyFile().SetReferringPhysician("Dr Edit"), std::exception);
    EXPECT_EQ(readBytes(held), bytes) << "no status rewrite, no edit";
}

TEST_F(ActionRunnerTest, DownloadMergesTheCommandFilesValuesAndClosesTheStudy) {
    struct Row {
        std::string data;  // section "Data"
        TQuelvinProPatientData expected;
        std::vector<std::string> medications;
        std::string referring, interpreting;
    };
    TQuelvinProPatientData fileData;
    fileData.Name = "Monitor Name";  // an empty "Patient Name" takes the monitor's, trimmed
    fileData.ID = "MON-9";
    fileData.Phone = "555-0100";
    fileData.Race = "Other";
    fileData.Gender = "Male";
    fileData.Birthday = "01/02/1950";
    fileData.Height = "180 cm";
    fileData.Weight = "80 kg";
    fileData.Address = {"Old Street", "Old Town", "", "", "", "", "", "", "", ""};
    TQuelvinProPatientData given = fileData;
    given.Name = "Given Name";
    given.ID = "G-1";
    given.Phone = "555-0200";
    given.Race = "Asian";
    given.Gender = "Female";
    given.Birthday = "03/04/1960";
    given.Height = "160 cm";
    given.Weight = "60 kg";
    // Address2 "Old Town" is expected empty although the command file gives no Address2: once
    // address lines are given, the file's other lines are not kept one by one.
    given.Address = {"New Road 1", "", "New Town", "", "", "", "", "", "", ""};
    // Empty values count as not given: the file's phone and address stay, and the name falls back
    // to the monitor's.
    const std::vector<Row> rows = {
        {"Patient Name=\r\nPatient Phone=\r\nPatient Address1=\r\n", fileData, {}, "", ""},
        {"Patient Name= Given Name \r\nPatient ID=G-1\r\nPatient Phone=555-0200\r\nPatient Race=Asian\r\n"
         "Patient Gender=Female\r\nPatient Birthday=03/04/1960\r\nPatient Height=160 cm\r\nPatient Weight=60 "
         "kg\r\nPatient Address1=New Road 1\r\nPatient Address3=New Town\r\nPatient Medications1=New pill\r\n"
         "Referring Physician=Dr Ref\r\nInterpreting Physician=Dr Int\r\n",
         given,
         {"New pill"},
         "Dr Ref",
         "Dr Int"},
    };
    // Each pass builds a fresh a.qvp and removes it at the end, so neither row sees the other's
    // download.
    for (const Row& row : rows) {
        const std::string study = Study("a.qvp");
        Calls.clear();
        Run("[Action]\r\nAction=Download\r\nPatient File=" + study + "\r\nResult File=" + ResultFile() +
            "\r\n[Data]\r\n" + row.data);
        // After the download the study is closed, the start picture is back, the lease file is
        // gone and the result file names the study as Output File.
        EXPECT_EQ(Calls, std::vector<std::string>{"ShowDownloadDialog"});
        EXPECT_FALSE(StudyFile().IsOpen()) << "the study is closed after the download";
        EXPECT_TRUE(window->StartPictureShown());
        EXPECT_FALSE(std::filesystem::exists(LockOf("a.qvp")));
        EXPECT_EQ(TIniFile(ResultFile()).ReadString("Result", "Output File", ""), study);

        TQuelvinProFile check;
        check.Open(study);
        // Two tests: the one Study wrote and the downloaded one.
        ASSERT_EQ(check.GetTestCount(), 2);
        EXPECT_EQ(check.GetPatientData(), row.expected) << row.data;
        // Medications, physicians and the four readings are read from test 2, the download; test 1
        // keeps no referring physician, and the first row expects no medications in test 2.
        check.SetTestNumber(2);
        std::vector<std::string> medications;
        check.GetMedications(medications);
        EXPECT_EQ(medications, row.medications);
        EXPECT_EQ(check.GetReadingCount(), 4);
        EXPECT_EQ(check.GetReferringPhysician(), row.referring);
        EXPECT_EQ(check.GetInterpretingPhysician(), row.interpreting);
        check.SetTestNumber(1);
        EXPECT_EQ(check.GetReferringPhysician(), "");
        std::filesystem::remove(study);
    }
}

// Unlike open, which goes on read-only, a download refuses a held file before any dialog, with
// code 2 and "Patient file in use."
TEST_F(ActionRunnerTest, ADownloadForAFileHeldElsewhereNeverStartsTheTransfer) {
    const std::string study = Study("a.qvp");
    const std::string bytes = readBytes(study);
    testsupport::LeaseHeldElsewhere other(study);
    ASSERT_TRUE(other.Held());
    Run("[Action]\r\nAction=download\r\nPatient File=" + study + "\r\nResult File=" + ResultFile() + "\r\n");
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(readBytes(ResultFile()), "[Result]\r\nResult Code=2\r\nResult Text=Patient file in use.\r\n");
    EXPECT_EQ(readBytes(study), bytes);
}

// A download dialog result of 2 leaves the study's bytes unchanged and releases the lock the run
// took.
TEST_F(ActionRunnerTest, AFailedTransferLeavesTheFileAndItsLockAlone) {
    const std::string study = Study("a.qvp");
    const std::string bytes = readBytes(study);
    monitor.DownloadResult = 2;
    Run("[Action]\r\nAction=download\r\nPatient File=" + study + "\r\n");
    EXPECT_EQ(Calls, std::vector<std::string>{"ShowDownloadDialog"});
    EXPECT_EQ(readBytes(study), bytes);
    EXPECT_FALSE(std::filesystem::exists(LockOf("a.qvp")));
}

// Both dialogs record whether the keyboard or mouse watch is on while they run; the download
// dialog then throws, and the exception reaches the test.
TEST_F(ActionRunnerTest, TransferDialogsRunWithTheActivityWatchOffAndItComesBackAlsoWhenOneRaises) {
    const std::string study = Study("a.qvp");
    const std::string bytes = readBytes(study);
    std::vector<bool> watchInDialog;
    const auto watching = [this] {
        return window->LoginState().KeyboardWatch() || window->LoginState().MouseWatch();
    };
    monitor.UploadDialog = [&]() -> int {
        watchInDialog.push_back(watching());
        return 1;
    };
    monitor.DownloadDialog = [&]() -> int {
        watchInDialog.push_back(watching());
        throw std::runtime_error("link lost");
    };
    // The watch is on before each transfer, so the two false entries show that each dialog ran
    // with it off, and the checks after each run show it came back, even after the throw.
    window->LoginState().WatchActivity(true);
    Run("[Action]\r\nAction=upload\r\n");
    EXPECT_TRUE(window->LoginState().KeyboardWatch() && window->LoginState().MouseWatch());
    EXPECT_THROW(Run("[Action]\r\nAction=download\r\nPatient File=" + study + "\r\n"), std::runtime_error);
    EXPECT_TRUE(window->LoginState().KeyboardWatch() && window->LoginState().MouseWatch());
    EXPECT_EQ(watchInDialog, (std::vector<bool>{false, false}));
    EXPECT_EQ(readBytes(study), bytes);
    // The throwing download leaves no lease file and no change to the study.
    EXPECT_FALSE(std::filesystem::exists(LockOf("a.qvp"))) << "the claim ends with the raising dialog";
}

}  // namespace
