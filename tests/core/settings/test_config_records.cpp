// Report formats, graph colours, export options and GDT header defaults in the settings file.

#include "ConfigTestSupport.h"

#include "core/text/Exceptions.h"

using namespace quelvin;

namespace {

// Reads the first ten characters of ones, so the argument must hold at least ten. Only '1' sets a
// flag. For example, "1010000001" turns on pages 0, 2 and 9.
std::array<bool, 10> Pages(std::string_view ones) {
    std::array<bool, 10> flags{};
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = ones[i] == '1';
    return flags;
}

// Every field differs from the Default format, so a read that overwrites this value shows up in
// the test. Title4 is empty to show that an empty title is still written as a key. Name is not
// what gets written, because the name argument takes its place.
TReportFormat Weekly() {
    TReportFormat f;
    f.Name = "ignored: the name argument is written";
    f.PageFlags = Pages("1010000001");
    f.Titles = {"t1", "t2", "t3", "", "t5"};
    f.GraphType = 2;
    f.GraphScale = 3;
    f.SummaryType = 4;
    f.Stored = true;
    return f;
}

// The Default format reads as true even from an empty file. It comes back with all ten pages on,
// five empty titles, graph type 1, scale 1, summary 0 and Stored false.
TEST_F(ConfigTest, TheDefaultReportFormatAlwaysExists) {
    OpenWith("");
    config.SelectConfig("P");
    TReportFormat f = Weekly();
    EXPECT_TRUE(config.ReadReportFormat("Default", f));
    EXPECT_EQ(f.Name, "Default");
    EXPECT_EQ(f.PageFlags, Pages("1111111111"));
    EXPECT_EQ(f.Titles, (std::array<std::string, 5>{}));
    EXPECT_EQ(std::tuple(f.GraphType, f.GraphScale, f.SummaryType, f.Stored), std::tuple(1, 1, 0, false));

    // The failed lookup leaves f reading as the Default format, with its name and pages unchanged.
    EXPECT_FALSE(config.ReadReportFormat("Weekly", f));
    EXPECT_EQ(f.Name, "Default");
    EXPECT_EQ(f.PageFlags, Pages("1111111111"));

    // A config that was never opened returns false and clears Name to empty.
    TConfigFile closed;
    EXPECT_FALSE(closed.ReadReportFormat("Default", f));
    EXPECT_EQ(f.Name, "");
}

// Name, Pages and Title keys put a space before the format name, but the three integer keys run
// straight into it, as in "GraphTypeWeekly". Stored gets no key. Previous Config=P in Defaults
// comes from SelectConfig. The byte comparison also fixes the key order.
TEST_F(ConfigTest, AReportFormatIsStoredUnderItsExactKeys) {
    OpenWith("");
    config.SelectConfig("P");
    ASSERT_TRUE(config.WriteReportFormat("Weekly", Weekly()));
    EXPECT_EQ(Bytes(),
              "[Defaults]\r\nPrevious Config=P\r\n[Config P]\r\n"
              "RptFmt Name Weekly=Weekly\r\nRptFmt Pages Weekly=1010000001\r\n"
              "RptFmt Title1 Weekly=t1\r\nRptFmt Title2 Weekly=t2\r\nRptFmt Title3 Weekly=t3\r\n"
              "RptFmt Title4 Weekly=\r\nRptFmt Title5 Weekly=t5\r\n"
              "RptFmt GraphTypeWeekly=2\r\nRptFmt GraphScaleWeekly=3\r\nRptFmt SummaryTypeWeekly=4\r\n");
    TReportFormat f;
    // Stored reads back false because nothing was written for it.
    ASSERT_TRUE(config.ReadReportFormat("Weekly", f));
    EXPECT_EQ(f.Name, "Weekly");
    EXPECT_EQ(f.PageFlags, Weekly().PageFlags);
    EXPECT_EQ(f.Titles, Weekly().Titles);
    EXPECT_EQ(std::tuple(f.GraphType, f.GraphScale, f.SummaryType, f.Stored), std::tuple(2, 3, 4, false));

    // The empty name means the current report format.
    config.SetReportFormat("Weekly");
    // ReadReportFormat resolves the empty name through the name set by SetReportFormat.
    ASSERT_TRUE(config.ReadReportFormat("", f));
    EXPECT_EQ(f.GraphType, 2);
}

TEST_F(ConfigTest, ReportFormatReadingRules) {
    // Config P comes before Defaults on purpose. The Long name and title run past 255 characters,
    // and Shared exists only in Defaults.
    OpenWith(
        "[Config P]\r\nRptFmt Name weekly=weekly\r\nRptFmt Name Short=Short\r\nRptFmt Pages Short=1101\r\n"
        "RptFmt Name Five=Five\r\nRptFmt Pages Five=11010\r\nRptFmt Name Long=" +
        std::string(300, 'x') + "\r\nRptFmt Title1 Long=" + std::string(300, 'y') +
        "\r\n"
        "[Defaults]\r\nRptFmt Name Shared=Shared\r\nRptFmt GraphTypeShared=2\r\n");
    config.SelectConfig("P");
    TReportFormat f;
    // The key for "weekly" is found and its stored name fills f. The read still returns false
    // because that stored name differs in case from the one asked for.
    EXPECT_FALSE(config.ReadReportFormat("Weekly", f)) << "names compare with case";
    EXPECT_EQ(f.Name, "weekly");
    EXPECT_TRUE(config.ReadReportFormat("Short", f));
    // Four characters are too few, so the whole string is dropped.
    EXPECT_EQ(f.PageFlags, Pages("0000000000")) << "fewer than 5 characters: every page off";
    EXPECT_TRUE(config.ReadReportFormat("Five", f));
    // The five stored characters set the first five pages, and pages 5 to 9 stay off.
    EXPECT_EQ(f.PageFlags, Pages("1101000000"));
    // Both values are cut to 255 characters, so the stored name no longer equals "Long" and the
    // read returns false.
    EXPECT_FALSE(config.ReadReportFormat("Long", f));
    EXPECT_EQ(f.Name, std::string(255, 'x'));
    EXPECT_EQ(f.Titles[0], std::string(255, 'y'));
    EXPECT_TRUE(config.ReadReportFormat("Shared", f)) << "read through the Defaults fallback";
    EXPECT_EQ(f.GraphType, 2);

    std::vector<std::string> names{"stale"};
    // The vector is replaced, not appended to, so "stale" disappears. The names come from the keys
    // of the profile section in file order, without Defaults' Shared.
    config.GetReportFormatNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"weekly", "Short", "Five", "Long"})) << "the profile alone";
}

TEST_F(ConfigTest, DeletingAReportFormatKeepsItsThreeIntegers) {
    OpenWith("");
    config.SelectConfig("P");
    config.WriteReportFormat("Weekly", Weekly());
    config.WriteReportFormat("Daily", Weekly());
    // Deleting removes the Name key, so Weekly drops out of the listed names even though its
    // integers remain.
    config.DeleteReportFormat("Weekly");
    std::vector<std::string> names;
    config.GetReportFormatNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"Daily"});
    for (const char* gone :
         {"RptFmt Name Weekly", "RptFmt Pages Weekly", "RptFmt Title1 Weekly", "RptFmt Title5 Weekly"})
        EXPECT_EQ(Stored("Config P", gone), "<absent>") << gone;
    EXPECT_EQ(Stored("Config P", "RptFmt GraphTypeWeekly"), "2");
    EXPECT_EQ(Stored("Config P", "RptFmt GraphScaleWeekly"), "3");
    EXPECT_EQ(Stored("Config P", "RptFmt SummaryTypeWeekly"), "4");
}

TEST_F(ConfigTest, ReportFormatNamesAreListedTrimmed) {
    // The key prefix matches regardless of case, and the name is the key's remainder with trailing
    // space and tab trimmed. "RptFmt Names" is skipped because "Name" is not followed by a space.
    OpenWith("[Config P]\r\nRptFmt Name Weekly \t=Weekly\r\nrptfmt name lower=lower\r\nRptFmt Names=x\r\n");
    config.SelectConfig("P");
    std::vector<std::string> names;
    config.GetReportFormatNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Weekly", "lower"}));
    TConfigFile closed;
    // An unopened config empties the vector rather than leaving the two earlier names.
    closed.GetReportFormatNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(ConfigTest, InvalidReportFormatNamesAreRefused) {
    OpenWith("[Config P]\r\nDevice=2\r\n");
    config.SelectConfig("P");
    const std::string before = Bytes();
    for (const std::string& name :
         std::vector<std::string>{"a=b", "[x", "x]", ";x", "", "tab\tname", std::string("a\0b", 3)}) {
        EXPECT_FALSE(IsValidReportFormatName(name)) << name;
        EXPECT_FALSE(config.WriteReportFormat(name, Weekly())) << name;
    }
    EXPECT_EQ(Bytes(), before);
    // A ';' is refused only at the start of a name.
    EXPECT_TRUE(IsValidReportFormatName("Weekly; short"));
}

TEST_F(ConfigTest, AReportFormatWithoutAProfileRaises) {
    OpenWith("");
    try {
        config.WriteReportFormat("Weekly", Weekly());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The first set, the Name key, throws and names its key and value. The empty file
        // afterwards shows that nothing was written before the throw.
        EXPECT_EQ(e.Message(), "set_str: RptFmt Name Weekly = Weekly");
    }
    EXPECT_EQ(Bytes(), "");
}

// --- colours, export options, GDT -----------------------------------------------------------------------

TEST_F(ConfigTest, DiastolicColoursFollowTheSystolicOnes) {
    // With no file open, all 24 entries take the built-in defaults.
    TGraphColors colors{};
    config.GetGraphColors(colors);
    EXPECT_EQ(colors, DefaultGraphColors) << "no file";

    // The grid colour comes only from Defaults, through the fallback. Sleep period colour is
    // negative and is kept as given.
    OpenWith(
        "[Defaults]\r\nGraph color grid=123\r\n[Config P]\r\nGraph color sys=65535\r\nGraph color dia=255\r\n"
        "Graph color below dia=7\r\nSleep period color=-16\r\n");
    config.SelectConfig("P");
    config.GetGraphColors(colors);
    EXPECT_EQ(colors[0], 65535);
    // Diastolic slots copy systolic ones: 3 from 0, 4 from 1, 5 from 2.
    EXPECT_EQ(colors[3], 65535);
    EXPECT_EQ(colors[5], colors[2]);
    EXPECT_EQ(colors[9], 123);
    EXPECT_EQ(colors[23], -16);
    // No key sets index 22, so it keeps its default.
    EXPECT_EQ(colors[22], 16644006);
}

TEST_F(ConfigTest, AllTwentyFourColoursAreWritten) {
    OpenWith("");
    config.SelectConfig("P");
    TGraphColors colors{};
    // Index times 1000 gives each slot a distinct value, for example 4000 at index 4.
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<TColor>(i * 1000);
    config.SetGraphColors(colors);
    for (std::size_t i = 0; i < colors.size(); ++i)
        EXPECT_EQ(Stored("Config P", std::string(GraphColorKeys[i])), std::to_string(i * 1000))
            << GraphColorKeys[i];
    TGraphColors read{};
    config.GetGraphColors(read);
    // Slot 4 reads 1000, the value of slot 1, not the stored 4000.
    EXPECT_EQ(read[4], colors[1]) << "the written diastolic keys are never read";
    EXPECT_EQ(read[23], colors[23]);
}

TEST_F(ConfigTest, ExportOptions) {
    OpenWith("");
    config.SelectConfig("P");
    TExportOptions options;
    // Both fields are set away from their defaults, so the test shows that an empty profile
    // overwrites them.
    options.Delimiter = 0;
    options.AllEdited = false;
    config.GetExportOptions(options);
    EXPECT_EQ(options.Delimiter, 9);
    EXPECT_EQ(std::tuple(options.StringEnclosure, options.NumberEnclosure), std::tuple(0, 0));
    EXPECT_TRUE(options.AllEdited);
    EXPECT_TRUE(options.AllOmitted);
    EXPECT_TRUE(options.GDTSummary);
    EXPECT_FALSE(options.AwakeEdited || options.AsleepEdited || options.AwakeOmitted ||
                 options.AsleepOmitted || options.AMUConfig || options.Statistics || options.Demographics);

    TExportOptions changed;
    changed.Delimiter = 59;
    changed.StringEnclosure = 34;
    changed.AllEdited = false;
    changed.Demographics = true;
    changed.GDTSummary = false;
    // Every field is written, including unchanged ones such as Asleep Omitted, with booleans
    // stored as 0 or 1.
    config.SetExportOptions(changed);
    EXPECT_EQ(Stored("Config P", "Export Delimiter"), "59");
    EXPECT_EQ(Stored("Config P", "Export GDT Summary"), "0");
    EXPECT_EQ(Stored("Config P", "Export Asleep Omitted"), "0");
    TExportOptions read;
    config.GetExportOptions(read);
    EXPECT_EQ(
        std::tuple(read.Delimiter, read.StringEnclosure, read.AllEdited, read.Demographics, read.GDTSummary),
        std::tuple(59, 34, false, true, false));
}

TEST_F(ConfigTest, GDTDefaultsComeFromSectionGDTAlone) {
    GdtExportParams params;
    params.RecordType = "untouched";
    // Without an open file, params are left as they were.
    config.GetGDTParams(params);
    EXPECT_EQ(params.RecordType, "untouched") << "no file";

    // GDT keys in Defaults and Config P are ignored. Only [GDT] is consulted, so every field
    // except the device field keeps its built-in value.
    OpenWith("[Defaults]\r\nGDT 8000=9999\r\n[Config P]\r\nGDT 8315=PROFILE\r\n[GDT]\r\nGDT 8402=DEV02\r\n");
    config.SelectConfig("P");
    config.GetGDTParams(params);
    EXPECT_EQ(params.RecordType, "6310");
    EXPECT_EQ(params.ReceiverGDTID, "PRAX_PDS");
    EXPECT_EQ(params.SenderGDTID, "KRV_ABD");
    EXPECT_EQ(params.GDTVersion, "01.00");
    EXPECT_EQ(params.TestIdentifier, "ABDM");
    EXPECT_EQ(params.DeviceField, "DEV02");
}

}  // namespace
