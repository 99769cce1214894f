// The key catalogue: accessor names, sections, defaults, and which keys have setters.

#include "ConfigTestSupport.h"

#include "core/settings/ConfigKeys.h"
#include "core/text/DateTime.h"

#include <cctype>
#include <set>

using namespace quelvin;

namespace {

// "Get"/"Set" + the key's words with their first letter upper-cased, blanks removed.
std::string AccessorFromKey(std::string_view key) {
    // Each character that follows a blank is upper-cased and every other one keeps its case, so
    // "Serial Port" becomes "SerialPort" and "SMTP Password" becomes "SMTPPassword"; blanks
    // themselves are dropped.
    std::string result;
    bool wordStart = true;
    for (const char c : key) {
        if (c == ' ') {
            wordStart = true;
            continue;
        }
        // The cast to unsigned char keeps bytes above 127 from reaching std::toupper as negative
        // values, which the function does not accept.
        result += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    // Characters 2 to 4 of these prefixes are rewritten, so "M2UPL Awake Time" turns into
    // "M2UPLAwakeTime" and then "M2UplAwakeTime", matching the GetM2UplAwakeTime getter used
    // below.
    for (const char* prefix : {"M2UPL", "M1UPL"})
        if (result.starts_with(prefix)) result.replace(2, 3, "Upl");
    return result;
}

// A setter exists exactly for the keys the program writes; checked when this file compiles.
#define QUELVIN_TEST_SETTER_CONCEPT(access, Name, key, section, type, def)                         \
    template <typename T>                                                                          \
    concept HasSet##Name = requires {                                                              \
        &T::Set##Name;                                                                             \
    };                                                                                             \
    template <typename T>                                                                          \
    concept HasGet##Name = requires {                                                              \
        &T::Get##Name;                                                                             \
    };                                                                                             \
    static_assert(HasSet##Name<TConfigFile> == (ConfigAccess::access != ConfigAccess::RO), #Name); \
    static_assert(HasGet##Name<TConfigFile>, #Name);
// The macro expands once per catalogue row. For each row it defines two concepts and checks them
// at compile time: a Set member must exist exactly when the access kind is not RO, and every row
// must have a Get member. A failing row stops the build with the accessor name as the message.
QUELVIN_CONFIG_KEYS(QUELVIN_TEST_SETTER_CONCEPT)
#undef QUELVIN_TEST_SETTER_CONCEPT

template <typename T>
concept HasSetPreviousConfigAny = requires(T& t) {
    // The probe calls the setter with a std::string, so any overload that takes a string would
    // satisfy it.
    t.SetPreviousConfig(std::string());
};
// Previous Config is written by SelectConfig, as the "Previous Config=Default" line checked below
// shows, and no string setter may also write it.
static_assert(!HasSetPreviousConfigAny<TConfigFile>, "only SelectConfig writes Previous Config");

TEST(ConfigCatalogue, NamesFollowTheKeysAndAreUnique) {
    std::set<std::string> keys, accessors;
    for (const ConfigKeyInfo& k : ConfigKeyCatalogue) {
        // The stored accessor name must equal the one derived from the key text, so renaming a key
        // means renaming its accessor too.
        EXPECT_EQ(k.Accessor, AccessorFromKey(k.Key)) << k.Key;
        // Keys are compared in lower case, so two keys that differ only in letter case count as
        // duplicates.
        std::string lower(k.Key);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(keys.insert(lower).second) << "duplicate key " << k.Key;
        EXPECT_TRUE(accessors.insert(std::string(k.Accessor)).second) << "duplicate accessor " << k.Accessor;
    }
    // The catalogue size is fixed here, so adding or removing a key means updating this sum.
    EXPECT_EQ(ConfigKeyCatalogue.size(), 47u + 26u + 12u);
    // Each listed key must exist with exactly this spelling (ASSERT_NE) and must report no setter.
    // Previous Config is among them, in line with the compile-time check above.
    for (const char* noSetter : {"Web Address", "FontEncoding", "Adobe Writer Key", "Dosage Dictionary",
                                 "Freq Dictionary", "Meds Dictionary", "Sleep From Hour", "Sleep From Minute",
                                 "Sleep To Hour", "Sleep To Minute", "Previous Config"}) {
        const auto it = std::find_if(ConfigKeyCatalogue.begin(), ConfigKeyCatalogue.end(),
                                     [&](const ConfigKeyInfo& k) { return k.Key == noSetter; });
        ASSERT_NE(it, ConfigKeyCatalogue.end()) << noSetter;
        EXPECT_FALSE(it->HasSetter()) << noSetter;
    }
}

TEST_F(ConfigTest, AnEmptyFileGivesTheBuiltInDefaults) {
    // An empty file followed by SelectConfig("Default") means every getter below falls back to its
    // built-in default.
    OpenWith("");
    config.SelectConfig("Default");
    EXPECT_EQ(config.GetDevice(), 3);
    EXPECT_EQ(config.GetSerialPort(), 1);
    EXPECT_EQ(config.GetAwakeSysThresh(), 140);
    EXPECT_EQ(config.GetAwakeDiaThresh(), 90);
    EXPECT_EQ(config.GetAsleepSysThresh(), 120);
    EXPECT_EQ(config.GetAsleepDiaThresh(), 80);
    int fh = 0, fm = 0, th = 0, tm = 0;
    config.GetSleepHours(fh, fm, th, tm);
    // GetSleepHours fills four out-parameters (from hour, from minute, to hour, to minute).
    // Comparing them as one vector shows all four values when a single one is wrong.
    EXPECT_EQ(std::vector<int>({fh, fm, th, tm}), std::vector<int>({23, 0, 6, 0}));
    EXPECT_EQ(config.GetReportFormat(), "Default");
    EXPECT_EQ(config.GetResourceFileName(), "uitext.dll");
    EXPECT_TRUE(config.GetShowHint());
    EXPECT_TRUE(config.GetFirstTime());
    EXPECT_EQ(config.GetAdobeWriterKey(), "Software\\Adobe\\Acrobat Distiller\\PrinterJobControl");
    EXPECT_EQ(config.GetFontEncoding(), 2);
    EXPECT_EQ(config.GetBPInterpGuideline(), 1);
    EXPECT_TRUE(config.GetEnableAASI());
    EXPECT_FALSE(config.GetEnableWhiteCoatAnalysis());
    EXPECT_EQ(config.GetSightLineCount(), 5);
    EXPECT_TRUE(config.GetIncludeKey());
    EXPECT_FALSE(config.GetSMTPAuthorizeWithoutTLS());

    // Monitor programming.
    EXPECT_EQ(config.GetM2UplAwakeTime(), EncodeTime(7, 0, 0, 0));
    EXPECT_EQ(config.GetM2UplAsleepTime(), EncodeTime(22, 0, 0, 0));
    EXPECT_EQ(config.GetM1UplAwakeTime(), EncodeTime(7, 0, 0, 0));
    EXPECT_EQ(config.GetM1UplAsleepTime(), EncodeTime(11, 0, 0, 0));
    EXPECT_EQ(config.GetM2UplSpecialStart(), 0.0);
    for (const int32_t interval : {config.GetM2UplAwakeInterval(), config.GetM1UplAwakeInterval()})
        EXPECT_EQ(interval, 20);
    for (const int32_t interval : {config.GetM2UplAsleepInterval(), config.GetM1UplAsleepInterval()})
        EXPECT_EQ(interval, 45);
    EXPECT_EQ(config.GetM2UplMaxPressure(), 220);
    EXPECT_EQ(config.GetM1UplMaxPressure(), 220);
    EXPECT_EQ(config.GetM2UplConfigByte(), 2);
    EXPECT_TRUE(config.GetM2UplSchedulerEnabled());
    EXPECT_FALSE(config.GetM2UplStartKeyEnabled());
    EXPECT_EQ(config.GetM1UplTestHours(), 24);
    // The only bytes written come from SelectConfig recording Previous Config; none of the getters
    // above stored its default.
    EXPECT_EQ(Bytes(), "[Defaults]\r\nPrevious Config=Default\r\n") << "reads write nothing";
}

// Every generated accessor reaches its own key in its own section, as the catalogue says.
TEST_F(ConfigTest, EveryAccessorUsesItsKeyAndSection) {
    // The selected profile "P" is kept in section "Config P"; the Defaults and ShowAgain sections
    // use their own section text.
    auto sectionOf = [](ConfigSection s) {
        return s == ConfigSection::Profile ? std::string("Config P") : std::string(SectionText(s));
    };
    // A stored value unlike every default: the key's position in the catalogue.
    std::string bytes;
    for (const ConfigSection s :
         {ConfigSection::Defaults, ConfigSection::Profile, ConfigSection::ShowAgain}) {
        bytes += "[" + sectionOf(s) + "]\r\n";
        // n counts every catalogue row, including rows skipped for being in another section, so
        // each stored value encodes the key's 1-based catalogue position.
        int n = 0;
        for (const ConfigKeyInfo& k : ConfigKeyCatalogue) {
            ++n;
            if (k.Section != s) continue;
            std::string text = "text " + std::to_string(n);
            // For example, an Int key at position 5 is stored as "1005", and a Bool key is stored
            // as the opposite of its default: "0" when IntDefault is nonzero, otherwise "1".
            if (k.Type == ConfigType::Int) text = std::to_string(1000 + n);
            if (k.Type == ConfigType::Bool) text = k.IntDefault ? "0" : "1";
            if (k.Type == ConfigType::Time)
                text = "12/30/1899 " + std::to_string(10 + n % 10) + ":" + std::to_string(10 + n % 50);
            bytes += std::string(k.Key) + "=" + text + "\r\n";
        }
    }
    OpenWith(bytes);
    config.SelectConfig("P");

    // Starting from zero again, the read macro adds one per row, so n matches the position used
    // while writing. Indexing the catalogue with n - 1 assumes the macro visits rows in catalogue
    // order.
    int n = 0;
    auto expectRead = [&](const ConfigKeyInfo& k, auto value) {
        using T = decltype(value);
        // A Bool reads true exactly when its default is 0, since the stored value was the inverse
        // of the default.
        if constexpr (std::is_same_v<T, bool>)
            EXPECT_EQ(value, k.IntDefault == 0) << k.Key;
        else if constexpr (std::is_same_v<T, int32_t>)
            EXPECT_EQ(value, 1000 + n) << k.Key;
        else if constexpr (std::is_same_v<T, std::string>)
            EXPECT_EQ(value, k.Key == "Previous Config" ? "P" : "text " + std::to_string(n)) << k.Key;
        else
            EXPECT_EQ(value, TimeOfDay(10 + n % 10, 10 + n % 50)) << k.Key;
    };
// RO rows are read the same way as RW rows, because only the getter is exercised here.
#define QUELVIN_TEST_READ_RW(Name) \
    expectRead(ConfigKeyCatalogue[static_cast<std::size_t>(n - 1)], config.Get##Name());
#define QUELVIN_TEST_READ_RO(Name) QUELVIN_TEST_READ_RW(Name)
// PATH, PROT and LIST rows only advance n. A PATH getter returns the stored text with a trailing
// slash, and a PROT getter deciphers, so neither equals the plain text stored.
#define QUELVIN_TEST_READ_PATH(Name)
#define QUELVIN_TEST_READ_PROT(Name)
#define QUELVIN_TEST_READ_LIST(Name)
#define QUELVIN_TEST_READ(access, Name, key, section, type, def) \
    ++n;                                                         \
    QUELVIN_TEST_READ_##access(Name)
    // After the reads, the write expansion checks that setting each RW key to its catalogue
    // default changes both the getter and the stored text, which holds only because every stored
    // value was chosen to differ from its default. PATH setters store the text as given, while
    // their getters add a "/".
    QUELVIN_CONFIG_KEYS(QUELVIN_TEST_READ)
#undef QUELVIN_TEST_READ

    // Each setter writes the catalogue's key into its section, and the getter reads it back.
#define QUELVIN_TEST_WRITE_RW(Name, key, section, type, def)                       \
    {                                                                              \
        const auto value = config.Get##Name();                                     \
        const std::string stored = Stored(sectionOf(ConfigSection::section), key); \
        config.Set##Name(def);                                                     \
        EXPECT_NE(config.Get##Name(), value) << key;                               \
        EXPECT_EQ(config.Get##Name(), def) << key;                                 \
        EXPECT_NE(Stored(sectionOf(ConfigSection::section), key), stored) << key;  \
    }
#define QUELVIN_TEST_WRITE_PATH(Name, key, section, type, def) \
    config.Set##Name("/somewhere");                            \
    EXPECT_EQ(config.Get##Name(), "/somewhere/");              \
    EXPECT_EQ(Stored("Config P", key), "/somewhere");
#define QUELVIN_TEST_WRITE_RO(Name, key, section, type, def)
#define QUELVIN_TEST_WRITE_PROT(Name, key, section, type, def)
#define QUELVIN_TEST_WRITE_LIST(Name, key, section, type, def)
#define QUELVIN_TEST_WRITE(access, Name, key, section, type, def) \
    QUELVIN_TEST_WRITE_##access(Name, key, section, type, def)
    QUELVIN_CONFIG_KEYS(QUELVIN_TEST_WRITE)
#undef QUELVIN_TEST_WRITE
}

TEST_F(ConfigTest, TimesAreStoredAsATimeOfDay) {
    OpenWith("");
    config.SelectConfig("P");
    // A value from EncodeTime and one from TimeOfDay are both stored as the fixed date prefix
    // followed by a zero-padded hour and minute, so 7:30 becomes "07:30".
    config.SetM2UplAwakeTime(EncodeTime(7, 30, 0, 0));
    config.SetM1UplAsleepTime(TimeOfDay(23, 5));
    EXPECT_EQ(Stored("Config P", "M2UPL Awake Time"), "12/30/1899 07:30");
    EXPECT_EQ(Stored("Config P", "M1UPL Asleep Time"), "12/30/1899 23:05");
}

TEST_F(ConfigTest, CaliperHelpLivesInShowAgainAndFallsBackToDefaults) {
    // No profile is selected here. Caliper help is missing from Show again, so the read falls back
    // to the Defaults value "0".
    OpenWith("[Defaults]\r\nCaliper help=0\r\n");
    EXPECT_FALSE(config.GetCaliperHelp());
    // The setter writes only to Show again, leaving the Defaults entry at "0", and the read then
    // prefers Show again.
    config.SetCaliperHelp(true);
    EXPECT_EQ(Stored("Show again", "Caliper help"), "1");
    EXPECT_EQ(Stored("Defaults", "Caliper help"), "0");
    EXPECT_TRUE(config.GetCaliperHelp());
}

TEST_F(ConfigTest, DefaultsKeysIgnoreTheProfile) {
    // These keys are placed in the profile section, but Defaults keys read only from Defaults, so
    // all three getters below return their built-in defaults.
    OpenWith("[Config P]\r\nLog Enabled=1\r\nExtra Info Enabled=1\r\nResource File Name=x.dll\r\n");
    config.SelectConfig("P");
    EXPECT_FALSE(config.GetLogEnabled());
    EXPECT_FALSE(config.GetExtraInfoEnabled());
    EXPECT_EQ(config.GetResourceFileName(), "uitext.dll");
    // Even with a profile selected, the setter writes to Defaults.
    config.SetLogEnabled(true);
    EXPECT_EQ(Stored("Defaults", "Log Enabled"), "1");
    EXPECT_TRUE(config.GetLogEnabled());
}

}  // namespace
