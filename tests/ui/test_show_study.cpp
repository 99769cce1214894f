// Showing a study in the main window: the readings grid of each monitor model, the status-2 rewrite under
// the lease only, the comparison button, the monitor-model text, the open command, the edit buttons, and
// closing. Studies are made by the tests through the core; the window runs with the shipped language
// library, so the grid's headers and the texts are the program's own.
#include "MainWindowFixture.h"

#include "clinic/study/StudyAccess.h"
#include "core/ini/IniDocument.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/FileLease.h"
#include "graphs/FrameGraph.h"
#include "graphs/TimeGraphPainters.h"
#include "graphs/TimeGraphView.h"
#include "ui/widgets/ModelGrid.h"

#include "support/StudyBuilder.h"

#include <QImage>

#include <cstdlib>
#include <filesystem>

using namespace quelvin;
using mainwintest::MainWindowTest;
using testsupport::JuneReading;
namespace fs = std::filesystem;

namespace {

// The services this work builds, as the program has them, in place of the fixture's recorders.
void UseProgramServices(testsupport::FakeWindowServices::Answers& on) {
    // One instance is kept for the whole process, so these capture-free lambdas can reach it.
    // Every fixture that calls this forwards to the same object, and opening, closing and the two
    // edit commands do the program's own work rather than being recorded.
    static ProgramWindowServices program;
    on.OpenStudyFile = [](TfrmMain& shown) { program.OpenStudyFile(shown); };
    on.CloseStudy = [](TfrmMain& shown) { program.CloseStudy(shown); };
    on.EditPatientInfo = [](TfrmMain& shown) { program.EditPatientInfo(shown); };
    on.EditPhysicianInfo = [](TfrmMain& shown) { program.EditPhysicianInfo(shown); };
}

// Each test gets a fresh main window from the fixture, with the program's services in place of the
// recorders. Each test opens its studies through the shared study access, and the destructor
// closes whatever is still open there.
class ShowStudyTest : public MainWindowTest {
protected:
    // The guards are installed before any test opens a study, so every OpenForEdit below goes
    // through them. The fixed size gives the grids and the graph the same room in every run.
    ShowStudyTest() {
        TheStudyAccess().InstallGuards();
        UseProgramServices(Services.On);
        window->resize(1100, 760);
    }
    // Closes any study a test left open through the access object, so the next test does not start
    // with it.
    ~ShowStudyTest() override { TheStudyAccess().Close(); }

    // A study file of one or more tests, written by an object that asks no lease (the test's own).
    struct Maker {
        // The write guard is cleared before Open, so opening and every later write go ahead
        // without asking for a lease. A test can then prepare a file that the window will open
        // under a lease of its own.
        explicit Maker(const std::string& path) {
            file.SetWriteGuard({});
            file.Open(path);
        }
        TQuelvinProFile file;
    };

    // A second-generation download of the readings (statuses as given), with its CRC.
    std::string Download(const std::string& name, const std::vector<TBPRec>& readings, int tests = 1) {
        const std::string path = Path(name);
        Maker maker(path);
        // Each pass saves one download of the same readings into the same file, so tests = 2 gives
        // a file of two tests. The callback is 1-based: i = 1 returns readings[0].
        for (int t = 0; t < tests; ++t)
            testsupport::SaveDownload(maker.file, path, static_cast<int>(readings.size()),
                                      [&](int i) { return readings[static_cast<size_t>(i - 1)]; });
        // The maker goes out of scope only after the path is copied into the return value, so all
        // writes are done before a test shows the file.
        return path;
    }

    // The ASSERT returns from this helper on failure, so ShowStudy is never reached for a study
    // the access did not open for edit.
    void Show(const std::string& path, int32_t test = 1) {
        ASSERT_EQ(TheStudyAccess().OpenForEdit(path, test), StudyAccess::OpenResult::Opened);
        window->ShowStudy(StudyFile());
    }

    ModelGrid& Grid() const { return *window->GridTabularData(); }
    // Cells are converted to Cp1252 so they compare directly with the plain string literals in the
    // tests.
    std::string CellText(int column, int row) const { return ToCp1252(Grid().Cell(column, row)); }
    std::vector<std::string> Marks() const {
        std::vector<std::string> marks;
        // Row 0 holds the headers, so there is one mark per reading: 4 readings give 5 rows and 4
        // marks.
        for (int row = 1; row < Grid().RowCount(); ++row) marks.push_back(CellText(0, row));
        return marks;
    }
    // Reads through a separate file object opened afresh from disk, so the result shows what was
    // actually committed, not what the window holds. Readings are numbered from 1.
    static std::vector<uint8_t> FileStatuses(const std::string& path) {
        TQuelvinProFile file;
        file.Open(path);
        std::vector<uint8_t> statuses;
        for (int32_t n = 1; n <= file.GetReadingCount(); ++n) statuses.push_back(file.GetReadingStatus(n));
        return statuses;
    }
};

TEST_F(ShowStudyTest, ReadingsGridOfASecondGenerationTest) {
    TBPRec event = JuneReading(3, 9, 30, 0, 0, 0, bpsEventMarker);
    const std::string path = Download(
        "merlo2.qvp", {JuneReading(3, 8, 0, 120, 80, 70), JuneReading(3, 8, 30, 95, 61, 58, bpsExcluded),
                       JuneReading(3, 9, 0, 130, 85, 75, bpsNoBloodPressure), event});
    Show(path);
    // 5 rows are the header plus four readings. The second-generation layout has 9 columns, with
    // the comment last at column 8.
    EXPECT_EQ(Grid().RowCount(), 5);
    EXPECT_EQ(Grid().ColCount(), 9);
    EXPECT_EQ(Grid().property("tag").toInt(), 2);
    EXPECT_EQ(window->Readings().CommentColumn(), 8);
    EXPECT_EQ(CellText(8, 0), "Comment");
    EXPECT_EQ(CellText(2, 0), "SYS");
    // The valid reading has no mark, the excluded one "*", and both the no-pressure reading and
    // the event marker "!".
    EXPECT_EQ(Marks(), (std::vector<std::string>{"", "*", "!", "!"}));
    // Pressures are right-aligned to five characters: 120 shows as "  120".
    EXPECT_EQ(CellText(2, 1), "  120");
    EXPECT_EQ(CellText(3, 1), "   80");
    EXPECT_EQ(CellText(4, 2), "   58");
    EXPECT_EQ(CellText(6, 1), "08:00");
    EXPECT_EQ(CellText(5, 1), "06/03/2005");
    for (int column : {2, 3, 4}) EXPECT_EQ(CellText(column, 4), "") << column;  // the event marker's
    EXPECT_EQ(CellText(6, 4), "09:30");
    EXPECT_EQ(Grid().Row(), 1);
    // The statuses on disk stay 0, 1, 2, 3 as written. No valid reading lacks a pressure here, so
    // showing rewrites nothing.
    EXPECT_EQ(FileStatuses(path), (std::vector<uint8_t>{0, 1, 2, 3}));
}

TEST_F(ShowStudyTest, ReadingsGridOfAnOlderModelTest) {
    const std::string path = Path("older.qvp");
    {
        Maker maker(path);
        // With a Kestrelbox configuration the study takes the older layout: one more column, with
        // the reading code before the comment.
        maker.file.SetKestrelboxConfig(testsupport::KestrelboxConfig(7, 0, 22, 0));
        TBPRec coded = JuneReading(3, 8, 0, 121, 79, 66);
        coded.Code = 1;
        testsupport::WriteReadings(maker.file, {coded, JuneReading(3, 8, 20)});
        maker.file.SetReadingComment(1, "Sleeping");
    }
    Show(path);
    EXPECT_EQ(Grid().ColCount(), 10);
    EXPECT_EQ(Grid().property("tag").toInt(), 1);
    EXPECT_EQ(window->Readings().CommentColumn(), 9);
    EXPECT_EQ(CellText(8, 0), "Code");
    EXPECT_EQ(CellText(9, 0), "Comment");
    // Code 1 is shown as resource text 17. The next line keeps the test from passing with both
    // sides empty.
    EXPECT_EQ(CellText(8, 1), GetResourceString(17));
    EXPECT_FALSE(CellText(8, 1).empty());
    EXPECT_EQ(CellText(9, 1), "Sleeping");
    EXPECT_EQ(CellText(2, 1), "  121");

    // The next second-generation test takes the shorter layout again.
    const std::string merlo2 = Download("merlo2.qvp", {JuneReading(4, 8, 0)});
    // Showing a second-generation study after the older one rebuilds the grid to 9 columns, with
    // the comment back at column 8.
    Show(merlo2);
    EXPECT_EQ(Grid().ColCount(), 9);
    EXPECT_EQ(Grid().property("tag").toInt(), 2);
    EXPECT_EQ(CellText(8, 0), "Comment");
    EXPECT_EQ(window->Readings().CommentColumn(), 8);
}

// Readings stored as valid or excluded without a pressure: statuses 0 and 1 with Sys or Dia 0; the last a
// Sys of 0 beside a Dia of 80, which stays 0 (no systolic), not 256.
std::vector<TBPRec> ReadingsWithoutPressure() {
    // Reading 1 is 0/0, reading 2 is a normal valid reading, reading 3 is excluded with Dia 0,
    // reading 4 is already status 2, and reading 5 is Sys 0 beside Dia 80.
    return {JuneReading(3, 8, 0, 0, 0, 70), JuneReading(3, 8, 30, 120, 80, 70),
            JuneReading(3, 9, 0, 125, 0, 70, bpsExcluded), JuneReading(3, 9, 30, 0, 0, 0, bpsNoBloodPressure),
            JuneReading(3, 10, 0, 0, 80, 70)};
}

TEST_F(ShowStudyTest, NoPressureUnderTheLeaseIsStoredAsStatus2InOneCommit) {
    const std::string path = Download("sys0.qvp", ReadingsWithoutPressure());
    ASSERT_EQ(TheStudyAccess().OpenForEdit(path, 1), StudyAccess::OpenResult::Opened);
    // The counters are reset after the open, so only the commits made by ShowStudy are counted.
    IniDocument::ResetProcessCounters();
    window->ShowStudy(StudyFile());
    // All three rewrites (readings 1, 3 and 5) go into a single commit.
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, 1u);
    EXPECT_EQ(Marks(), (std::vector<std::string>{"!", "", "!", "!", "!"}));
    // Every reading without a pressure is now status 2 on disk, whatever its stored status was;
    // the valid reading 2 keeps 0.
    EXPECT_EQ(FileStatuses(path), (std::vector<uint8_t>{2, 0, 2, 2, 2}));
    EXPECT_EQ(CellText(2, 5), "    0") << "a systolic byte of 0 is no systolic, not 256";
    TQuelvinProFile check;
    check.Open(path);  // a stored CRC that does not match would raise
    EXPECT_EQ(check.ReadStoredCRC(), check.CalcFileCRC());
    // No message box was raised by the rewrite.
    EXPECT_TRUE(Boxes.empty());

    // Nothing left to rewrite: showing again writes nothing.
    IniDocument::ResetProcessCounters();
    window->ShowStudy(StudyFile());
    // All readings already carry status 2, so the second show commits nothing.
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, 0u);
}

TEST_F(ShowStudyTest, NoPressureWithoutTheLeaseIsOnlyMarked) {
    const std::string path = Download("sys0.qvp", ReadingsWithoutPressure());
    const std::string before = testsupport::readBytes(path);
    // A read-only open takes no lease. The marks still appear, but the bytes on disk must not
    // change.
    TheStudyAccess().OpenReadOnly(path, 1);
    window->ShowStudy(StudyFile());
    EXPECT_EQ(Marks(), (std::vector<std::string>{"!", "", "!", "!", "!"}));
    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_FALSE(window->Form().btEdit_PatientInfo->isEnabled());
    EXPECT_FALSE(window->Form().btEdit_PhysicianInfo->isEnabled());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ShowStudyTest, AReadOnlyStudyIsShownWithoutEditOrRewrite) {
    const std::string path = Download("sys0.qvp", ReadingsWithoutPressure());
    // Write permission is removed for everyone. The open for edit still succeeds, but CanWrite
    // reports false, so the window neither rewrites the file nor enables editing.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = testsupport::readBytes(path);
    ASSERT_EQ(TheStudyAccess().OpenForEdit(path, 1), StudyAccess::OpenResult::Opened);
    window->ShowStudy(StudyFile());
    EXPECT_FALSE(TheStudyAccess().CanWrite());
    EXPECT_EQ(Marks(), (std::vector<std::string>{"!", "", "!", "!", "!"}));
    EXPECT_EQ(testsupport::readBytes(path), before);
    EXPECT_FALSE(window->Form().btEdit_PatientInfo->isEnabled());
    EXPECT_FALSE(window->Form().btEdit_PhysicianInfo->isEnabled());
    EXPECT_FALSE(window->StartPictureShown());
    EXPECT_TRUE(Boxes.empty());

    // The dialog is not offered through the command either.
    std::vector<std::string> asked;
    // Records any request for the dialog. The command route has to stay closed too, not just the
    // button.
    Services.On.ShowPatientInfoDialog = [&](TfrmMain&, const std::string&, const std::string&, int) {
        asked.push_back("dialog");
        return true;
    };
    window->RunCommand("btEdit_PatientInfo");
    EXPECT_TRUE(asked.empty());
}

TEST_F(ShowStudyTest, ShowingSetsUpTheComparisonAndThePages) {
    const std::string one = Download("one.qvp", {JuneReading(3, 8, 0)});
    const std::string two = Download("two.qvp", {JuneReading(3, 8, 0)}, 2);
    struct Case {
        std::string path;
        int32_t test;
        bool compareEnabled;
    };
    // A one-test file leaves comparison disabled. The two-test file enables it whichever test is
    // shown.
    for (const Case& c : {Case{one, 1, false}, Case{two, 2, true}, Case{two, 1, true}}) {
        SCOPED_TRACE(c.path + " test " + std::to_string(c.test));
        // Before each show, Difference is enabled and checked and the statistics page is brought
        // current. The checks after the show then reflect what showing resets.
        window->Form().rbDifference->setEnabled(true);
        window->Form().rbDifference->setChecked(true);
        window->StatisticsPage().Current();
        Show(c.path, c.test);
        EXPECT_EQ(window->Form().btGetCompStudy->isEnabled(), c.compareEnabled);
        EXPECT_TRUE(window->Form().rbHourlyAverages->isChecked());
        EXPECT_FALSE(window->Form().rbBothStudies->isEnabled());
        EXPECT_FALSE(window->Form().rbDifference->isEnabled());
        // The comparison study starts as the shown study itself, same file and same test number.
        EXPECT_EQ(ComparisonStudyFile().FileName(), c.path);
        EXPECT_EQ(ComparisonStudyFile().TestNumber(), c.test);
        EXPECT_TRUE(window->StatisticsPage().Stale());
        EXPECT_FALSE(window->StartPictureShown());
        EXPECT_EQ(window->Form().PageControl->currentWidget(), window->Form().tabGraphTable);
        EXPECT_TRUE(window->Form().miClose->isEnabled());
        EXPECT_TRUE(window->Form().btEdit_PatientInfo->isEnabled());
        EXPECT_EQ(window->GraphBP()->Graph->Graph().ReadingCount(), 1);
    }

    // The automation start mode leaves the start picture up.
    window->CloseStudy();
    window->SetAutomationMode(true);
    Show(one);
    EXPECT_TRUE(window->StartPictureShown());
    window->SetAutomationMode(false);
}

TEST_F(ShowStudyTest, HourlyAverageLinesComeBackWhenNoneIsChecked) {
    const std::string path = Download("one.qvp", {JuneReading(3, 8, 0)});
    ModelGrid& hourly = *window->GridHourlyAvgs();
    // Clearing every average column from 2 to 7 leaves no line checked. Showing then brings back
    // the configured lines: Sys and Dia by default.
    for (int column = 2; column <= 7; ++column) hourly.SetHeaderChecked(column, false);
    Show(path);
    EXPECT_EQ(window->Hourly().GetAvgGraphLines(), (TAvgGraph{agSys, agDia}));

    ConfigFile().SetHourlyAvgSys(false);
    // The previous show re-checked lines, so they are cleared again. With HourlyAvgSys off, only
    // Dia comes back.
    for (int column = 2; column <= 7; ++column) hourly.SetHeaderChecked(column, false);
    Show(path);
    EXPECT_EQ(window->Hourly().GetAvgGraphLines(), (TAvgGraph{agDia}));

    // Here one column stays checked (column 6), so the show keeps the user's choice: only agPP,
    // and no defaults are added.
    hourly.SetHeaderChecked(3, false);
    hourly.SetHeaderChecked(6, true);
    Show(path);
    EXPECT_EQ(window->Hourly().GetAvgGraphLines(), (TAvgGraph{agPP}));
}

TEST_F(ShowStudyTest, MonitorModelText) {
    struct Case {
        const char* name;
        std::function<void(TQuelvinProFile&)> configure;
        // The expected resource text number. Zero expects an empty model text.
        int text;  // 0: empty
    };
    // Older-model configurations differ only in the AmuType byte: type 1 gives text 362, any other
    // value text 361.
    const auto older = [](uint8_t type) {
        return [type](TQuelvinProFile& f) {
            TKestrelboxConfigRec k = testsupport::KestrelboxConfig(7, 0, 22, 30);
            k[KestrelboxConfigOfs::AmuType] = type;
            f.SetKestrelboxConfig(k);
        };
    };
    // Second-generation subtypes 0 and 1 give texts 383 and 384. Subtype 2 and a file without any
    // configuration give an empty text.
    const auto merlo2 = [](uint8_t subtype) {
        return [subtype](TQuelvinProFile& f) {
            f.SetMerlo2Config(testsupport::Merlo2Config(7, 22));
            f.SetMerlo2Subtype(subtype);
        };
    };
    const Case cases[] = {
        {"older type one", older(1), 362},
        {"older other", older(0), 361},
        {"first generation", [](TQuelvinProFile& f) { f.SetMerlo1Config(TMerlo1ConfigRec{}); }, 382},
        {"second generation 0", merlo2(0), 383},
        {"second generation 1", merlo2(1), 384},
        {"second generation 2", merlo2(2), 0},
        {"no configuration", [](TQuelvinProFile&) {}, 0},
    };
    // Numbers the files so each case writes and opens a file of its own.
    int k = 0;
    for (const Case& c : cases) {
        const std::string path = Path("model" + std::to_string(k++) + ".qvp");
        {
            Maker maker(path);
            // The configuration is set before the readings are written, in the same maker.
            c.configure(maker.file);
            testsupport::WriteReadings(maker.file, {JuneReading(3, 8, 0)});
        }
        Show(path);
        EXPECT_EQ(window->GetMonitorModelText(), c.text == 0 ? "" : GetResourceString(c.text)) << c.name;
        if (c.text != 0) {
            EXPECT_FALSE(GetResourceString(c.text).empty());
        }
    }
}

TEST_F(ShowStudyTest, CloseFreesTheStudyAndItsLease) {
    const std::string path = Download("one.qvp", {JuneReading(3, 8, 0)});
    Show(path);
    // The lease is a file beside the study, named with ".lease". It exists while the study is
    // shown under the lease.
    const std::string lock = path + ".lease";
    ASSERT_TRUE(fs::exists(lock));
    window->Form().miClose->trigger();
    EXPECT_FALSE(window->Form().miClose->isEnabled());
    EXPECT_FALSE(window->Form().sbtPrint->isEnabled());
    EXPECT_FALSE(window->Form().btEdit_PatientInfo->isEnabled());
    EXPECT_TRUE(window->StartPictureShown());
    // Closing closes the comparison study as well, removes the lease file and leaves no current
    // lease.
    EXPECT_FALSE(StudyFile().IsOpen());
    EXPECT_FALSE(ComparisonStudyFile().IsOpen());
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ(CurrentFileLease(), nullptr);
}

TEST_F(ShowStudyTest, OpenCommandShowsWhatTheBrowserOpened) {
    const std::string path = Download("one.qvp", {JuneReading(3, 8, 0), JuneReading(3, 8, 30)});
    {
        // The same path is reopened by a maker to add one enabled caliper spanning the two
        // readings. No lease is needed because the window has not opened the file yet.
        Maker maker(path);
        TCalipersList calipers;
        TCalipersRec caliper;
        caliper.Name = "Morning";
        caliper.StartTime = testsupport::TimeOf(JuneReading(3, 8, 0));
        caliper.StopTime = testsupport::TimeOf(JuneReading(3, 8, 30));
        caliper.Enabled = true;
        calipers.Add(caliper);
        maker.file.SaveCalipers(calipers);
    }
    bool chosen = false;
    Services.On.OpenPatientFile = [&](TfrmMain&) {
        Calls.push_back("OpenPatientFile");
        return chosen && TheStudyAccess().OpenForEdit(path, 1) == StudyAccess::OpenResult::Opened;
    };
    // The awake-threshold label is filled only once a study is shown, so it tells whether the show
    // ran.
    const auto labelled = [this] { return !window->Form().lblAwakeThreshold->text().isEmpty(); };
    ASSERT_FALSE(labelled());

    // Cancelled: nothing changes.
    window->Form().miOpen->trigger();
    EXPECT_EQ(Calls, std::vector<std::string>{"OpenPatientFile"});
    EXPECT_FALSE(labelled());
    EXPECT_TRUE(window->StartPictureShown());

    Calls.clear();
    chosen = true;
    // The last page of the graph controls is selected before opening; after the show the
    // thresholds tab is current.
    window->Form().pageGraphControls->setCurrentIndex(window->Form().pageGraphControls->count() - 1);
    Calls.clear();
    // The BP-data button goes through the same browser call as the Open menu item.
    window->Form().sbtBPData->trigger();
    EXPECT_EQ(Calls, std::vector<std::string>{"OpenPatientFile"});
    EXPECT_TRUE(labelled());
    EXPECT_FALSE(window->StartPictureShown());
    EXPECT_EQ(window->Form().pageGraphControls->currentWidget(), window->Form().tabThresholds);
    // Three rows are the header and the two readings.
    EXPECT_EQ(Grid().RowCount(), 3);
    // The study's calipers are loaded and the drop-down filled from them, none selected.
    ASSERT_NE(window->Calipers().List(), nullptr);
    EXPECT_EQ(window->Calipers().List()->Count(), 1);
    EXPECT_EQ(window->Form().comboCalipersNames->count(), 1);
    // The caliper list is loaded, but index -1 means the drop-down has no selection after the
    // show.
    EXPECT_EQ(window->Form().comboCalipersNames->currentIndex(), -1);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ShowStudyTest, AReadingThatRaisesReachesTheExceptionBox) {
    const std::string path = Path("damaged.qvp");
    {
        Maker maker(path);
        maker.file.SetMerlo2Config(testsupport::Merlo2Config(7, 22));
        testsupport::WriteReadings(maker.file, {JuneReading(3, 8, 0), JuneReading(3, 8, 30)});
        TNewINIFile& ini = *maker.file.GetIniFile();
        std::string hex = ini.ReadTaggedString("TEST 1", "2", "");
        // The two hex characters at offset 28 are changed so they always differ: "00" becomes
        // "01", anything else becomes "00".
        hex = hex.substr(0, 28) + (hex.substr(28, 2) == "00" ? "01" : "00");  // wrong checksum
        ini.WriteTaggedString("TEST 1", "2", hex);
    }
    Services.On.OpenPatientFile = [&](TfrmMain&) {
        return TheStudyAccess().OpenForEdit(path, 1) == StudyAccess::OpenResult::Opened;
    };
    window->Form().miOpen->trigger();
    // The failure comes as exactly one box, and its text names reading 2.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find("rec:   2"), std::string::npos) << Boxes[0];
    EXPECT_EQ(StudyFile().FileName(), path);  // still open under its lease; nothing written
}

// The browser's open of a file with a wrong CRC closed the study and freed its lease: the window does not go
// on showing the study before it.
TEST_F(ShowStudyTest, AFailedOpenLeavesTheStartPicture) {
    // The damaged file gets its comment changed after the download was written with its CRC, so
    // the stored CRC no longer matches.
    const std::string shown = Download("shown.qvp", {JuneReading(3, 8, 0)});
    const std::string damaged = Download("damaged.qvp", {JuneReading(4, 8, 0)});
    {
        Maker spoiler(damaged);
        spoiler.file.SetReadingComment(1, "changed after the CRC");
    }
    Show(shown);
    ASSERT_FALSE(window->StartPictureShown());
    Services.On.OpenPatientFile = [&](TfrmMain&) {
        return TheStudyAccess().OpenForEdit(damaged, 1) == StudyAccess::OpenResult::Opened;
    };
    window->Form().miOpen->trigger();
    EXPECT_EQ(Boxes.size(), 1u);
    // After the failed open, the study shown before is gone as well. The start picture is up, the
    // close and edit controls are off, and neither lease file remains.
    EXPECT_TRUE(window->StartPictureShown());
    EXPECT_FALSE(window->Form().miClose->isEnabled());
    EXPECT_FALSE(window->Form().btEdit_PatientInfo->isEnabled());
    EXPECT_FALSE(StudyFile().IsOpen());
    EXPECT_FALSE(fs::exists(shown + ".lease"));
    EXPECT_FALSE(fs::exists(damaged + ".lease"));
}

TEST_F(ShowStudyTest, OpenEndsACellEditFirst) {
    const std::string path = Download("one.qvp", {JuneReading(3, 8, 0)});
    Show(path);
    // The window is shown so that the grid's cell editor can actually open.
    window->show();
    Grid().setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The comment column is the one that edits.
    const QModelIndex item = Grid().model()->index(0, window->Readings().CommentColumn());
    ASSERT_TRUE(item.isValid());
    Grid().setCurrentIndex(item);
    Grid().edit(item);
    QApplication::processEvents();
    // The edit is confirmed open before the command runs, so the "not editing" answer comes from
    // OpenStudyFile ending it before it asks the browser.
    ASSERT_TRUE(Grid().Editing());
    Services.On.OpenPatientFile = [&](TfrmMain&) {
        Calls.push_back(Grid().Editing() ? "editing" : "not editing");
        return false;
    };
    window->OpenStudyFile();
    EXPECT_EQ(Calls, std::vector<std::string>{"not editing"});
}

TEST_F(ShowStudyTest, EditButtonsAskTheDialogUnderTheLease) {
    const std::string path = Path("patient.qvp");
    {
        Maker maker(path);
        TQuelvinProPatientData patient;
        patient.Name = "Doe, Jane";
        patient.ID = "P-17";
        maker.file.SetPatientData(patient);
        testsupport::WriteReadings(maker.file, {JuneReading(3, 8, 0)});
    }
    Show(path);
    std::vector<std::string> asked;
    bool ok = false;
    // The dialog receives name, ID and page. On acceptance it changes the referring physician in
    // the study, which lets the test see whether the window refills its fields afterwards.
    Services.On.ShowPatientInfoDialog = [&](TfrmMain&, const std::string& name, const std::string& id,
                                            int page) {
        asked.push_back(name + "|" + id + "|" + std::to_string(page));
        if (ok) StudyFile().SetReferringPhysician("Dr. Changed");
        return ok;
    };
    ASSERT_TRUE(window->Form().btEdit_PatientInfo->isEnabled());
    window->Form().btEdit_PatientInfo->click();
    window->Form().btEdit_PhysicianInfo->click();
    // The patient button passes the stored name and ID with page 0. The physician button passes
    // "*" for both with page 1.
    EXPECT_EQ(asked, (std::vector<std::string>{"Doe, Jane|P-17|0", "*|*|1"}));
    EXPECT_NE(ToCp1252(window->Form().txtReferringPhysician->text()),
              "Dr. Changed");  // cancelled: not filled

    ok = true;
    window->Form().btEdit_PhysicianInfo->click();
    // Only an accepted dialog makes the window refill the physician field from the study.
    EXPECT_EQ(ToCp1252(window->Form().txtReferringPhysician->text()), "Dr. Changed");
}

// The readings page as the user sees it, drawn on the offscreen screen; QUELVIN_SHOW_STUDY_PNG names a file
// to keep the picture in. The graph's paint handler comes with the readings page's own work: here a line
// graph with its grid stands in for it, and the frame has the program's margins.
TEST_F(ShowStudyTest, ReadingsPageIsDrawn) {
    TFrameGraph& frame = *window->GraphBP();
    // The program's margins around the plot area: left, bottom and top.
    frame.AxisLeft = 64;
    frame.AxisBottom = 40;
    frame.AxisTop = 30;
    frame.Graph->SetPaintHandler([&frame](Canvas& canvas) {
        PaintLineGraph(frame.Graph->Graph(), canvas);
        PaintGrid(frame.Graph->Graph(), canvas);
    });
    std::vector<TBPRec> readings;
    for (int i = 0; i < 64; ++i) readings.push_back(testsupport::VariedReading(i, 3, 20));
    // Reading index 5 is the sixth reading, so its row in the grid is 6 and it carries the "!"
    // checked at the end.
    readings[5].Sys = 0;
    readings[5].Dia = 0;
    readings[9].Status = bpsExcluded;
    const std::string path = Download("day.qvp", readings);
    window->show();
    Show(path);
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    // The picture is saved only when the variable is set. Otherwise the test only inspects the
    // graph's own picture.
    if (const char* keep = std::getenv("QUELVIN_SHOW_STUDY_PNG")) shot.save(QString::fromLocal8Bit(keep));
    const QImage& graph = window->GraphBP()->Graph->Picture();
    ASSERT_FALSE(graph.isNull());
    int coloured = 0;
    // Every second pixel in each direction is sampled. Only pixels with a saturation above 80
    // count, so white and greys do not add to the total.
    for (int y = 0; y < graph.height(); y += 2)
        for (int x = 0; x < graph.width(); x += 2)
            if (QColor(graph.pixel(x, y)).saturation() > 80) ++coloured;
    EXPECT_GT(coloured, 50);
    EXPECT_EQ(CellText(0, 6), "!");
}

}  // namespace
