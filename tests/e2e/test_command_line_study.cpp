// "/F:" through the whole program: the named study is shown under its lease (so showing it may store the
// no-pressure status of a reading), and one that another program holds is refused with text 509 and left
// untouched.
#include "ProgramHarness.h"

#include "core/studyfile/FileLease.h"
#include "core/studyfile/QuelvinProFile.h"

#include "support/StudyBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using e2e::ProgramFolder;
using e2e::ProgramResult;

namespace {

const char* const kSettings = "[Defaults]\r\nPrevious Config=Default\r\n[Config Default]\r\nFirst time=0\r\n";

// A download of three readings whose second has no pressure although stored as valid (both values 0).
std::string MakeStudy(const ProgramFolder& folder) {
    const std::string path = folder.File("study.qvp");
    quelvin::TQuelvinProFile maker;
    maker.Open(path);
    testsupport::SaveDownload(maker, path, 3, [](int i) {
        return i == 2 ? testsupport::JuneReading(15, 9, i, 0, 0) : testsupport::JuneReading(15, 9, i);
    });
    return path;
}

uint8_t StoredStatus(const std::string& path, int32_t n) {
    quelvin::TQuelvinProFile file;
    file.Open(path);  // raises on a CRC that does not match
    return file.GetReadingStatus(n);
}

template <typename Condition>
bool WaitFor(Condition condition, int rounds = 3000) {
    for (int i = 0; i < rounds; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST(CommandLineStudy, AFreeStudyIsShownUnderItsLease) {
    ProgramFolder folder;
    folder.WriteConfig(kSettings);
    const std::string study = MakeStudy(folder);
    const std::string lock = std::filesystem::canonical(folder.Path()).string() + "/study.qvp.lease";
    auto program = folder.Start({"/F:" + study});
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(lock); })) << "no lease taken";
    EXPECT_TRUE(WaitFor([&] { return StoredStatus(study, 2) == quelvin::bpsNoBloodPressure; }))
        << "the no-pressure status was not stored";
    program->Signal(SIGTERM);
    const ProgramResult run = folder.Finish(*program);
    EXPECT_TRUE(run.Boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(lock)) << "shutdown frees the lease";
    EXPECT_EQ(StoredStatus(study, 1), quelvin::bpsValid);
}

TEST(CommandLineStudy, AStudyAnotherProgramHoldsIsRefusedAndLeftAlone) {
    ProgramFolder folder;
    folder.WriteConfig(kSettings);
    const std::string study = MakeStudy(folder);
    const std::string bytes = testsupport::readBytes(study);
    quelvin::TFileLease held(study);  // this test is the other program
    ASSERT_TRUE(held.Valid());
    auto program = folder.Start({"/F:" + study});
    EXPECT_TRUE(WaitFor([&] { return !testsupport::readBytes(folder.File("answers.txt.seen")).empty(); }))
        << "no box";
    program->Signal(SIGTERM);
    const ProgramResult run = folder.Finish(*program);
    ASSERT_EQ(run.Boxes.size(), 1u);
    EXPECT_EQ(run.Boxes[0].Kind, "Information");
    EXPECT_EQ(run.Boxes[0].Text, study + " is in use by another user or program.");
    EXPECT_EQ(testsupport::readBytes(study), bytes);
    EXPECT_TRUE(held.Valid());
}

TEST(CommandLineStudy, AStudyThatFailsToOpenIsReportedAndTheFirstShowingGoesOn) {
    ProgramFolder folder;
    // A first run: its set-up comes after the "/F:" step and shows that the first showing went on.
    folder.WriteConfig("[Defaults]\r\nPrevious Config=Default\r\n[Config Default]\r\nFirst time=1\r\n");
    const std::string study = MakeStudy(folder);
    {
        quelvin::TQuelvinProFile spoiler;
        spoiler.Open(study);
        spoiler.SetReadingComment(1, "changed after the CRC");
    }
    const std::string lock = std::filesystem::canonical(folder.Path()).string() + "/study.qvp.lease";
    auto program = folder.Start({"/F:" + study});
    EXPECT_TRUE(WaitFor([&] {
        return folder.ConfigValue("Config Default", "First time").value_or("") == "0";
    })) << "the first showing stopped at the study";
    program->Signal(SIGTERM);
    const ProgramResult run = folder.Finish(*program);
    ASSERT_EQ(run.Boxes.size(), 1u);
    EXPECT_EQ(run.Boxes[0].Text.rfind("CRC Error: ", 0), 0u) << run.Boxes[0].Text;
    EXPECT_FALSE(std::filesystem::exists(lock));
    ASSERT_FALSE(run.LogLines.empty());
    EXPECT_EQ(run.LogLines.back(), "INFO  End of run.");
}

}  // namespace
