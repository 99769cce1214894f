// The download road's steps without a window: which file the study splitter takes apart, and the study shown
// before a download put back under the lease it had, on real study files and leases.
#include "clinic/download/DownloadSteps.h"

#include "clinic/study/StudyAccess.h"
#include "core/studyfile/PatientFileList.h"
#include "core/studyfile/QuelvinProFile.h"

#include "clinic/study/StudyAccessFixture.h"
#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::StudyAccessTest;

namespace {

using DownloadStepsTest = StudyAccessTest;

TEST_F(DownloadStepsTest, FindSplitCandidateLooksAtTheFirstFileOnly) {
    struct Row {
        const char* name;
        std::vector<std::vector<std::string>> files;  // name, patient, ID, tests
        bool candidate;
    };
    const std::vector<Row> rows = {
        {"two tests, same patient later", {{"a.qvp", "P", "1", "2"}, {"c.qvp", "P", "1", "1"}}, true},
        {"one test", {{"a.qvp", "P", "1", "1"}, {"c.qvp", "P", "1", "1"}}, false},
        {"other letter case", {{"a.qvp", "P", "1", "2"}, {"c.qvp", "p", "1", "1"}}, false},
        {"a later pair does not count",
         {{"a.qvp", "Q", "1", "1"}, {"b.qvp", "P", "1", "2"}, {"c.qvp", "P", "1", "1"}},
         false},
        {"empty folder", {}, false},
    };
    const std::string folder = dir.path().string();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry);
        for (const auto& f : row.files)
            testsupport::WritePatientStudy(dir.file(f[0]), f[1], f[2], std::stoi(f[3]));
        TPatientFileList list;
        list.SetFolder(folder);
        std::string file;
        EXPECT_EQ(FindSplitCandidate(list, file), row.candidate);
        if (row.candidate) {
            EXPECT_EQ(file, folder + "/a.qvp");
        }
    }
    // A test count that is no number counts as two or more.
    TPatientFileList list;
    list.FileNames = {"a.qvp", "c.qvp"};
    list.Names = {"P", "P"};
    list.IDs = {"1", "1"};
    list.TestCounts = {"x", "1"};
    std::string file;
    EXPECT_TRUE(FindSplitCandidate(list, file));
}

// The road keeps the shown study's lease while it claims another file: the study comes back under that lease,
// writable, on its test; a study shown read-only comes back read-only; none shown, none comes back.
TEST_F(DownloadStepsTest, TheShownStudyComesBackAsItWasShown) {
    const std::string shown = MakeStudy("shown.qvp");
    ASSERT_EQ(TheStudyAccess().OpenForEdit(shown, 1), StudyAccess::OpenResult::Opened);
    const RememberedStudy before = RememberShownStudy(StudyFile());
    EXPECT_EQ(before.FileName, StudyFile().FileName());
    EXPECT_EQ(before.Test, 1);
    StudyFile().Open(MakeStudy("other.qvp"));
    ReopenShownStudy(before, StudyFile());
    EXPECT_EQ(StudyFile().FileName(), before.FileName);
    EXPECT_EQ(StudyFile().TestNumber(), 1);
    EXPECT_TRUE(TheStudyAccess().CanWrite());

    TheStudyAccess().Close();
    ReopenShownStudy(before, StudyFile());
    EXPECT_EQ(StudyFile().FileName(), before.FileName);
    EXPECT_FALSE(TheStudyAccess().CanWrite());

    StudyFile().Open("");
    const RememberedStudy none = RememberShownStudy(StudyFile());
    EXPECT_TRUE(none.FileName.empty());
    ReopenShownStudy(none, StudyFile());
    EXPECT_FALSE(StudyFile().IsOpen());
}

}  // namespace
