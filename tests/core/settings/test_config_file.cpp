// The settings object's generic reads and writes, profiles, folders, night window and commits.

#include "ConfigTestSupport.h"

#include "core/fs/ProgramFolder.h"
#include "core/settings/ConfigKeysSection.h"
#include "core/text/DateTime.h"
#include "core/text/Exceptions.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace quelvin;
using testsupport::readBytes;

namespace {

// Where the key stands in the file, which profile is selected and which section the read names.
struct FallbackCase {
    // Label shown with each case that fails.
    const char* what;
    // False leaves the object without a file, so the read must give the caller's default.
    bool open;
    const char* selected;  // nullptr: no profile selected
    const char* section;   // "" : the current profile
    // Which sections hold K: Defaults, the selected profile "Config P", an unselected profile
    // "Config Other" and "Show again".
    bool inDefaults, inProfile, inOther, inShowAgain;
    // Writes "garbage" as the profile's value, which only the typed reads can reject.
    bool badInProfile;  // the profile holds a text that does not parse
    // Where the expected value comes from: Default is the default passed to the read, the others
    // are stored sections.
    enum Source { Default, Defaults, Profile, ShowAgain } expected;
};

// A profile key reads the selected profile, then Defaults, then the default. A "Show again" key
// reads "Show again", then Defaults. A "Defaults" key reads Defaults alone. A profile value that
// does not parse counts as absent. "Config Other" shows that an unselected profile is never used.
const FallbackCase ConfigFallbackTable[] = {
    {"no file open", false, "P", "", true, true, false, false, false, FallbackCase::Default},
    {"no profile: Defaults", true, nullptr, "", true, true, false, false, false, FallbackCase::Defaults},
    {"no profile: absent", true, nullptr, "", false, true, false, false, false, FallbackCase::Default},
    {"profile wins", true, "P", "", true, true, false, false, false, FallbackCase::Profile},
    {"profile falls back to Defaults", true, "P", "", true, false, true, false, false,
     FallbackCase::Defaults},
    {"profile falls back to the default", true, "P", "", false, false, true, false, false,
     FallbackCase::Default},
    {"Show again wins", true, "P", "Show again", true, true, false, true, false, FallbackCase::ShowAgain},
    {"Show again falls back to Defaults", true, "P", "Show again", true, true, false, false, false,
     FallbackCase::Defaults},
    {"Show again falls back to the default", true, nullptr, "Show again", false, true, false, false, false,
     FallbackCase::Default},
    {"a Defaults key ignores the profile", true, "P", "Defaults", false, true, false, true, false,
     FallbackCase::Default},
    {"a Defaults key reads Defaults", true, "P", "Defaults", true, true, false, true, false,
     FallbackCase::Defaults},
    {"unreadable profile value: Defaults", true, "P", "", true, false, false, false, true,
     FallbackCase::Defaults},
    {"unreadable profile value: default", true, "P", "", false, false, false, false, true,
     FallbackCase::Default},
};

// One typed read: its default, the stored texts of the three places and what each reads as.
template <typename T>
struct TypedRead {
    // Used in the trace and as the prefix of each case's file name.
    const char* name;
    T byDefault;
    // Stored texts for Defaults, the profile and "Show again"; the profile text is also written to
    // "Config Other".
    const char *defaultsText, *profileText, *showAgainText;
    T defaultsValue, profileValue, showAgainValue;
    // False for strings, since any text reads as a string, so the unparsable-profile rows are
    // skipped for them.
    bool hasUnreadable;  // strings have no unreadable text
    // Performs the read for the case's section, passing the same default as byDefault.
    std::function<T(TConfigFile&, const std::string& section)> read;
};

class ConfigFallback : public ConfigTest {
protected:
    template <typename T>
    void Check(const TypedRead<T>& r) {
        // Gives each case a file of its own, so no case reads another case's contents.
        int n = 0;
        for (const FallbackCase& c : ConfigFallbackTable) {
            if (c.badInProfile && !r.hasUnreadable) continue;
            SCOPED_TRACE(std::string(r.name) + ": " + c.what);
            std::string bytes;
            // Only the sections the case asks for are written, each as a CR LF header and one K
            // line.
            if (c.inDefaults) bytes += std::string("[Defaults]\r\nK=") + r.defaultsText + "\r\n";
            if (c.inProfile || c.badInProfile)
                bytes +=
                    std::string("[Config P]\r\nK=") + (c.badInProfile ? "garbage" : r.profileText) + "\r\n";
            if (c.inOther) bytes += std::string("[Config Other]\r\nK=") + r.profileText + "\r\n";
            if (c.inShowAgain) bytes += std::string("[Show again]\r\nK=") + r.showAgainText + "\r\n";
            const std::string file = dir.write(std::string(r.name) + std::to_string(n++) + ".ini", bytes);
            // A fresh object per case, not the fixture's, so no open file or selected profile
            // carries over.
            TConfigFile cfg;
            if (c.open) cfg.Open(file);
            if (c.selected != nullptr) cfg.SelectConfig(c.selected);
            // Maps the case's expected source to the matching value of this read.
            const T expected = c.expected == FallbackCase::Default    ? r.byDefault
                               : c.expected == FallbackCase::Defaults ? r.defaultsValue
                               : c.expected == FallbackCase::Profile  ? r.profileValue
                                                                      : r.showAgainValue;
            EXPECT_EQ(r.read(cfg, c.section), expected);
        }
    }
};

TEST_F(ConfigFallback, IntegerReads) {
    // The default 7 differs from the stored 11, 22 and 33, so a result shows which place it came
    // from.
    Check<int32_t>({"int", 7, "11", "22", "33", 11, 22, 33, true,
                    [](TConfigFile& c, const std::string& s) { return c.get_int("K", 7, s); }});
}

// 5 and -1 both read as true, as the comment above says.
TEST_F(ConfigFallback, BooleanReads) {
    // Any non-zero integer is true. A boolean has two values, so the default differs from the profile value.
    Check<bool>({"bool", true, "0", "5", "-1", false, true, true, true,
                 [](TConfigFile& c, const std::string& s) { return c.get_bool("K", true, s); }});
    // The second run flips the default and the Defaults value. This checks the rows that tell
    // Defaults from the default with both boolean values.
    Check<bool>({"bool2", false, "1", "0", "1", true, false, true, true,
                 [](TConfigFile& c, const std::string& s) { return c.get_bool("K", false, s); }});
}

TEST_F(ConfigFallback, StringReads) {
    Check<std::string>({"str", "dflt", "from defaults", "from profile", "from show again", "from defaults",
                        "from profile", "from show again", false,
                        [](TConfigFile& c, const std::string& s) { return c.get_str("K", "dflt", s); }});
}

// The stored texts carry the date 12/30/1899 with a time, and each is expected to read as that
// time of day alone, e.g. "12/30/1899 08:15" as TimeOfDay(8, 15).
TEST_F(ConfigFallback, DateTimeReads) {
    // A settings time that does not parse takes the fallback, never 00:00.
    Check<TDateTime>(
        {"dt", TimeOfDay(7, 0), "12/30/1899 08:15", "12/30/1899 09:30", "12/30/1899 10:45", TimeOfDay(8, 15),
         TimeOfDay(9, 30), TimeOfDay(10, 45), true,
         [](TConfigFile& c, const std::string& s) { return c.get_dt("K", TimeOfDay(7, 0), s); }});
}

// The profile's "garbage" falls back to the Defaults value 06:30, not to midnight.
TEST_F(ConfigTest, AnUnreadableAwakeTimeProgramsTheFallbackNotMidnight) {
    OpenWith("[Defaults]\r\nM2UPL Awake Time=12/30/1899 06:30\r\n[Config P]\r\nM2UPL Awake Time=garbage\r\n");
    config.SelectConfig("P");
    EXPECT_EQ(config.GetM2UplAwakeTime(), TimeOfDay(6, 30));
    // 25:00 is not a valid time and no Defaults value exists, so the getter's own 07:00 is
    // expected.
    OpenWith("[Config P]\r\nM2UPL Awake Time=25:00\r\n");
    EXPECT_EQ(config.GetM2UplAwakeTime(), TimeOfDay(7, 0));
}

// Lists are read from one section: with no file the caller's list is left as given.
TEST_F(ConfigTest, ListsAreReadFromTheirSectionAlone) {
    std::vector<std::string> list{"keep"};
    config.get_list("Comments", list);
    EXPECT_EQ(list, std::vector<std::string>{"keep"}) << "no file: unchanged";

    OpenWith(
        "[Defaults]\r\nComments Count=1\r\nComments1=from defaults\r\n"
        "[Config P]\r\nComments Count=2\r\nComments1=a\r\nComments2=b\r\n");
    // With a file but no profile the list is cleared, even though Defaults holds one.
    config.get_list("Comments", list);
    EXPECT_TRUE(list.empty()) << "no profile: cleared";
    config.SelectConfig("P");
    config.get_list("Comments", list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    // Profile Q holds no list, and the Defaults list is not used in its place.
    config.SelectConfig("Q");
    config.get_list("Comments", list);
    EXPECT_TRUE(list.empty()) << "no fallback to Defaults";
}

// Without Open, setters return quietly and getters give their defaults (Device 3). SelectConfig
// still succeeds, and only the_file raises.
TEST_F(ConfigTest, WritesWithoutAFileDoNothing) {
    EXPECT_EQ(config.GetDevice(), 3);
    EXPECT_NO_THROW(config.SetDevice(2));
    EXPECT_NO_THROW(config.set_list("Comments", {"x"}));
    EXPECT_NO_THROW(config.SetM2UplAwakeTime(TimeOfDay(8, 0)));
    EXPECT_TRUE(config.SelectConfig("P"));
    EXPECT_NO_THROW(config.SetShowHint(false));
    EXPECT_THROW(config.the_file(), Exception);
    try {
        config.the_file();
    } catch (const Exception& e) {
        // The message names the missing member and the method that raised.
        EXPECT_EQ(e.Message(), "FIniFile is nil. TConfigFile.the_file");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

// With a file but no selected profile, each profile write raises with a message of the form
// "<writer>: <key> = <value>", and nothing reaches the disk.
TEST_F(ConfigTest, WritesWithoutAProfileRaiseAndWriteNothing) {
    config.Open(path);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"set_int: Device = 2", [&] { config.SetDevice(2); }},
        {"set_bool: Show Hint = 1", [&] { config.SetShowHint(true); }},
        {"set_str: SMTP From = a@b", [&] { config.SetSMTPFrom("a@b"); }},
        {"set_dt: M2UPL Awake Time", [&] { config.SetM2UplAwakeTime(TimeOfDay(8, 0)); }},
        {"set_list: Comments", [&] { config.set_list("Comments", {"x"}); }},
    };
    for (const auto& [message, write] : cases) {
        try {
            write();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    // Program-wide keys work before a profile is chosen.
    config.SetResourceFileName("other.dll");
    config.SetCaliperHelp(false);
    EXPECT_EQ(Bytes(), "[Defaults]\r\nResource File Name=other.dll\r\n[Show again]\r\nCaliper help=0\r\n");
}

// --- profiles --------------------------------------------------------------------------------------------

TEST_F(ConfigTest, TheEmptyProfileIsReal) {
    // Selecting "" gives the section "Config " with its trailing space and records "" as the
    // previous profile.
    OpenWith("[Defaults]\r\nPrevious Config=Ward 3\r\n");
    ASSERT_TRUE(config.SelectConfig(""));
    EXPECT_EQ(config.CurrentSection(), "Config ");
    EXPECT_EQ(Stored("Defaults", "Previous Config"), "");
    config.SetDevice(2);
    EXPECT_EQ(config.the_file().ReadInteger("Config ", "Device", 0), 2);
    EXPECT_EQ(config.GetDevice(), 2);
}

// Only headers that begin exactly "Config " count, in file order and with case and trailing spaces
// kept. "config x" and "[Configuration]" are skipped, and "Config Default" yields "Default". Ward
// 3 is listed once, so a duplicate-looking name appears once per header.
TEST_F(ConfigTest, ProfileNamesComeFromHeaderLinesWithCase) {
    OpenWith(
        "[Defaults]\r\nPrevious Config=Ward 3\r\n[Config Ward 3]\r\nDevice=2\r\n[config x]\r\n"
        "[Configuration]\r\n[Config Default]\r\n[Config Ward 3 ]\r\n");
    EXPECT_EQ(config.GetConfigNames(), (std::vector<std::string>{"Ward 3", "Default", "Ward 3 "}));
    // Headers separated by LF alone are found too; a closed object lists nothing.
    OpenWith("[Config B]\n[Config A]\n");
    EXPECT_EQ(config.GetConfigNames(), (std::vector<std::string>{"B", "A"})) << "LF alone";
    TConfigFile closed;
    EXPECT_TRUE(closed.GetConfigNames().empty());
}

// Deleting the current profile removes its section and clears "Previous Config" in one commit,
// leaving the empty profile selected.
TEST_F(ConfigTest, DeletingTheCurrentProfileLeavesTheEmptyOne) {
    OpenWith("[Config Ward 3]\r\nDevice=2\r\n[Config Other]\r\nDevice=1\r\n");
    config.SelectConfig("Ward 3");
    const uint64_t before = Commits();
    ASSERT_TRUE(config.DeleteConfig("Ward 3"));
    EXPECT_EQ(Commits(), before + 1);
    EXPECT_EQ(config.CurrentSection(), "Config ");
    EXPECT_EQ(config.CurrentConfig(), "");
    EXPECT_EQ(Stored("Defaults", "Previous Config"), "");
    EXPECT_FALSE(config.the_file().SectionExists("Config Ward 3"));
    EXPECT_EQ(config.GetConfigNames(), std::vector<std::string>{"Other"});
}

// Deleting another profile removes only its section; the selection and "Previous Config" stay on
// A.
TEST_F(ConfigTest, DeletingAnotherProfileKeepsTheCurrentOne) {
    OpenWith("[Config A]\r\nDevice=2\r\n[Config B]\r\nDevice=1\r\n");
    config.SelectConfig("A");
    ASSERT_TRUE(config.DeleteConfig("B"));
    EXPECT_EQ(config.CurrentSection(), "Config A");
    EXPECT_EQ(Stored("Defaults", "Previous Config"), "A");
    EXPECT_EQ(config.GetDevice(), 2);
    EXPECT_EQ(config.GetConfigNames(), std::vector<std::string>{"A"});
}

// Each rejected name holds a bracket, an equals sign, a leading semicolon or a control character
// (tab, NUL, DEL, CR LF). Select, delete and SetComments all refuse it, leaving the selection and
// the file bytes as they were.
TEST_F(ConfigTest, InvalidProfileNamesAreRefused) {
    OpenWith("[Defaults]\r\nPrevious Config=A\r\n[Config A]\r\nComments Count=1\r\nComments1=x\r\n");
    config.SelectConfig("A");
    const std::string before = Bytes();
    for (const std::string& name :
         std::vector<std::string>{"Ward ]3", "[Ward", "a=b", ";x", "tab\there", std::string("nul\0", 4),
                                  std::string("del\x7f"), std::string("line\r\nbreak")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsValidProfileName(name));
        EXPECT_FALSE(config.SelectConfig(name));
        EXPECT_FALSE(config.DeleteConfig(name));
        EXPECT_FALSE(config.SetComments(name, {"y"}));
    }
    EXPECT_EQ(config.CurrentSection(), "Config A");
    EXPECT_EQ(Bytes(), before);
    // By contrast the empty name, a space, a semicolon inside the name and the byte 0xE9 are
    // valid, while a closing bracket at the end is not.
    for (const char* name : {"", "Ward 3", "a;b", "Caf\xe9", "x]"})
        EXPECT_EQ(IsValidProfileName(name), std::string(name) != "x]") << name;
}

// Comments are written to profile B while A stays selected: fifty items, one commit.
TEST_F(ConfigTest, CommentsBelongToTheNamedProfile) {
    OpenWith("");
    config.SelectConfig("A");
    std::vector<std::string> items;
    for (int i = 1; i <= 50; ++i) items.push_back("comment " + std::to_string(i));
    const uint64_t before = Commits();
    ASSERT_TRUE(config.SetComments("B", items));
    EXPECT_EQ(Commits(), before + 1);
    std::vector<std::string> read;
    config.GetComments("B", read);
    EXPECT_EQ(read, items);
    config.GetComments("A", read);
    EXPECT_TRUE(read.empty());
    // A shorter list leaves no old item behind.
    ASSERT_TRUE(config.SetComments("B", {"only"}));
    EXPECT_EQ(Stored("Config B", "Comments2"), "<absent>");
    EXPECT_EQ(Stored("Config B", "Comments Count"), "1");
}

// --- folders and the night -------------------------------------------------------------------------------

TEST_F(ConfigTest, FoldersGetATrailingSlashAndNeverBecomeTheRoot) {
    // Stored folders get a trailing slash if they lack one. An empty profile gives the current
    // folder for the patient and previous paths and the program's folder for PDFs, and nothing is
    // stored.
    const std::string current = std::filesystem::current_path().string() + "/";
    OpenWith("[Config P]\r\nPatient File Path=/data/p\r\nPrevious Path=/data/q/\r\nPDF Path=/pdf\r\n");
    config.SelectConfig("P");
    EXPECT_EQ(config.GetPatientFilePath(), "/data/p/");
    EXPECT_EQ(config.GetPreviousPath(), "/data/q/");
    EXPECT_EQ(config.GetPDFPath(), "/pdf/");

    config.SelectConfig("Empty");
    EXPECT_EQ(config.GetPatientFilePath(), current);
    EXPECT_EQ(config.GetPreviousPath(), current);
    EXPECT_EQ(config.GetPDFPath(), GetExeDir());
    EXPECT_EQ(config.GetPDFPath().back(), '/');
    EXPECT_EQ(Stored("Config Empty", "Patient File Path"), "<absent>") << "the getters never write";
}

// With no file, the four hour and minute values are -1 and both times are 0.0.
TEST_F(ConfigTest, TheNightWindow) {
    int fh = 0, fm = 0, th = 0, tm = 0;
    TDateTime awake = 1, asleep = 1;
    config.GetSleepHours(fh, fm, th, tm);
    EXPECT_EQ(std::vector<int>({fh, fm, th, tm}), std::vector<int>({-1, -1, -1, -1}));
    config.GetSleepTimes(awake, asleep);
    EXPECT_EQ(awake, 0.0);
    EXPECT_EQ(asleep, 0.0);

    // A profile's "Sleep From Hour=21" is ignored: the night window is read from Defaults, whose
    // absent keys give 23:00 to 06:00.
    OpenWith("[Config P]\r\nSleep From Hour=21\r\n");
    config.SelectConfig("P");
    config.GetSleepHours(fh, fm, th, tm);
    EXPECT_EQ(std::vector<int>({fh, fm, th, tm}), std::vector<int>({23, 0, 6, 0})) << "Defaults alone";
    config.GetSleepTimes(awake, asleep);
    EXPECT_EQ(awake, TimeOfDay(6, 0));
    EXPECT_EQ(asleep, TimeOfDay(23, 0));

    // Awake is the "Sleep To" time and asleep the "Sleep From" time; valid values report no
    // diagnostic line.
    OpenWith(
        "[Defaults]\r\nSleep From Hour=22\r\nSleep From Minute=30\r\nSleep To Hour=7\r\nSleep To "
        "Minute=15\r\n");
    config.GetSleepTimes(awake, asleep);
    EXPECT_EQ(awake, TimeOfDay(7, 15));
    EXPECT_EQ(asleep, TimeOfDay(22, 30));
    EXPECT_TRUE(lines.empty());
}

// Hours outside 0 to 23 and minutes outside 0 to 59 take their defaults, with one diagnostic line
// that names the key. "Sleep From Hour=0" is valid and gives 0.
TEST_F(ConfigTest, AnOutOfRangeNightValueTakesItsDefault) {
    struct Case {
        const char* line;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Sleep From Hour=25", {23, 0, 6, 0}}, {"Sleep From Minute=60", {23, 0, 6, 0}},
        {"Sleep To Hour=-1", {23, 0, 6, 0}},   {"Sleep To Minute=99", {23, 0, 6, 0}},
        {"Sleep To Hour=24", {23, 0, 6, 0}},   {"Sleep From Hour=0", {0, 0, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        lines.clear();
        OpenWith(std::string("[Defaults]\r\n") + c.line + "\r\n");
        int fh = 0, fm = 0, th = 0, tm = 0;
        config.GetSleepHours(fh, fm, th, tm);
        EXPECT_EQ(std::vector<int>({fh, fm, th, tm}), c.expected);
        // A case counts as bad when its result equals the defaults. Only the From Hour 0 case
        // differs, so only it expects no line.
        const bool bad = c.expected == std::vector<int>({23, 0, 6, 0});
        ASSERT_EQ(lines.size(), bad ? 1u : 0u);
        if (bad) {
            const std::string key = std::string(c.line).substr(0, std::string(c.line).find('='));
            EXPECT_NE(lines[0].find(key), std::string::npos) << lines[0];
        }
        // Asking for the times after a rejected value must not raise.
        TDateTime awake = 0, asleep = 0;
        EXPECT_NO_THROW(config.GetSleepTimes(awake, asleep));
    }
}

// --- commits ---------------------------------------------------------------------------------------------

TEST_F(ConfigTest, EachGroupedWriteIsOneCommit) {
    // Each grouped writer commits exactly once, however many keys it writes or removes (fifty list
    // items among them).
    OpenWith("[Config P]\r\nDevice=2\r\n");
    config.SelectConfig("P");
    std::vector<std::string> items(50, "item");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"set_list", [&] { config.set_list("Comments", items); }},
        {"SetComments", [&] { config.SetComments("P", items); }},
        {"WriteReportFormat", [&] { config.WriteReportFormat("Weekly", TReportFormat{}); }},
        {"SetGraphColors", [&] { config.SetGraphColors(DefaultGraphColors); }},
        {"SetExportOptions", [&] { config.SetExportOptions(TExportOptions{}); }},
        {"DeleteReportFormat", [&] { config.DeleteReportFormat("Weekly"); }},
    };
    for (const auto& [what, write] : cases) {
        const uint64_t before = Commits();
        write();
        EXPECT_EQ(Commits(), before + 1) << what;
    }
}

// A thousand reads of an unchanged file parse it once and commit nothing, so reading never writes
// defaults back.
TEST_F(ConfigTest, ReadsOfAnUnchangedFileParseItOnce) {
    OpenWith(
        "[Defaults]\r\nLog Enabled=1\r\n[Config P]\r\nDevice=2\r\nM2UPL Awake Time=12/30/1899 06:00\r\n");
    config.SelectConfig("P");
    const uint64_t commits = Commits();
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(config.GetDevice(), 2);
        EXPECT_TRUE(config.GetLogEnabled());
        EXPECT_EQ(config.GetReportFormat(), "Default");
        EXPECT_EQ(config.GetM2UplAwakeTime(), TimeOfDay(6, 0));
    }
    const auto counters = config.the_file().Document().DocumentCounters();
    EXPECT_EQ(counters.Parses, 1u);
    EXPECT_EQ(counters.Commits, commits);
}

TEST_F(ConfigTest, AKeyAnotherProgramWroteSurvivesOurWrites) {
    OpenWith("[Config P]\r\nDevice=2\r\n");
    config.SelectConfig("P");
    config.SetDevice(1);
    {
        // A section appended by another writer between our two writes; the second write must keep
        // it, starting from the file as it now stands.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "[Written Elsewhere]\r\nKey=kept\r\n";
    }
    config.SetSerialPort(4);
    const std::string bytes = Bytes();
    EXPECT_NE(bytes.find("[Written Elsewhere]\r\nKey=kept\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Device=1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Serial Port=4\r\n"), std::string::npos);
    EXPECT_EQ(config.GetSerialPort(), 4);
}

// ConfigFile() gives the same object on each call; it starts with no file, a band divisor of 16
// and the default resource name.
TEST(ConfigProgramObject, StartsWithNoFileAndTheBandDivisor) {
    TConfigFile& program = ConfigFile();
    EXPECT_EQ(&program, &ConfigFile());
    EXPECT_FALSE(program.IsOpen());
    EXPECT_EQ(program.BandDivisor(), 16);
    EXPECT_EQ(program.GetResourceFileName(), "uitext.dll");
}

// A directory at the path: Open succeeds, but selecting a profile raises because "Previous Config"
// cannot be written. The section still switches, and reads give the built-in defaults. The failure
// is reported in one line, and a write raises to its caller.
TEST_F(ConfigTest, AnUnreadableFileGivesTheDefaults) {
    std::filesystem::create_directory(path);  // exists, cannot be read as a file
    ASSERT_NO_THROW(config.Open(path));
    EXPECT_THROW(config.SelectConfig("P"), Exception) << "writing \"Previous Config\" fails";
    EXPECT_EQ(config.CurrentSection(), "Config P");
    EXPECT_EQ(config.GetDevice(), 3);
    EXPECT_EQ(config.GetM2UplAwakeTime(), TimeOfDay(7, 0));
    EXPECT_EQ(config.GetEncryptionKey(), std::string(DefaultExchangeKey()));
    std::vector<std::string> list{"x"};
    config.get_list("Comments", list);
    EXPECT_TRUE(list.empty());
    GdtExportParams gdt;
    config.GetGDTParams(gdt);
    EXPECT_EQ(gdt.RecordType, "6310");
    EXPECT_EQ(lines.size(), 1u) << "one line for the failure, not one per read";
    EXPECT_THROW(config.SetDevice(2), Exception) << "a write that cannot happen is reported to the caller";
}

}  // namespace
