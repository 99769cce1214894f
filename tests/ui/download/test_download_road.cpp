// The download road's flows as tables: real study files, leases and index in a temporary folder, every box
// answered from a script, the monitors and the window's dialogs recorded. A forked child plays another
// program holding a file; a small script in a temporary program folder plays the splitter.
#include "clinic/download/DownloadRoad.h"

#include "clinic/study/StudyAccess.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/FileLease.h"
#include "core/studyfile/PatientFileList.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Exceptions.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"

#include "clinic/study/StudyAccessReset.h"
#include "support/LeaseHeldElsewhere.h"
#include "support/QtApp.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <sys/stat.h>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::LeaseHeldElsewhere;
using testsupport::readBytes;

namespace {

// The answers the scripted message responder gives to question boxes; kClosed is also what Next
// returns once a script has run out, so an unscripted question counts as closed.
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kClosed = 2;

// The monitors: a dialog result, the patient texts, and a saver that writes a test of three readings.
class FakeMonitors : public RoadMonitors {
public:
    // Returned by both transfer dialogs unless DialogThrows is set; the tests use 2 for a failed
    // transfer and 3 for an aborted one.
    int DialogResult = 1;
    // Dialog records the call and the watch state before it throws, so a throwing dialog still
    // leaves its entries for the activity-watch test to check.
    bool DialogThrows = false;
    // Returned unchanged as the patient's name; the older-model test gives the ID a trailing blank
    // to show that the text is not trimmed.
    std::string Name = "Doe, Jane";
    std::string ID = "J-1";
    // One "upload" or "download" per dialog shown; it stays empty when a road never opens a
    // dialog.
    std::vector<std::string> Calls;
    std::vector<bool> WatchOffInDialog;  // the activity watch seen by each dialog
    // The fixture's SetUp makes this read the host's watch state; while it is unset,
    // WatchOffInDialog gets no entries.
    std::function<bool()> WatchIsOff;
    std::vector<std::string> Saved;  // files the saver wrote
    // Whether the study access allowed writing the file when the save began; it is pushed before a
    // failing save throws, so failed saves are counted too.
    std::vector<bool> MayWriteAtSave;
    int FailingSaves = 0;  // saves that raise before writing anything

    int ShowUploadDialog(MonitorModel) override { return Dialog("upload"); }
    int ShowDownloadDialog(MonitorModel) override { return Dialog("download"); }
    std::string GetPatientName(MonitorModel) override { return Name; }
    std::string GetPatientID(MonitorModel) override { return ID; }
    // The readings written do not depend on the BeforeReadings passed in; every successful save
    // appends the same three readings.
    void SaveDownload(MonitorModel, TQuelvinProFile& study, const std::string& fileName,
                      const BeforeReadings&) override {
        MayWriteAtSave.push_back(TheStudyAccess().MayWrite(fileName));
        // Counts down, so with FailingSaves = 1 only the first save raises and the next choice is
        // saved normally.
        if (FailingSaves > 0) {
            --FailingSaves;
            throw Exception("disk full");
        }
        testsupport::SaveDownload(study, fileName, 3,
                                  [](int i) { return testsupport::JuneReading(15, 9, i); });
        // Only saves that got past the failure check are listed here, so a failed save leaves no
        // trace in Saved.
        Saved.push_back(fileName);
    }

private:
    // The order matters: the call is logged, then the watch state is sampled, then the throw or
    // the result comes.
    int Dialog(const char* name) {
        Calls.push_back(name);
        if (WatchIsOff) WatchOffInDialog.push_back(WatchIsOff());
        if (DialogThrows) throw Exception("cable pulled");
        return DialogResult;
    }
};

class DownloadRoadTest : public ::testing::Test {
protected:
    // The Qt app, the test keys and the access guards come first because later steps open studies
    // and show boxes; the config is opened before its setters run.
    void SetUp() override {
        testsupport::EnsureQtApp();
        testsupport::InstallTestKeys();
        TheStudyAccess().InstallGuards();
        // Ids missing from Texts come back as "text N", which is why the tests match boxes such as
        // "text 66|" and "|text 65".
        SetResourceTextSource([this](int n) {
            const auto found = Texts.find(n);
            return found != Texts.end() ? found->second : "text " + std::to_string(n);
        });
        folder = dir.file("patients");
        // The trailing slash lets InstallSplitter and SplitterArgs join names directly onto the
        // folder.
        programFolder = dir.file("program") + "/";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(programFolder);
        ConfigFile().Open(dir.file("quelcfg32.ini"));
        ConfigFile().SelectConfig("Default");
        // Device 3 is the default flow; tests that need another model set the device themselves.
        ConfigFile().SetDevice(3);
        ConfigFile().SetPatientFilePath(folder);
        // Every box is logged as "caption|text"; only confirmation boxes use the script, and all
        // other boxes are answered 1.
        SetMessageResponder([this](const MessageRequest& box) {
            // A box without a caption shows one blank.
            const std::string caption = box.Caption == " " ? std::string() : ToCp1252(box.Caption);
            Boxes.push_back(caption + "|" + ToCp1252(box.Text));
            // Informational boxes never use up a scripted answer, so Answers holds questions only.
            if (box.Kind != MessageKind::Confirmation) return 1;
            return Next(Answers);
        });
        // The monitors see the watch as off exactly when the host's WatchActivity was last called
        // with false.
        monitors.WatchIsOff = [this] { return !watching; };
    }
    // The responder and the text source capture this fixture, so they are cleared before it is
    // destroyed, and the access and config are reset so the next test starts fresh.
    void TearDown() override {
        SetMessageResponder({});
        testsupport::ResetStudyAccess();
        ConfigFile().Open("");
        SetResourceTextSource({});
    }

    // Pops the next scripted answer. An empty deque gives kClosed (2); for PatientAnswers that is
    // not 1, so a missing patient answer means cancelled.
    static int Next(std::deque<int>& answers) {
        if (answers.empty()) return kClosed;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Each callback logs to Events in call order, and the tests compare these sequences or look
    // for single entries.
    RoadHost Host() {
        RoadHost host;
        // Keeps watching in step so that FakeMonitors can report the watch state from inside a
        // dialog.
        host.WatchActivity = [this](bool on) {
            watching = on;
            Events.push_back(on ? "watch on" : "watch off");
        };
        host.RestartAutoLogoff = [this] { Events.push_back("restart"); };
        // Picks are taken in order; an empty deque makes the browser return false, as if it had
        // been cancelled.
        host.PickPatientFile = [this](std::string& path) {
            Events.push_back("pick");
            if (Picks.empty()) return false;
            path = Picks.front();
            Picks.pop_front();
            return true;
        };
        // The logged prefix shows what the road passed in; once Names runs out, the name dialog
        // counts as cancelled.
        host.AskPatientFileName = [this](const std::string& prefix, std::string& fileName) {
            Events.push_back("ask name " + prefix);
            if (Names.empty()) return false;
            fileName = Names.front();
            Names.pop_front();
            return true;
        };
        // Logs the name, the ID and the base name of the study loaded at that moment, and records
        // whether it may be written under the current claim; only an answer of 1 is OK.
        host.ShowPatientInfoDialog = [this](const std::string& name, const std::string& id) {
            Events.push_back("patient " + name + "|" + id + "|" + Base(StudyFile().FileName()));
            LeaseAtPatientDialog.push_back(TheStudyAccess().MayWrite(StudyFile().FileName()));
            return Next(PatientAnswers) == 1;
        };
        host.EnableWindow = [this](bool enabled) { Events.push_back(enabled ? "enabled" : "disabled"); };
        return host;
    }

    // Each road gets a new host built from the fixture; a test may still replace callbacks through
    // road.Host() before running a flow.
    DownloadRoad MakeRoad() {
        return DownloadRoad(monitors, Host(), StudyFile(), ConfigFile(), programFolder);
    }

    // A study file in the patient folder with its patient and `tests` tests of three readings.
    std::string MakeStudy(const std::string& name, const std::string& patient, const std::string& id,
                          int tests = 1) {
        // The study is placed in the configured patient folder, so the road's search over that
        // folder finds it.
        const std::string path = folder + "/" + name;
        testsupport::WritePatientStudy(path, patient, id, tests);
        return path;
    }
    // The study shown before the download, under the current lease, on test 2.
    std::string ShowStudyBefore() {
        // Two tests, opened on test 2, so the restore checks can tell it apart from a study that
        // is opened fresh.
        const std::string path = MakeStudy("shown.qvp", "Shown, Sam", "S-9", 2);
        EXPECT_EQ(TheStudyAccess().OpenForEdit(path, 2), StudyAccess::OpenResult::Opened);
        return path;
    }
    // A splitter that writes its arguments, one "[...]" each, to args.txt beside it.
    void InstallSplitter(const std::string& waitFor = "") {
        // The script takes the splitter's name in the program folder, where the road looks for it.
        const std::string script = programFolder + DownloadRoad::kSplitterName;
        std::ofstream out(script, std::ios::binary);
        out << "#!/bin/sh\n";
        // With waitFor set, the script polls every 0.02 s until that file exists, so a test can
        // keep it running as long as it needs.
        if (!waitFor.empty()) out << "while [ ! -e '" << waitFor << "' ]; do sleep 0.02; done\n";
        // Each argument is written in its own brackets and each run ends with a newline, so blanks
        // and quotes inside one argument stay visible and a second run would add a second line.
        out << "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" << programFolder << "args.txt'\n"
            << "echo >> '" << programFolder << "args.txt'\n";
        out.close();
        ::chmod(script.c_str(), 0755);
    }
    std::string SplitterArgs() const { return readBytes(programFolder + "args.txt"); }

    static std::string Base(const std::string& path) {
        return std::filesystem::path(path).filename().string();
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    // The lock files left in the patient folder.
    std::vector<std::string> Leases() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".lease") found.push_back(entry.path().filename().string());
        return found;
    }
    // rfind at position 0 only matches a prefix: with "text 66|" it counts the match questions and
    // nothing that merely contains that text.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& box : Boxes) n += box.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Pads but never truncates; "Doe, Jane J-1" is 13 characters, so a width of 56 adds 43 blanks.
    static std::string Padded(std::string text, size_t width) {
        text.resize(std::max(width, text.size()), ' ');
        return text;
    }

    testsupport::TempDir dir;
    std::string folder;
    std::string programFolder;
    // The "%s" texts have the path put in, so a successful save shows as "|saved in " followed by
    // the file's path.
    std::map<int, std::string> Texts = {
        {178, ".qvp"}, {225, "yyyymmdd-hhnn-"}, {490, "Xtract"}, {163, "saved in %s"}, {509, "%s in use"}};
    FakeMonitors monitors;
    // Starts as on, matching the state before any flow turns the watch off.
    bool watching = true;
    std::deque<int> Answers;         // question boxes, in order; closed when used up
    std::deque<int> PatientAnswers;  // 1 OK, else cancelled; cancelled when used up
    std::deque<std::string> Picks;
    std::deque<std::string> Names;
    std::vector<std::string> Boxes;  // "caption|text"
    std::vector<std::string> Events;
    std::vector<bool> LeaseAtPatientDialog;
};

// The caption of the new-file question; its text is the padded patient line.
const std::string kQuestion67 = "text 67|";

// ---- matching and the splitter
// ------------------------------------------------------------------------------

TEST_F(DownloadRoadTest, TwoFilesOfOnePatientRunTheSplitterOnTheFirstAndOfferNothing) {
    struct Row {
        std::string letterText;
        std::string expectedLetter;
    };
    // The splitter's second argument follows text 490: "Xtract" gives "X" and an empty text gives
    // "E".
    for (const Row& row : {Row{"Xtract", "X"}, Row{"", "E"}}) {
        SCOPED_TRACE(row.expectedLetter);
        // The folder and args.txt are cleared on every pass so that each row's splitter run is
        // seen alone.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::remove(programFolder + "args.txt");
        Texts[490] = row.letterText;
        const std::string first = MakeStudy("a.qvp", "Doe, Jane", "J-1", 2);
        MakeStudy("b.qvp", "Doe, Jane", "J-1");
        InstallSplitter();
        Boxes.clear();
        Events.clear();
        Answers = {kClosed, kYes};  // the new-file question closed, then the abandon question
        DownloadRoad road = MakeRoad();
        EXPECT_FALSE(road.DownloadMerlo2());
        // The splitter ran once, on the first of the two studies, the one with two tests.
        EXPECT_EQ(SplitterArgs(), "[" + first + "][" + row.expectedLetter + "]\n");
        EXPECT_EQ(Count("text 66|"), 0) << "nothing offered in the splitter's pass";
        ASSERT_GE(Boxes.size(), 1u);
        // The new-file question is the first box, so no match was offered before it.
        EXPECT_EQ(Boxes[0], kQuestion67 + Padded("Doe, Jane J-1", 56));
        EXPECT_NE(std::find(Events.begin(), Events.end(), "disabled"), Events.end());
        // The window was disabled while the splitter ran and is enabled again at the end.
        EXPECT_EQ(Events.back(), "enabled") << "the window comes back after the splitter";
    }
}

// With no script installed, the road reports the study's path under text 482, and the questions
// follow as if the splitter had run.
TEST_F(DownloadRoadTest, AMissingSplitterIsReportedAndTheQuestionsGoOn) {
    const std::string first = MakeStudy("a.qvp", "Doe, Jane", "J-1", 2);
    MakeStudy("b.qvp", "Doe, Jane", "J-1");
    Answers = {kClosed, kYes};
    DownloadRoad road = MakeRoad();
    EXPECT_FALSE(road.DownloadMerlo2());
    ASSERT_GE(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0], "|text 482\n" + first);
    EXPECT_EQ(Boxes[1], kQuestion67 + Padded("Doe, Jane J-1", 56));
}

TEST_F(DownloadRoadTest, TheSplitterGetsANameWithQuotesAndBlanksAsOneArgument) {
    // A single quote, double quotes, blanks and "$(x)" must reach the script intact as one
    // argument.
    const std::string odd = folder + "/it's a \"b\" $(x).qvp";
    std::ofstream(odd) << "x";
    InstallSplitter();
    DownloadRoad road = MakeRoad();
    EXPECT_TRUE(road.RunStudySplitter(odd));
    EXPECT_EQ(SplitterArgs(), "[" + odd + "][X]\n");
}

TEST_F(DownloadRoadTest, ASecondSplitterCallWhileOneRunsDoesNothing) {
    const std::string study = MakeStudy("a.qvp", "Doe, Jane", "J-1");
    const std::string go = programFolder + "go";
    InstallSplitter(go);
    DownloadRoad road = MakeRoad();
    // It starts true, so a timer that never fires cannot pass the test by accident.
    bool secondStarted = true;
    // The timer can only fire while the first call is still waiting for the splitter; it makes a
    // second call, then creates "go" so the script can finish.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(road.SplitterRunning());
        secondStarted = road.RunStudySplitter(study);
        std::ofstream(go) << "go";
    });
    EXPECT_TRUE(road.RunStudySplitter(study));
    EXPECT_FALSE(secondStarted);
    EXPECT_FALSE(road.SplitterRunning());
    // A single line in args.txt shows that the script ran once.
    EXPECT_EQ(SplitterArgs(), "[" + study + "][X]\n") << "started once";
}

TEST_F(DownloadRoadTest, MatchesAreOfferedInOrderUntilOneIsTaken) {
    struct Row {
        const char* name;
        std::deque<int> answers;
        int offered;          // text 66 questions asked
        const char* savedTo;  // "" when nothing was saved
    };
    const std::vector<Row> rows = {
        {"Yes on the second", {kNo, kYes}, 2, "m2.qvp"},
        {"closed on the first", {kClosed, kClosed, kYes}, 1, ""},
        {"No to all three", {kNo, kNo, kNo, kClosed, kYes}, 3, ""},
    };
    // Three studies match the monitor's name and ID; "other.qvp" differs only in its ID and is
    // never offered.
    MakeStudy("m1.qvp", "Doe, Jane", "J-1");
    MakeStudy("m2.qvp", "Doe, Jane", "J-1");
    MakeStudy("m3.qvp", "Doe, Jane", "J-1");
    MakeStudy("other.qvp", "Doe, Jane", "J-2");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Boxes.clear();
        monitors.Saved.clear();
        Answers = row.answers;
        PatientAnswers = {1};
        DownloadRoad road = MakeRoad();
        // An empty savedTo means the flow ends without saving and returns false.
        EXPECT_EQ(road.DownloadMerlo2(), *row.savedTo != 0);
        EXPECT_EQ(Count("text 66|"), row.offered);
        ASSERT_GE(Boxes.size(), 1u);
        // Whatever the answers, the first offer is always m1.qvp, padded to 45 characters.
        EXPECT_EQ(Boxes[0], "text 66|" + Padded("Doe, Jane J-1 - m1.qvp", 45));
        if (*row.savedTo != 0) {
            EXPECT_EQ(monitors.Saved, std::vector<std::string>{folder + "/" + row.savedTo});
        } else {
            EXPECT_TRUE(monitors.Saved.empty());
            // When no match is taken, the new-file question comes once and is then closed, leading
            // to the abandon question.
            EXPECT_EQ(Count(kQuestion67), 1) << "the new-file question follows";
        }
    }
}

// ---- no match: new names, the browser, the abandon question ----------------------------------------------

TEST_F(DownloadRoadTest, YesMakesANewNameInThePatientFolderWithThePrefix) {
    struct Row {
        bool prepend;
        std::string text;
        std::string pattern;
    };
    const std::vector<Row> rows = {
        {true, "ABC", "ABC-\\d{8}-\\d{4}-\\d+\\.qvp"},
        {true, "", "\\d{8}-\\d{4}-\\d+\\.qvp"},
        {false, "ABC", "\\d{8}-\\d{4}-\\d+\\.qvp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        // Only a true prepend flag with a non-empty text adds the prefix and its dash to the
        // timestamped name.
        ConfigFile().SetPrependPatientFileName(row.prepend);
        ConfigFile().SetPatientFilePrependText(row.text);
        monitors.Saved.clear();
        Answers = {kYes};
        PatientAnswers = {1};
        DownloadRoad road = MakeRoad();
        ASSERT_TRUE(road.DownloadMerlo2());
        ASSERT_EQ(monitors.Saved.size(), 1u);
        const std::filesystem::path saved(monitors.Saved[0]);
        EXPECT_EQ(saved.parent_path().string(), folder);
        EXPECT_TRUE(std::regex_match(saved.filename().string(), std::regex(row.pattern))) << saved;
    }
}

TEST_F(DownloadRoadTest, ACancelledNameDialogStartsTheMatchingAgain) {
    // With the name prompt on, a cancelled name dialog sends the flow back to matching, so the
    // new-file question is asked twice.
    ConfigFile().SetPromptForPatientFileName(true);
    ConfigFile().SetPrependPatientFileName(true);
    ConfigFile().SetPatientFilePrependText("ABC");
    Answers = {kYes, kYes};
    PatientAnswers = {1};
    DownloadRoad road = MakeRoad();
    // The first name dialog is cancelled, the second answers a name.
    int asked = 0;
    // This replaces the host callback after the road was built, so the road must call through the
    // host it returns here.
    road.Host().AskPatientFileName = [&](const std::string& prefix, std::string& fileName) {
        EXPECT_EQ(prefix, "ABC-");
        if (++asked == 1) return false;
        fileName = folder + "/named.qvp";
        return true;
    };
    EXPECT_TRUE(road.DownloadMerlo2());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Count(kQuestion67), 2);
    EXPECT_EQ(monitors.Saved, std::vector<std::string>{folder + "/named.qvp"});
}

TEST_F(DownloadRoadTest, TheBrowsersFileIsShownWithStarsAndItsCancelAsksToAbandon) {
    const std::string picked = MakeStudy("picked.qvp", "Roe, Rick", "R-2");
    // No, browser OK: the patient dialog keeps the file's own values.
    Answers = {kNo};
    Picks = {picked};
    PatientAnswers = {1};
    {
        DownloadRoad road = MakeRoad();
        EXPECT_TRUE(road.DownloadMerlo2());
    }
    // For a file picked in the browser, the patient dialog shows stars rather than the monitor's
    // name and ID.
    EXPECT_NE(std::find(Events.begin(), Events.end(), "patient *|*|picked.qvp"), Events.end());
    EXPECT_EQ(monitors.Saved, std::vector<std::string>{picked});

    // No, browser cancelled, abandon Yes: text 65, the study shown before and its test back.
    TheStudyAccess().Close();
    const std::string shown = ShowStudyBefore();
    Boxes.clear();
    monitors.Saved.clear();
    Answers = {kNo, kYes};
    {
        DownloadRoad road = MakeRoad();
        EXPECT_FALSE(road.DownloadMerlo2());
    }
    // Text 65 ends an abandoned flow.
    EXPECT_EQ(Boxes.back(), "|text 65");
    EXPECT_EQ(StudyFile().FileName(), shown);
    EXPECT_EQ(StudyFile().TestNumber(), 2);
    EXPECT_TRUE(TheStudyAccess().CanWrite()) << "still under the lease it had";

    // No, browser cancelled, abandon No: a new file.
    Answers = {kNo, kNo};
    PatientAnswers = {1};
    {
        DownloadRoad road = MakeRoad();
        EXPECT_TRUE(road.DownloadMerlo2());
    }
    ASSERT_EQ(monitors.Saved.size(), 1u);
    EXPECT_NE(monitors.Saved[0], shown);
    // The abandoned pass left no lease on the study shown before, and the new file holds the only
    // one.
    EXPECT_TRUE(Leases().size() == 1u) << "only the new current lease";
}

// ---- the patient dialog cancelled
// ---------------------------------------------------------------------------

TEST_F(DownloadRoadTest, ACancelledPatientDialogFreesTheFilesLock) {
    const std::string shown = ShowStudyBefore();
    const std::string match = MakeStudy("match.qvp", "Doe, Jane", "J-1");
    // Abandon No: the matching runs again with the monitor's name and ID, and the same file can be taken
    // again because its lock went with the cancelled pass.
    Answers = {kYes, kNo, kYes};
    PatientAnswers = {2, 1};
    {
        DownloadRoad road = MakeRoad();
        EXPECT_TRUE(road.DownloadMerlo2());
    }
    EXPECT_EQ(Count("text 66|"), 2);
    EXPECT_EQ(Events[Events.size() - 1], "patient Doe, Jane|J-1|match.qvp");
    EXPECT_EQ(monitors.Saved, std::vector<std::string>{match});
    // After a successful save, the current lease is the one on the saved file.
    EXPECT_TRUE(TFileLease::Current()->Names(match));

    // Abandon Yes: its lock gone, the study shown before back.
    ASSERT_EQ(TheStudyAccess().OpenForEdit(shown, 2), StudyAccess::OpenResult::Opened);
    monitors.Saved.clear();
    // Take the match, cancel the patient dialog, then abandon Yes.
    Answers = {kYes, kYes};
    PatientAnswers = {2};
    {
        DownloadRoad road = MakeRoad();
        EXPECT_FALSE(road.DownloadMerlo2());
    }
    EXPECT_EQ(LeaseAtPatientDialog.back(), true) << "the dialog wrote under the file's claim";
    EXPECT_TRUE(monitors.Saved.empty());
    EXPECT_EQ(Leases(), std::vector<std::string>{"shown.qvp.lease"});
    EXPECT_EQ(StudyFile().FileName(), shown);
    EXPECT_EQ(StudyFile().TestNumber(), 2);
}

// ---- a file held by another program, a file that does not open
// ----------------------------------------------

TEST_F(DownloadRoadTest, AFileHeldElsewhereIsRefusedInEveryFlow) {
    const std::string held = MakeStudy("held.qvp", "Doe, Jane", "J-1");
    const std::string before = readBytes(held);
    // A child process holds the lease, so every flow must refuse the file and leave it unchanged.
    LeaseHeldElsewhere other(held);
    ASSERT_TRUE(other.Held());
    struct Row {
        int device;
        std::deque<int> answers;
        std::deque<std::string> picks;
    };
    const std::vector<Row> rows = {
        {3, {kYes, kClosed, kClosed, kYes}, {}},  // matched, refused, offered again (closed), abandon
        {2, {kYes, kClosed, kYes}, {}},           // matched once, refused, the new-file question, abandon
        {1, {kNo, kClosed, kYes}, {held}},        // picked, refused, asked again, abandon
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.device);
        ConfigFile().SetDevice(row.device);
        Boxes.clear();
        Answers = row.answers;
        Picks = row.picks;
        PatientAnswers = {1, 1};
        DownloadRoad road = MakeRoad();
        EXPECT_FALSE(road.DownloadStudy());
        // Each flow shows the "in use" box exactly once before falling back.
        EXPECT_EQ(Count("|" + held + " in use"), 1);
        EXPECT_TRUE(monitors.Saved.empty());
        EXPECT_TRUE(LeaseAtPatientDialog.empty()) << "no patient dialog for a refused file";
        EXPECT_EQ(Boxes.back(), "|text 65");
    }
    EXPECT_EQ(readBytes(held), before);
}

TEST_F(DownloadRoadTest, AFileThatDoesNotOpenGetsNothingAndTheNextChoiceGetsTheDownload) {
    const std::string bad = MakeStudy("bad.qvp", "Roe, Rick", "R-2");
    std::string bytes = readBytes(bad);
    bytes += "[EXTRA]\r\nKey=1\r\n";  // the stored CRC no longer matches
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << bytes;
    const std::string good = MakeStudy("good.qvp", "Roe, Rick", "R-2");
    // Both files are for another patient, so each No goes to the browser, which gives the bad file
    // first and then the good one.
    Answers = {kNo, kNo};
    Picks = {bad, good};
    PatientAnswers = {1};
    DownloadRoad road = MakeRoad();
    EXPECT_TRUE(road.DownloadMerlo2());
    EXPECT_EQ(readBytes(bad), bytes);
    // A file that fails to open keeps no lease and no changed bytes.
    EXPECT_FALSE(Exists(bad + ".lease"));
    EXPECT_EQ(monitors.Saved, std::vector<std::string>{good});
    ASSERT_GE(Boxes.size(), 2u);
    EXPECT_NE(Boxes[1].find("\n" + bad), std::string::npos) << Boxes[1];
}

TEST_F(DownloadRoadTest, AFailedSaveKeepsTheReadingsForTheNextChoice) {
    const std::string first = MakeStudy("first.qvp", "Roe, Rick", "R-2");
    const std::string bytes = readBytes(first);
    const std::string second = MakeStudy("second.qvp", "Roe, Rick", "R-2");
    monitors.FailingSaves = 1;
    Answers = {kNo, kNo};
    Picks = {first, second};
    PatientAnswers = {1, 1};
    DownloadRoad road = MakeRoad();
    EXPECT_TRUE(road.DownloadMerlo2());
    // The save error is reported with the file's path, and the file keeps its old bytes.
    EXPECT_EQ(Count("|disk full\n" + first), 1);
    EXPECT_EQ(readBytes(first), bytes);
    EXPECT_EQ(monitors.Saved, std::vector<std::string>{second});
    // The lease taken for the failed save is gone; only the file that got the readings holds one.
    EXPECT_EQ(Leases(), std::vector<std::string>{"second.qvp.lease"});
}

// ---- success
// --------------------------------------------------------------------------------------------------

TEST_F(DownloadRoadTest, ASavedDownloadIsWrittenUnderTheFilesLeaseAndAnnounced) {
    const std::string shown = ShowStudyBefore();
    const std::string match = MakeStudy("match.qvp", "Doe, Jane", "J-1", 1);
    // The same match is reused for each device; for the older model (1) the No answer goes to the
    // browser, which picks it.
    for (const int device : {3, 2, 1}) {
        SCOPED_TRACE(device);
        ConfigFile().SetDevice(device);
        Boxes.clear();
        monitors.Saved.clear();
        monitors.MayWriteAtSave.clear();
        Answers = device == 1 ? std::deque<int>{kNo} : std::deque<int>{kYes};
        Picks = {match};
        PatientAnswers = {1};
        DownloadRoad road = MakeRoad();
        EXPECT_TRUE(road.DownloadStudy());
        EXPECT_EQ(monitors.Saved, std::vector<std::string>{match});
        EXPECT_EQ(monitors.MayWriteAtSave, std::vector<bool>{true});
        EXPECT_TRUE(TFileLease::Current()->Names(match)) << "the claim became the current lease";
        EXPECT_EQ(Boxes.back(), "|saved in " + match);
        EXPECT_EQ(StudyFile().FileName(), match);
        // The current test is the last one, the test the save just added.
        EXPECT_EQ(StudyFile().TestNumber(), StudyFile().GetTestCount()) << "the new test is current";
    }
    EXPECT_FALSE(Exists(shown + ".lease")) << "the earlier lease went when the new one became current";
    EXPECT_EQ(Leases(), std::vector<std::string>{"match.qvp.lease"});
}

// ---- the first generation and the older model
// ---------------------------------------------------------------

TEST_F(DownloadRoadTest, FirstGenerationMatchesOnceAndNeverOffersTheMatchAgain) {
    ConfigFile().SetDevice(2);
    MakeStudy("match.qvp", "Doe, Jane", "J-1");
    // The patient dialog's cancel falls between the first two answers, and the No answer keeps the
    // readings.
    Answers = {kYes, kNo, kClosed, kYes};  // take the match; keep the readings; close the new-file question
    PatientAnswers = {2};
    DownloadRoad road = MakeRoad();
    EXPECT_FALSE(road.DownloadStudy());
    EXPECT_EQ(Count("text 66|"), 1);
    // For device 2 the new-file caption carries 10 blanks after "text 67".
    EXPECT_EQ(Count("text 67" + std::string(10, ' ') + "|" + Padded("Doe, Jane J-1", 56)), 1);
    EXPECT_TRUE(Leases().empty());
}

TEST_F(DownloadRoadTest, OlderModel) {
    ConfigFile().SetDevice(1);
    // The trailing blank is kept in the ID and appears in both the question and the patient
    // dialog.
    monitors.ID = "K-7 ";
    MakeStudy("match.qvp", "", "K-7");
    // A failed transfer: text 14, no search, no question.
    monitors.DialogResult = 2;
    {
        DownloadRoad road = MakeRoad();
        EXPECT_FALSE(road.DownloadStudy());
    }
    EXPECT_EQ(Boxes, std::vector<std::string>{"|text 14"});

    // Cancel and keep the readings: the same file's dialog again, with an empty name.
    monitors.DialogResult = 1;
    Boxes.clear();
    // Yes to the new-file question, then No to abandon after the first patient dialog is
    // cancelled.
    Answers = {kYes, kNo};
    PatientAnswers = {2, 1};
    DownloadRoad road = MakeRoad();
    EXPECT_TRUE(road.DownloadStudy());
    EXPECT_EQ(Count("text 66|"), 0) << "no search";
    // For the older model the caption has 29 blanks and the text is only the ID, because no name
    // is shown.
    EXPECT_EQ(Boxes[0], "text 67" + std::string(29, ' ') + "|K-7 ");
    ASSERT_EQ(monitors.Saved.size(), 1u);
    const std::string file = Base(monitors.Saved[0]);
    // The second patient dialog opens for the same file and still has an empty name.
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "patient |K-7 |" + file), 2);
}

// ---- the activity watch
// -------------------------------------------------------------------------------------

TEST_F(DownloadRoadTest, EveryTransferDialogRunsWithTheActivityWatchOff) {
    struct Row {
        int device;
        bool upload;
    };
    // Upload rows run only for devices 2 to 4, because the older model has no program-study
    // command.
    const std::vector<Row> rows = {{1, false}, {2, false}, {3, false}, {4, false},
                                   {2, true},  {3, true},  {4, true}};
    for (const bool throws : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.device) + (row.upload ? " upload" : " download") +
                         (throws ? " throwing" : ""));
            ConfigFile().SetDevice(row.device);
            monitors.WatchOffInDialog.clear();
            monitors.DialogThrows = throws;
            // Result 3 makes the flow stop right after the dialog, so only the watch events are
            // logged.
            monitors.DialogResult = 3;  // aborted: nothing after the dialog
            Events.clear();
            DownloadRoad road = MakeRoad();
            try {
                if (row.upload)
                    road.UploadStudy();
                else
                    road.DownloadStudy();
                EXPECT_FALSE(throws);
            } catch (const Exception& error) {
                EXPECT_TRUE(throws);
                EXPECT_STREQ(error.what(), "cable pulled");
            }
            // The watch is off during the dialog and is turned back on afterwards, even when the
            // dialog throws.
            EXPECT_EQ(monitors.WatchOffInDialog, std::vector<bool>{true});
            EXPECT_EQ(Events, (std::vector<std::string>{"watch off", "watch on", "restart"}));
        }
    }
    // The older model has no program-study command.
    ConfigFile().SetDevice(1);
    monitors.Calls.clear();
    MakeRoad().UploadStudy();
    EXPECT_TRUE(monitors.Calls.empty());
}

TEST_F(DownloadRoadTest, AnExceptionInAFlowPutsTheStudyShownBeforeBack) {
    const std::string shown = ShowStudyBefore();
    MakeStudy("match.qvp", "Doe, Jane", "J-1");
    Answers = {kYes};
    DownloadRoad road = MakeRoad();
    // The exception propagates out of the flow, and the study shown before must still be reloaded
    // at test 2 under its own lease.
    road.Host().ShowPatientInfoDialog = [](const std::string&, const std::string&) -> bool {
        throw Exception("dialog failed");
    };
    EXPECT_THROW(road.DownloadMerlo2(), Exception);
    EXPECT_EQ(StudyFile().FileName(), shown);
    EXPECT_EQ(StudyFile().TestNumber(), 2);
    EXPECT_EQ(Leases(), std::vector<std::string>{"shown.qvp.lease"});
}

}  // namespace
