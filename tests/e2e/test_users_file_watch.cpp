// The users-file watch of the running program: someone renaming the users file beside it ends the run in
// order, with its line in the log.
#include "ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using e2e::Info;
using e2e::ProgramFolder;
using e2e::ProgramResult;

namespace {

const char* const kSettings =
    "[Defaults]\r\nPrevious Config=Before\r\n[Config Before]\r\nFirst time=0\r\n"
    "[Config Ward 3]\r\nFirst time=0\r\n";

// The first showing has selected the profile: creation, and with it the watch, is done.
bool WaitForProfile(const ProgramFolder& folder, const std::string& profile) {
    for (int i = 0; i < 3000; ++i) {
        if (folder.ConfigValue("Defaults", "Previous Config").value_or("") == profile) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(UsersFileWatch, RenamingTheUsersFileEndsTheRunInOrder) {
    ProgramFolder folder;
    folder.WriteConfig(kSettings);
    auto program = folder.Start({"/P:Ward 3"});
    ASSERT_TRUE(WaitForProfile(folder, "Ward 3"));

    std::filesystem::rename(folder.UsersFilePath(), folder.File("_dedov.old"));
    const ProgramResult run = folder.Finish(*program);

    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(0, run.ExitStatus);
    const std::vector<std::string> lines = Info(run.LogLines);
    const auto attempt = std::find(lines.begin(), lines.end(), "Attempt to rename password file.");
    ASSERT_NE(attempt, lines.end()) << testing::PrintToString(lines);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Attempt to rename password file."));
    // Then the normal shutdown.
    EXPECT_NE(std::find(attempt, lines.end(), "Deleting temp.ndr file..."), lines.end());
    EXPECT_EQ("End of run.", lines.back());
    EXPECT_TRUE(run.Boxes.empty());
}

}  // namespace
