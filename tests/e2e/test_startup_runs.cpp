// Normal runs: the start log, the command line's profile, automation starts, shutdown and the first run.
#include "ProgramHarness.h"

#include "core/text/DateTime.h"
#include "core/text/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

using e2e::Info;
using e2e::ProgramFolder;
using e2e::ProgramResult;

namespace {

// A settings file past its first run.
const char* const kSettings =
    "[Defaults]\r\nPrevious Config=Before\r\n[Config Before]\r\nFirst time=0\r\n"
    "[Config Ward 3]\r\nFirst time=0\r\n[Config Default]\r\nFirst time=0\r\n";

// Starts, waits for the log line given (the program got that far), then ends the program with SIGTERM (or
// `signal`).
ProgramResult RunUntil(const ProgramFolder& folder, const std::vector<std::string>& args,
                       const std::string& line, int signal = SIGTERM) {
    // Start gives back the running program and Finish collects its result after the signal, so the
    // wait for the log line comes between them; otherwise the signal could land before start-up
    // reached the point being checked.
    auto program = folder.Start(args);
    // A line that never comes is only recorded as a failure, so the program is still signalled and
    // finished and no process is left running.
    EXPECT_TRUE(folder.WaitForLogLine(line)) << line;
    program->Signal(signal);
    return folder.Finish(*program);
}

// Waits until the settings file names the profile: the first showing selected it.
bool WaitForConfig(const ProgramFolder& folder, const std::string& key, const std::string& value) {
    // 3000 rounds of 20 ms give the program about a minute to write the value; the settings are
    // asked again on each round.
    for (int i = 0; i < 3000; ++i) {
        if (folder.ConfigValue("Defaults", key).value_or("") == value) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(NormalStart, LogsBannerModeParametersAndLibraries) {
    ProgramFolder folder;
    folder.WriteConfig(kSettings);
    // The second word is no switch, yet it is still logged as a parameter, numbered in the order
    // given.
    const ProgramResult run = RunUntil(folder, {"/P:Ward 3", "extra word"}, "M2DLL version");
    // Info's lines are compared without the "INFO  " prefix that run.LogLines carry in the other
    // tests.
    const std::vector<std::string> lines = Info(run.LogLines);
    ASSERT_GE(lines.size(), 6u);
    // The banner carries today's date in the program's own format, so the expected text is built
    // the same way.
    const std::string today = quelvin::FormatDateTime("dd-mmm-yyyy", quelvin::Now());
    const auto banner = std::find(lines.begin(), lines.end(),
                                  "******************** " + today + " Quelvin v3.4.2 ********************");
    ASSERT_NE(banner, lines.end());
    const std::vector<std::string> expected{"Launched as stand-alone application.", "Param[1]: /P:Ward 3",
                                            "Param[2]: extra word", "Resource file: uitext.dll",
                                            "M2DLL version: 217"};
    // The banner needs five lines after it before the slice from banner + 1 to banner + 6 can be
    // taken, so this guard comes first.
    ASSERT_GE(lines.end() - banner, 6);
    EXPECT_EQ(expected, std::vector<std::string>(banner + 1, banner + 6));
    EXPECT_EQ(0, run.ExitStatus);
    EXPECT_EQ("End of run.", lines.back());
    EXPECT_TRUE(run.Boxes.empty());
}

TEST(CommandLine, TheFirstProfileSwitchCountsAndCaseMatters) {
    {
        ProgramFolder folder;
        folder.WriteConfig(kSettings);
        // Of two /P: switches the first wins: Previous Config becomes Ward 3, not Other.
        auto program = folder.Start({"/P:Ward 3", "/P:Other"});
        EXPECT_TRUE(WaitForConfig(folder, "Previous Config", "Ward 3"));
        program->Signal(SIGTERM);
        EXPECT_EQ(0, folder.Finish(*program).ExitStatus);
    }
    {
        ProgramFolder folder;
        // Lower-case /p: is not taken as the profile switch, so the run ends up on Default, the
        // only profile this settings file has.
        folder.WriteConfig("[Config Default]\r\nFirst time=0\r\n");
        auto program = folder.Start({"/p:Ward 3"});
        EXPECT_TRUE(WaitForConfig(folder, "Previous Config", "Default"));
        program->Signal(SIGTERM);
        EXPECT_EQ(0, folder.Finish(*program).ExitStatus);
    }
}

TEST(Automation, NeverShownProfileUntouchedEndsOnSigterm) {
    // With either spelling, one led by a dash and one by a slash, no profile is shown, so Previous
    // Config keeps Before although /P:Ward 3 is given.
    for (const char* word : {"-automation", "/Embedding"}) {
        ProgramFolder folder;
        folder.WriteConfig(kSettings);
        const ProgramResult run = RunUntil(folder, {word, "/P:Ward 3"}, "M2DLL version");
        const std::vector<std::string> lines = Info(run.LogLines);
        EXPECT_TRUE(Contains(lines, "Launched as automation server.")) << word;
        EXPECT_FALSE(Contains(lines, "Launched as stand-alone application.")) << word;
        EXPECT_TRUE(run.Exited);
        EXPECT_EQ(0, run.ExitStatus) << word;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ("End of run.", lines.back()) << word;
        EXPECT_EQ("Before", folder.ConfigValue("Defaults", "Previous Config").value_or("")) << word;
    }
}

TEST(Automation, RegisterWordsEndAtOnceWithoutLog) {
    // Registering and unregistering end before any log is opened and leave the settings byte for
    // byte as written.
    for (const char* word : {"/REGSERVER", "-unregserver"}) {
        ProgramFolder folder;
        folder.WriteConfig(kSettings);
        const ProgramResult run = folder.Run({word});
        EXPECT_TRUE(run.Exited);
        EXPECT_EQ(0, run.ExitStatus) << word;
        EXPECT_FALSE(run.LogExists) << word;
        EXPECT_EQ(kSettings, folder.ReadConfig());
    }
}

// Closed from outside while a box is up (here the warning of a failed start, really shown): the box closes
// with 2 and the run ends in order.
TEST(Automation, SigtermClosesAnOpenBoxAndShutsDown) {
    ProgramFolder folder;
    folder.WriteConfig(kSettings);
    // The environment sets QUELVIN_TEST_PROMPTS to empty for this run; the logged warning then
    // marks that the box is up when SIGTERM comes.
    auto program = folder.Start({"/R:missing.dll"}, {"QUELVIN_TEST_PROMPTS="});
    ASSERT_TRUE(folder.WaitForLogLine("Resource file missing.dll not found!"));
    program->Signal(SIGTERM);
    const ProgramResult run = folder.Finish(*program);
    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(0, run.ExitStatus);
    ASSERT_FALSE(run.LogLines.empty());
    EXPECT_EQ("INFO  End of run.", run.LogLines.back());
}

// The report writes no scratch file, so shutdown deletes nothing of the user's; the lines stay. (Ended by
// SIGINT, which takes SIGTERM's way.)
TEST(Shutdown, AUsersTempNdrSurvivesAndTheLogEndsInOrder) {
    ProgramFolder folder;
    folder.WriteConfig(kSettings);
    const std::string user = "the user's own file";
    // A temp.ndr the user made: shutdown tries it, logs that it was not deleted, and its contents
    // must come back unchanged.
    std::ofstream(folder.File("temp.ndr")) << user;
    const ProgramResult run = RunUntil(folder, {}, "M2DLL version", SIGINT);
    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(0, run.ExitStatus);
    EXPECT_EQ(user, testsupport::readBytes(folder.File("temp.ndr")));
    const std::vector<std::string> lines = Info(run.LogLines);
    ASSERT_GE(lines.size(), 3u);
    // The last three log lines are the deletion attempt, its outcome and the end of run, in that
    // order.
    EXPECT_EQ((std::vector<std::string>{"Deleting temp.ndr file...", "File not deleted.", "End of run."}),
              std::vector<std::string>(lines.end() - 3, lines.end()));
}

// A commit interrupted long ago left its temporary file beside the settings and beside a study: both go at
// start, one log line each; a fresh one stays.
TEST(Startup, LeftoverTemporaryFilesAreSwept) {
    ProgramFolder folder;
    // The Sweep profile points its patient folder at patients, so a study's leftover there is
    // found as well as the one beside the settings.
    folder.WriteConfig(std::string(kSettings) + "[Config Sweep]\r\nFirst time=0\r\nPatient File Path=" +
                       folder.File("patients") + "\r\n");
    std::filesystem::create_directory(folder.File("patients"));
    std::ofstream(folder.File("patients/a.qvp")) << "study";
    // Each name is its file's name with the dot turned to an underscore, led by a dot and followed
    // by six characters.
    const std::string stale = folder.File(".quelcfg32_ini-Ab12Cd");
    const std::string staleStudy = folder.File("patients/.a_qvp-x9Y8z7");
    const std::string fresh = folder.File(".quelcfg32_ini-Zz34Yy");
    for (const std::string& path : {stale, staleStudy, fresh}) std::ofstream(path) << "half";
    // Only these two are set 11 minutes back; the fresh one keeps its new time, so age alone
    // separates what goes from what stays.
    for (const std::string& path : {stale, staleStudy})
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(11));

    // The run is ended once the study's leftover is logged; the settings' line is checked
    // afterwards among the collected lines.
    const ProgramResult run = RunUntil(folder, {"/P:Sweep"}, "leftover temporary file " + staleStudy);
    EXPECT_EQ(0, run.ExitStatus);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(staleStudy));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    const std::vector<std::string> lines = Info(run.LogLines);
    EXPECT_TRUE(Contains(lines, "Removed the leftover temporary file " + stale));
    EXPECT_TRUE(Contains(lines, "Removed the leftover temporary file " + staleStudy));
}

TEST(FirstRun, FactoryFormatsReportFormatPatientPathOnceOnly) {
    ProgramFolder folder;
    // An empty settings file makes this a first run.
    folder.WriteConfig("");
    auto program = folder.Start({});
    ASSERT_TRUE(WaitForConfig(folder, "Previous Config", "Default"));
    // Previous Config may be written before First time, so this loop also waits, up to about a
    // minute, until First time exists.
    for (int i = 0; i < 3000 && !folder.ConfigValue("Config Default", "First time"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    program->Signal(SIGTERM);
    EXPECT_EQ(0, folder.Finish(*program).ExitStatus);

    for (const char* name : {"Summary Report", "Standard Report", "Complete Report"})
        EXPECT_EQ(name,
                  folder.ConfigValue("Config Default", std::string("RptFmt Name ") + name).value_or(""));
    EXPECT_EQ("Standard Report", folder.ConfigValue("Config Default", "Report Format").value_or(""));
    // The patient path defaults to the program's folder.
    EXPECT_EQ(folder.Path(), folder.ConfigValue("Config Default", "Patient File Path").value_or(""));
    EXPECT_EQ("0", folder.ConfigValue("Config Default", "First time").value_or(""));

    // A second run changes none of it, nor what the user chose since (another report format).
    std::string after = folder.ReadConfig();
    // The user's later choice is made by editing the file: Standard Report becomes Complete
    // Report, and the second run must keep that as well as the factory formats.
    const std::string chosen = "Report Format=Standard Report";
    ASSERT_NE(std::string::npos, after.find(chosen));
    after.replace(after.find(chosen), chosen.size(), "Report Format=Complete Report");
    folder.WriteConfig(after);
    // The old log is removed so that the wait finds this run's line, not the first run's.
    std::filesystem::remove(folder.LogPath());
    const ProgramResult again = RunUntil(folder, {}, "M2DLL version");
    EXPECT_EQ(0, again.ExitStatus);
    // The whole file must match, so no key may be rewritten or added by a start that is no longer
    // a first run.
    EXPECT_EQ(after, folder.ReadConfig());
}

}  // namespace
