// One program per user: a second start raises the first and ends at once, writing nothing (with status 2
// when its command file is missing); a killed first instance's lock is taken over by the next start.
#include "ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::ProgramFolder;

namespace {

const char* const kSettings = "[Defaults]\r\nPrevious Config=Before\r\n[Config Before]\r\nFirst time=0\r\n";

}  // namespace

TEST(SingleInstance, ASecondStartEndsAtOnceTouchingNothing) {
    ProgramFolder folder;
    folder.WriteConfig(kSettings);
    auto first = folder.Start({});
    ASSERT_TRUE(folder.WaitForLogLine("M2DLL version"));
    const std::string logBefore = testsupport::readBytes(folder.LogPath());
    const std::string settingsBefore = folder.ReadConfig();

    const e2e::ProgramResult second = folder.Run({"/P:Ward 3"}, std::chrono::seconds(60));
    EXPECT_TRUE(second.Exited);
    EXPECT_EQ(0, second.ExitStatus);
    EXPECT_EQ(logBefore, testsupport::readBytes(folder.LogPath()));
    EXPECT_EQ(settingsBefore, folder.ReadConfig());

    // A second start whose "/A:" names no file tells its caller so by its exit status, as a first one does,
    // and still writes nothing.
    const e2e::ProgramResult missing =
        folder.Run({"/A:" + folder.File("no-such-command.ini")}, std::chrono::seconds(60));
    EXPECT_TRUE(missing.Exited);
    EXPECT_EQ(2, missing.ExitStatus);
    EXPECT_EQ(logBefore, testsupport::readBytes(folder.LogPath()));
    EXPECT_EQ(settingsBefore, folder.ReadConfig());

    first->Signal(SIGTERM);
    const e2e::ProgramResult end = folder.Finish(*first);
    EXPECT_EQ(0, end.ExitStatus);
    ASSERT_FALSE(end.LogLines.empty());
    EXPECT_EQ("INFO  End of run.", end.LogLines.back());
}

TEST(SingleInstance, AKilledFirstInstancesLockIsTakenOver) {
    ProgramFolder folder;
    folder.WriteConfig(kSettings);
    {
        auto first = folder.Start({});
        ASSERT_TRUE(folder.WaitForLogLine("M2DLL version"));
        first->Signal(SIGKILL);
        int status = 0;
        ASSERT_TRUE(first->Wait(std::chrono::seconds(60), status));
    }
    std::filesystem::remove(folder.LogPath());
    auto next = folder.Start({});
    ASSERT_TRUE(folder.WaitForLogLine("M2DLL version")) << "the next start ran as a first instance";
    next->Signal(SIGTERM);
    EXPECT_EQ(0, folder.Finish(*next).ExitStatus);
}

}  // namespace
