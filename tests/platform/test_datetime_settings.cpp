// The desktop's date-and-time settings tool: found on PATH from the fixed list, started detached with its
// argument; none with an empty PATH.

#include "platform/DateTimeSettings.h"

#include "support/Scoped.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using quelvin::FindDateTimeSettingsTool;

// An executable script `name` in `folder` that writes its arguments to `out`.
void WriteScript(const std::string& folder, const std::string& name, const std::string& out) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "#!/bin/sh\necho \"$@\" > '" << out << ".tmp' && /bin/mv '" << out << ".tmp' '"
                        << out << "'\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(DateTimeSettings, TheListedToolOnPathIsFoundAndStartedWithItsArgument) {
    testsupport::TempDir dir;
    const std::string bin = dir.file("bin");
    std::filesystem::create_directory(bin);
    const std::string out = dir.file("ran.txt");
    WriteScript(bin, "gnome-control-center", out);
    const testsupport::EnvVar path("PATH", "/nonexistent-folder::" + bin);

    const auto tool = FindDateTimeSettingsTool();
    ASSERT_TRUE(tool.has_value());
    EXPECT_EQ(tool->Program, bin + "/gnome-control-center");
    EXPECT_EQ(tool->Arguments, std::vector<std::string>{"datetime"});

    ASSERT_TRUE(quelvin::StartDateTimeSettings(*tool));
    // Detached: it runs on its own; wait (at most 60 s, a hang guard) for what it wrote.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testsupport::readBytes(out), "datetime\n");
}

TEST(DateTimeSettings, TheFirstOfTheListWinsAndOnlyExecutableFilesCount) {
    testsupport::TempDir dir;
    const std::string bin = dir.file("bin");
    std::filesystem::create_directory(bin);
    WriteScript(bin, "xfce4-datetime-settings", dir.file("x"));
    WriteScript(bin, "kcmshell5", dir.file("k"));
    std::ofstream(bin + "/gnome-control-center") << "not executable\n";
    std::filesystem::create_directory(bin + "/kcmshell6");  // a folder, not a program
    const testsupport::EnvVar path("PATH", bin);
    const auto tool = FindDateTimeSettingsTool();
    ASSERT_TRUE(tool.has_value());
    EXPECT_EQ(tool->Program, bin + "/kcmshell5");
    EXPECT_EQ(tool->Arguments, std::vector<std::string>{"clock"});
}

TEST(DateTimeSettings, NoToolWithAnEmptyOrMissingPath) {
    testsupport::TempDir dir;
    // Not even from the current folder, which an empty PATH entry would name.
    WriteScript(dir.path(), "gnome-control-center", dir.file("ran.txt"));
    const testsupport::CurrentFolder here(dir.path());
    {
        const testsupport::EnvVar path("PATH", "");
        EXPECT_FALSE(FindDateTimeSettingsTool().has_value());
    }
    {
        const testsupport::EnvVar path("PATH", std::nullopt);
        EXPECT_FALSE(FindDateTimeSettingsTool().has_value());
    }
}

}  // namespace
