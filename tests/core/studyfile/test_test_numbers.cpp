// Which test a number opens, what stands under a study file's name before it is opened, and a reading whose
// systolic byte is 0.
#include "StudyFileTesting.h"

#include "core/studyfile/StudyFileCheck.h"

#include "support/StudyTags.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using namespace quelvin;
using namespace studytest;
using testsupport::Tag;

namespace {

class TestNumbers : public StudyFileTest {
protected:
    // A file with the tests `present` (each of two readings), closed again.
    std::string FileWithTests(const std::string& name, const std::vector<int>& present) {
        const std::string path = dir.file(name);
        TQuelvinProFile maker;
        maker.SetWriteGuard({});
        maker.Open(path);
        auto batch = maker.Batch();
        for (const int n : present) {
            maker.SetTestNumber(n);
            for (int i = 1; i <= 2; ++i) maker.WriteReading(i, Reading(i + n));
            maker.SetReadingCount(2);
        }
        maker.WriteFileCRC(0);
        return path;
    }
};

// TestExists answers for every number, the current test staying as it was; no number raises.
TEST_F(TestNumbers, TestExistsAnswersEveryNumberAndNeverRaises) {
    TQuelvinProFile file;
    EXPECT_FALSE(file.TestExists(1)) << "closed";
    file.Open(FileWithTests("a.qvp", {1, 2, 4}));
    file.SetTestNumber(2);
    struct Case {
        int32_t n;
        bool exists;
    };
    const Case cases[] = {{1, true},
                          {2, true},
                          {3, false},
                          {4, true},
                          {5, false},
                          {0, false},
                          {-1, false},
                          {9999, false},
                          {10000, false},
                          {std::numeric_limits<int32_t>::min(), false},
                          {std::numeric_limits<int32_t>::max(), false}};
    for (const Case& c : cases) {
        bool exists = !c.exists;
        EXPECT_NO_THROW(exists = file.TestExists(c.n)) << c.n;
        EXPECT_EQ(exists, c.exists) << c.n;
        EXPECT_EQ(file.TestNumber(), 2) << c.n;
    }
}

// A "Count" tagged for another test is no test of this number to the question, but damage to the counters,
// which the patient-file index lists as a bad file.
TEST_F(TestNumbers, ACountOfAnotherTestIsNoTestButDamageToTheCount) {
    TQuelvinProFile file;
    file.SetWriteGuard({});
    file.Open(dir.file("tag.qvp"));
    file.GetIniFile()->WriteString("TEST 1", "Count", "5" + Tag(2));
    bool exists = true;
    EXPECT_NO_THROW(exists = file.TestExists(1));
    EXPECT_FALSE(exists);
    EXPECT_EQ(file.TestNumber(), 1);
    EXPECT_THROW(file.GetTestCount(), ETagError);
}

// The one rule of every open with a test number: that test when it exists, else the last test; a file
// without tests keeps a usable number and says so.
TEST_F(TestNumbers, ANumberThatNamesNoTestGivesTheLastTest) {
    struct Case {
        const char* what;
        std::vector<int> present;
        int32_t asked;
        int32_t current;
        bool found;
    };
    const Case cases[] = {
        {"the test asked", {1, 2, 3}, 2, 2, true},
        {"past the last", {1, 2, 3}, 7, 3, true},
        {"0", {1, 2, 3}, 0, 3, true},
        {"negative", {1, 2, 3}, -5, 3, true},
        {"past 9999", {1, 2, 3}, 10000, 3, true},
        {"a gap: the run from test 1", {1, 2, 4}, 3, 2, true},
        {"a test after the gap", {1, 2, 4}, 4, 4, true},
        {"no test 1: the highest", {2, 4}, 1, 4, true},
        {"no test at all", {}, 7, 7, false},
        {"no test at all, 0", {}, 0, 1, false},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQuelvinProFile study;
        study.Open(FileWithTests("f" + std::to_string(++file) + ".qvp", c.present));
        bool found = !c.found;
        EXPECT_NO_THROW(found = study.SelectTestOrLast(c.asked));
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(study.TestNumber(), c.current);
        EXPECT_EQ(study.GetIniFile()->Tag, c.current) << "the tag follows the test";
    }
    TQuelvinProFile closed;
    EXPECT_FALSE(closed.SelectTestOrLast(-3));
    EXPECT_EQ(closed.TestNumber(), 1);
}

// What stands under a study file's name, as the command-file run names it before opening.
TEST_F(TestNumbers, WhatStandsUnderAStudyFilesName) {
    const std::string study = FileWithTests("study.qvp", {1});
    const std::string bare = dir.write("bare.qvp", "[PATIENT DATA]\r\nName=x\r\n");
    const std::string indented = dir.write("indented.qvp", "; note\r\n  [ test 12 ]  \r\nCount=1[0012]\r\n");
    const std::string letter = dir.write("letter.txt", "Dear colleague,\r\nthe readings follow.\r\n");
    const std::string other = dir.write("other.ini", "[Database]\r\nServer=db1\r\n[TEST]\r\n[TEST x]\r\n");
    const std::string pdf = dir.write("report.pdf", std::string("%PDF-1.4\n\x00\xff[TEST 1", 17));
    const std::string empty = dir.write("empty.qvp", "");
    std::filesystem::create_directory(dir.file("folder.qvp"));
    struct Case {
        std::string path;
        StudyFileState state;
        std::string text;
    };
    const std::vector<Case> cases = {
        {study, StudyFileState::Study, ""},
        {bare, StudyFileState::Study, ""},
        {indented, StudyFileState::Study, ""},
        {dir.file("missing.qvp"), StudyFileState::FileMissing,
         "Patient file not found: " + dir.file("missing.qvp")},
        {dir.file("no/such/p.qvp"), StudyFileState::FolderMissing,
         "Folder of patient file not found: " + dir.file("no/such/p.qvp")},
        {letter + "/p.qvp", StudyFileState::FolderMissing,
         "Folder of patient file not found: " + letter + "/p.qvp"},
        {letter, StudyFileState::NotAStudy, "Patient file is not a study file: " + letter},
        {other, StudyFileState::NotAStudy, "Patient file is not a study file: " + other},
        {pdf, StudyFileState::NotAStudy, "Patient file is not a study file: " + pdf},  // "[" after a NUL
        {empty, StudyFileState::Empty, "Patient file is not a study file: " + empty},
        {dir.file("folder.qvp"), StudyFileState::NotAStudy,
         "Patient file is not a study file: " + dir.file("folder.qvp")},
    };
    for (const Case& c : cases) {
        std::string detail = "left over";
        EXPECT_EQ(CheckStudyFile(c.path, &detail), c.state) << c.path;
        EXPECT_EQ(detail, "") << c.path;
        EXPECT_EQ(StudyFileStateText(c.state, c.path, detail), c.text) << c.path;
    }
    // A file this user may not read (root reads everything, so the case needs another user).
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(study.c_str(), 0), 0);
        std::string detail;
        EXPECT_EQ(CheckStudyFile(study, &detail), StudyFileState::Unreadable);
        EXPECT_EQ(StudyFileStateText(StudyFileState::Unreadable, study, detail),
                  "Patient file cannot be read: " + study + ": Permission denied");
        ::chmod(study.c_str(), 0600);
    }
}

// A stored systolic byte of 0 means no systolic: it reads as 0, and the reading shows as status 2 by the one
// rule of readings without pressure. A systolic of 256 or more still comes back from its low byte.
TEST_F(TestNumbers, AStoredSystolicOfZeroStaysZero) {
    struct Case {
        uint8_t sys, dia;
        uint16_t read;
    };
    const Case cases[] = {{0, 80, 0},  {0, 0, 0},      {0, 255, 0}, {4, 100, 260},
                          {1, 2, 257}, {120, 80, 120}, {80, 80, 80}};
    for (const Case& c : cases) {
        StoredBPRec stored{};
        stored[2] = c.sys;
        stored[3] = c.dia;
        EXPECT_EQ(UnpackBPRec(stored).Sys, c.read) << int(c.sys) << "/" << int(c.dia);
    }

    TQuelvinProFile file;
    file.SetWriteGuard({});
    const std::string path = dir.file("gap.qvp");
    file.Open(path);
    TBPRec gap = Reading(1, 0, 80);
    gap.Status = bpsValid;
    file.SetTestNumber(1);
    file.WriteReading(1, gap);
    file.SetReadingCount(1);
    const TBPRec back = file.ReadReading(1);
    EXPECT_EQ(back.Sys, 0);
    EXPECT_EQ(back.MAP, 53);  // Round((0 + 2 x 80) / 3)
    EXPECT_EQ(ShownReadingStatus(back), bpsNoBloodPressure);
    EXPECT_EQ(file.GetMaxSys(), 0) << "no reading of 256 mmHg";
}

}  // namespace
