// The study object's write guard: every kind of write asks it first, a refusal changes neither the file nor
// the shared document, and without a guard the object writes as it always did.
#include "StudyFileTesting.h"

#include "core/ini/AtomicFile.h"
#include "core/studyfile/FileLease.h"

#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace quelvin;
using namespace studytest;
using testsupport::readBytes;

namespace {

// One entry of the table below: the label reaches SCOPED_TRACE when an expectation fails, and
// write performs exactly one public write on an object that is already open.
struct WriteKind {
    const char* label;
    std::function<void(TQuelvinProFile&)> write;
};

// Every public operation that writes, each as a caller would use it. Values equal to the stored ones are
// among them: a refused write must fail even where it would have changed nothing.
std::vector<WriteKind> WriteKinds() {
    // Captured by copy in the lambdas that use it, so each stored std::function keeps its own list
    // after this function returns.
    const std::vector<std::string> lines = {"line 1", "line 2"};
    return {
        {"SetReadingCount", [](TQuelvinProFile& f) { f.SetReadingCount(2); }},
        {"SetTestBeginDate", [](TQuelvinProFile& f) { f.SetTestBeginDate(1.5); }},
        {"SetTestEndDate", [](TQuelvinProFile& f) { f.SetTestEndDate(2.5); }},
        {"SetFormat2Signature", [](TQuelvinProFile& f) { f.SetFormat2Signature(); }},
        {"ConvertToFormat2 (already converted)", [](TQuelvinProFile& f) { f.ConvertToFormat2(); }},
        {"SetThresholdStandard", [](TQuelvinProFile& f) { f.SetThresholdStandard(2); }},
        {"WriteReading", [](TQuelvinProFile& f) { f.WriteReading(1, f.ReadReading(1)); }},
        {"SetReadingStatus", [](TQuelvinProFile& f) { f.SetReadingStatus(1, 2); }},
        {"ToggleReadingExcluded", [](TQuelvinProFile& f) { f.ToggleReadingExcluded(1); }},
        {"SetReadingComment", [](TQuelvinProFile& f) { f.SetReadingComment(1, "note"); }},
        {"SetPatientData", [](TQuelvinProFile& f) { f.SetPatientData(f.GetPatientData()); }},
        {"ErasePatientData", [](TQuelvinProFile& f) { f.ErasePatientData(); }},
        {"SetAddress", [lines](TQuelvinProFile& f) { f.SetAddress(lines); }},
        {"SetReferringPhysician", [](TQuelvinProFile& f) { f.SetReferringPhysician("Dr A"); }},
        {"SetInterpretingPhysician", [](TQuelvinProFile& f) { f.SetInterpretingPhysician("Dr B"); }},
        {"SetMedications", [lines](TQuelvinProFile& f) { f.SetMedications(lines); }},
        {"SetComments (unchanged list)",
         [](TQuelvinProFile& f) {
             // Reads the stored comments and writes the same list back, so the write would leave
             // the text unchanged and only the guard can make it fail.
             std::vector<std::string> same;
             f.GetComments(same);
             f.SetComments(same);
         }},
        {"SetClinicalInterp", [lines](TQuelvinProFile& f) { f.SetClinicalInterp(lines); }},
        {"SetStudyReason", [](TQuelvinProFile& f) { f.SetStudyReason(0, "white coat"); }},
        {"SetPreStudyReadings", [](TQuelvinProFile& f) { f.SetPreStudyReadings(1, 120, 80, 0, 0, 2.0); }},
        {"SetMerlo2Subtype", [](TQuelvinProFile& f) { f.SetMerlo2Subtype(1); }},
        {"SetKestrelboxConfig", [](TQuelvinProFile& f) { f.SetKestrelboxConfig(TKestrelboxConfigRec{}); }},
        {"SetMerlo1Config", [](TQuelvinProFile& f) { f.SetMerlo1Config(TMerlo1ConfigRec{}); }},
        {"SetMerlo2Config", [](TQuelvinProFile& f) { f.SetMerlo2Config(f.GetMerlo2Config()); }},
        {"SetWakeTime", [](TQuelvinProFile& f) { f.SetWakeTime(0.25); }},
        {"SetSleepTime", [](TQuelvinProFile& f) { f.SetSleepTime(0.9); }},
        {"SaveCalipers", [](TQuelvinProFile& f) { f.SaveCalipers(TCalipersList{}); }},
        {"WriteFileCRC", [](TQuelvinProFile& f) { f.WriteFileCRC(0); }},
        {"WriteTextValue", [](TQuelvinProFile& f) { f.WriteTextValue("Patient", "Name", "X"); }},
        {"WriteTextList", [lines](TQuelvinProFile& f) { f.WriteTextList("Patient", "Extra", false, lines); }},
        {"SelectNewTest (leftovers to delete)", [](TQuelvinProFile& f) { f.SelectNewTest(); }},
        {"ImportOldFileData", [](TQuelvinProFile& f) { f.ImportOldFileData(TQuelvinFile{}); }},
    };
}

// Each test starts from a study built by MakeStudy and opens its own objects on it. TearDown
// clears the process-wide default guard so that a test which set it leaves none for the tests
// after it.
class StudyWriteGate : public StudyFileTest {
protected:
    void SetUp() override {
        StudyFileTest::SetUp();
        path = MakeStudy("study.qvp");
    }
    // A file of one test of three readings, and a failed save's leftover under the next test number, which
    // SelectNewTest deletes.
    std::string MakeStudy(const std::string& name) {
        const std::string made = dir.file(name);
        TQuelvinProFile maker;
        maker.Open(made);
        SaveTest(maker, 3, made);
        // Goes straight to the ini file rather than through a study-object write, and this key is
        // what gives the SelectNewTest entry something to delete.
        maker.GetIniFile()->WriteString("TEST 2", "1", "leftover");
        // Follows the raw write above, and every test opens the study this returns without a CRC
        // error.
        maker.WriteFileCRC(0);
        return made;
    }
    void TearDown() override {
        // The default guard is process-wide and outlives each test's objects, so it is cleared
        // here even when the test that set it stops part-way.
        TQuelvinProFile::SetDefaultWriteGuard({});
        StudyFileTest::TearDown();
    }

    std::string path;
};

// One file serves every kind. Each refusal must leave the file and the document untouched, so the
// leftover test 2 is still there when the SelectNewTest entry runs.
TEST_F(StudyWriteGate, EveryKindOfWriteIsRefusedBeforeAnythingChanges) {
    for (const WriteKind& kind : WriteKinds()) {
        SCOPED_TRACE(kind.label);
        TQuelvinProFile file;
        file.Open(path);
        std::vector<std::string> asked;
        // The guard records each path it is asked about and refuses, so the check below can see
        // that it was asked exactly once, with the object's own path.
        file.SetWriteGuard([&](const std::string& p) {
            asked.push_back(p);
            return false;
        });
        // These snapshots are taken after the guard is set and before the write: the bytes on
        // disk, the shared document's raw lines for this path and the commit count.
        const std::string bytes = readBytes(path);
        const std::vector<std::string> lines = file.GetIniFile()->Document().RawLines(path);
        const uint64_t commits = Commits();

        // Only EStudyReadOnly is caught. Any other exception leaves the loop and fails the test,
        // and so does a write that returns normally.
        try {
            kind.write(file);
            ADD_FAILURE() << "the write went through";
        } catch (const EStudyReadOnly& error) {
            EXPECT_STREQ(error.what(), ("Study file is read-only: " + path).c_str());
        }
        EXPECT_EQ(asked, std::vector<std::string>{path});
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(Commits(), commits);
        // The shared document too: nothing waits there for another object's next commit.
        EXPECT_EQ(file.GetIniFile()->Document().RawLines(path), lines);
    }
}

// Each kind gets a fresh study, numbered by n, because here the writes succeed and would otherwise
// change what later kinds find, such as the leftover test that SelectNewTest deletes.
TEST_F(StudyWriteGate, AGuardThatAgreesAndNoGuardAtAllLetEveryWriteThrough) {
    int n = 0;
    for (const bool guarded : {true, false}) {
        for (const WriteKind& kind : WriteKinds()) {
            SCOPED_TRACE(std::string(kind.label) + (guarded ? " (guard agrees)" : " (no guard)"));
            const std::string fresh = MakeStudy("fresh" + std::to_string(++n) + ".qvp");
            TQuelvinProFile file;
            file.Open(fresh);
            int asked = 0;
            // Without a guard nothing increments asked, so it must stay 0. With one, a single
            // write may ask more than once, so only asked > 0 is checked.
            if (guarded)
                file.SetWriteGuard([&](const std::string& p) {
                    EXPECT_EQ(p, fresh);
                    ++asked;
                    return true;
                });
            EXPECT_NO_THROW(kind.write(file));
            EXPECT_EQ(asked > 0, guarded);
        }
    }
}

// The guard throws std::logic_error if it is consulted at all, so any read below that asks it
// would fail the EXPECT_NO_THROW.
TEST_F(StudyWriteGate, ReadsNeverAskTheGuard) {
    TQuelvinProFile file;
    file.Open(path);
    file.SetWriteGuard([](const std::string&) -> bool { throw std::logic_error("asked"); });
    TCalipersList calipers;
    std::vector<std::string> list;
    EXPECT_NO_THROW({
        file.GetReadingCount();
        file.ReadReading(1);
        file.GetReadingText(2);
        file.GetPatientData();
        file.GetComments(list);
        file.GetMerlo2Config();
        file.LoadCalipers(calipers);
        file.CountValidReadings(0);
        file.GetTestCount();
        file.ReadStoredCRC();
        file.Batch();
    });
}

TEST_F(StudyWriteGate, TheDefaultGuardReachesOnlyObjectsMadeAfterItWasSet) {
    path = dir.write("plain.qvp", "[Header]\r\n");  // no stored CRC: the writes below leave it valid
    // This object is made before the default is set, so the refusing default never reaches it.
    TQuelvinProFile before;
    before.Open(path);
    TQuelvinProFile::SetDefaultWriteGuard([](const std::string&) { return false; });
    TQuelvinProFile after;
    after.Open(path);
    EXPECT_THROW(after.SetReadingComment(1, "after"), EStudyReadOnly);
    EXPECT_NO_THROW(before.SetReadingComment(1, "before"));

    // An object's own guard replaces the default it took; an empty one lets everything through.
    after.SetWriteGuard({});
    EXPECT_NO_THROW(after.SetReadingComment(1, "own"));

    // With the default cleared again, an object made afterwards writes freely, and the comment it
    // reads back shows the write reached the file.
    TQuelvinProFile::SetDefaultWriteGuard({});
    TQuelvinProFile later;
    later.Open(path);
    EXPECT_NO_THROW(later.SetReadingComment(1, "later"));
    EXPECT_EQ(later.GetReadingComment(1), "later");
}

TEST_F(StudyWriteGate, TheProgramWideObjectsStartWithoutAGuard) {
    // The core sets no guard of its own: the study-file library and the tools write as before.
    StudyFile().Open(path);
    ComparisonStudyFile().Open(path);
    EXPECT_NO_THROW(StudyFile().SetReadingComment(1, "study"));
    EXPECT_NO_THROW(ComparisonStudyFile().SetReadingComment(2, "comparison"));
    // Opening "" puts both program-wide objects back to closed, since they outlive this test and
    // later tests expect them closed.
    StudyFile().Open("");
    ComparisonStudyFile().Open("");
}

TEST_F(StudyWriteGate, AWriteWhileClosedIsRefusedAsBefore) {
    // No file is opened, so the refusing guard has no path to be asked about.
    TQuelvinProFile file;
    file.SetWriteGuard([](const std::string&) { return false; });
    // Operations that ignore a closed object still do; those that raise still raise the same.
    EXPECT_NO_THROW(file.SetReadingCount(2));
    EXPECT_NO_THROW(file.WriteFileCRC(0));
    // EStudyReadOnly is caught before the general Exception handler, so a refusal can be told
    // apart from the not-open error this test expects.
    try {
        file.SetFormat2Signature();
        ADD_FAILURE();
    } catch (const EStudyReadOnly&) {
        ADD_FAILURE() << "a closed object has no file to refuse";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Study file not open.");
    }
}

// --- the permission rule shared with the atomic writer
// -------------------------------------------------------

TEST(WritableFileRule, FollowsTheWritersRefusal) {
    testsupport::TempDir dir;
    const std::string file = dir.file("a.qvp");
    EXPECT_TRUE(IsWritableFile(file)) << "a missing file is created by the first write";
    dir.write("a.qvp", "[Header]\r\n");
    struct Case {
        ::mode_t mode;
        bool writable;
    };
    // Root passes every access check: only the write bits can refuse it.
    const bool root = ::geteuid() == 0;
    // For a non-root user only the owner's bits count: 0200 is writable with no read bit, and 0464
    // is not although its group may write. For root, 0464 passes on the group write bit, while
    // 0444, 0400 and 0000 still refuse.
    for (const Case c : {Case{0644, true}, Case{0444, false}, Case{0400, false}, Case{0200, true},
                         Case{0464, root ? true : false}, Case{0000, false}}) {
        // mode_t is streamed as a decimal integer, so 0644 shows as 420 in the trace.
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        EXPECT_EQ(IsWritableFile(file), c.writable);
        // The writer agrees.
        bool replaced = true;
        try {
            // Each pass writes the same content, so only whether the replacement succeeds matters,
            // and a refusal must carry errno EACCES.
            WriteFileAtomically(file, "[Header]\r\n");
        } catch (const EFileWriteError& error) {
            replaced = false;
            EXPECT_EQ(error.Errno, EACCES);
        }
        EXPECT_EQ(replaced, c.writable);
    }
    // Restores the owner's read and write bits so that nothing after the loop meets a file left at
    // 0000.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
}

// Names matches by the file reached, not by spelling. A symbolic link and a path through "." both
// name the leased file, while a different file, a name in another letter case and a name with no
// file behind it do not.
TEST(LeaseNames, TheSameFileByAnyOfItsNames) {
    testsupport::TempDir dir;
    const std::string file = dir.write("a.qvp", "x");
    dir.write("b.qvp", "y");
    std::filesystem::create_symlink(file, dir.file("link.qvp"));
    TFileLease lease(file);
    ASSERT_TRUE(lease.Valid());
    EXPECT_TRUE(lease.Names(file));
    EXPECT_TRUE(lease.Names(dir.file("link.qvp")));
    EXPECT_TRUE(lease.Names((dir.path() / "." / "a.qvp").string()));
    EXPECT_FALSE(lease.Names(dir.file("b.qvp")));
    EXPECT_FALSE(lease.Names(dir.file("A.qvp"))) << "letter case counts";
    EXPECT_FALSE(lease.Names(dir.file("missing.qvp")));
}

}  // namespace
