// The start-up's failures: each logged and shown with its fixed text, the run ended in order (exit 0,
// "End of run." last), the settings untouched but for what came before the failure.
#include "ProgramHarness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using e2e::ProgramFolder;

namespace {

const char* const kSettings =
    "[Defaults]\r\nResource File Name=uitext.dll\r\nPrevious Config=Before\r\n[Config Before]\r\nFirst "
    "time=0\r\n";

struct FailureCase {
    const char* Name;
    const char* Library;  // variant folder under E2E_LANG_DIR, or "" for the shipped library
    const char* Param;    // an extra parameter, or ""
    const char* Text;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.Name;
}

class StartupFailure : public ::testing::TestWithParam<FailureCase> {};

}  // namespace

TEST_P(StartupFailure, LoggedShownAndEndedInOrder) {
    const FailureCase& c = GetParam();
    const std::string library = *c.Library ? std::string(E2E_LANG_DIR) + "/" + c.Library + "/uitext.dll" : "";
    ProgramFolder folder(library);
    folder.WriteConfig(kSettings);
    std::vector<std::string> args{"/P:Ward 3"};
    if (*c.Param) args.push_back(c.Param);

    const e2e::ProgramResult run = folder.Run(args);

    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(0, run.ExitStatus);
    ASSERT_EQ(1u, run.Boxes.size());
    EXPECT_EQ("Warning", run.Boxes[0].Kind);
    EXPECT_EQ(c.Text, run.Boxes[0].Text);
    ASSERT_FALSE(run.LogLines.empty());
    EXPECT_NE(std::find(run.LogLines.begin(), run.LogLines.end(), std::string("INFO  ") + c.Text),
              run.LogLines.end());
    EXPECT_EQ("INFO  End of run.", run.LogLines.back());
    // No first showing: the profile of "/P:" was never selected.
    EXPECT_EQ("Before", folder.ConfigValue("Defaults", "Previous Config").value_or(""));
    EXPECT_EQ("uitext.dll", folder.ConfigValue("Defaults", "Resource File Name").value_or(""));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupFailure,
    ::testing::Values(FailureCase{"MissingLibrary", "", "/R:missing.dll",
                                  "Resource file missing.dll not found!"},
                      FailureCase{"WrongLibraryVersion", "lang-v341", "",
                                  "Wrong resource file version: Expected: 3.4.2 Actual: 3.4.1"},
                      FailureCase{"LinkLibraryTooOld", "lang-ffff", "",
                                  "Wrong M2 DLL file version: Expected: $FFFF Actual: 217"},
                      FailureCase{"LinkVersionNoNumber", "lang-abc", "",
                                  "Wrong M2 DLL file version: Expected: abc Actual: 217"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.Name); });

// A good "/R:" is written back, so the next start without it uses the same library.
TEST(StartupLibrary, AGoodNameIsStored) {
    ProgramFolder folder;
    std::filesystem::copy_file(folder.File("uitext.dll"), folder.File("other.dll"));
    folder.WriteConfig(kSettings);
    auto program = folder.Start({"/R:other.dll"});
    ASSERT_TRUE(folder.WaitForLogLine("Resource file: other.dll"));
    program->Signal(SIGTERM);
    const e2e::ProgramResult run = folder.Finish(*program);
    EXPECT_EQ(0, run.ExitStatus);
    EXPECT_EQ("other.dll", folder.ConfigValue("Defaults", "Resource File Name").value_or(""));
}

// Mend: a settings file that cannot be read (here a folder of that name) raised out of creation and aborted
// the program; now its message is shown and logged, and the run ends in order.
TEST(StartupSettings, AnUnreadableSettingsFileEndsTheRunInOrder) {
    ProgramFolder folder;
    std::filesystem::create_directory(folder.ConfigPath());
    const e2e::ProgramResult run = folder.Run({});
    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(0, run.ExitStatus);
    ASSERT_EQ(1u, run.Boxes.size());
    EXPECT_EQ("Warning", run.Boxes[0].Kind);
    EXPECT_NE(std::string::npos, run.Boxes[0].Text.find("quelcfg32.ini")) << run.Boxes[0].Text;
    ASSERT_FALSE(run.LogLines.empty());
    EXPECT_EQ("INFO  End of run.", run.LogLines.back());
}

}  // namespace
