// The protected settings and section "Keys".

#include "ConfigTestSupport.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/ini/IniDocument.h"
#include "core/settings/ConfigKeysSection.h"
#include "core/text/SameText.h"

#include <sys/stat.h>

#include <functional>
#include <map>

using namespace quelvin;

namespace {

// A fixed settings cipher key in section Keys makes the stored cipher text reproducible across
// runs.
const std::string kTestKeys = "[Keys]\r\nSettings Cipher Key=abcdefghijklm01\r\n";

// Stored once with the compiled settings cipher key; it must read back in every later build.
const char* const kSecretUnderBuiltInKey = "jvQBWDhd548Xfsozg1/ylg==";

TEST_F(ConfigTest, ProtectedValuesAreStoredAsKnownCipherText) {
    OpenWith(kTestKeys);
    config.SelectConfig("P");
    // SetSMTPPassword returns nothing, while SetEncryptionKey reports success as a bool, so the
    // test asserts on it.
    config.SetSMTPPassword("secret");
    ASSERT_TRUE(config.SetEncryptionKey("0123456789abcdef"));
    // Both computed with two independent Twofish implementations (OFB, key = IV = the text zero-padded).
    EXPECT_EQ(Stored("Config P", "SMTP Password"), "eCX+pUrF6UTo+zEi9VQSQo==");
    EXPECT_EQ(Stored("Config P", "Encryption Key"), "O3WvOQrS7OtDyS/ymPs/Qk+r7FQYTF9hPpQhmV2UZUs=");
    EXPECT_EQ(config.GetSMTPPassword(), "secret");
    EXPECT_EQ(config.GetEncryptionKey(), "0123456789abcdef");
    // The register starts afresh for every value.
    config.SetSMTPPassword("secret");
    EXPECT_EQ(Stored("Config P", "SMTP Password"), "eCX+pUrF6UTo+zEi9VQSQo==");
    // None of these reads or writes emits a diagnostic line.
    EXPECT_TRUE(lines.empty());
}

TEST_F(ConfigTest, ValuesStoredWithTheBuiltInKeyStillRead) {
    // With no Keys section, the compiled settings cipher key is used both to read this value and,
    // below, to write it back.
    OpenWith(std::string("[Config P]\r\nSMTP Password=") + kSecretUnderBuiltInKey + "\r\n");
    config.SelectConfig("P");
    EXPECT_EQ(config.GetSMTPPassword(), "Secret pass 1");
    config.SetSMTPPassword("Secret pass 1");
    // Re-enciphering the same plain text reproduces exactly the stored text, which shows the write
    // also used the compiled key.
    EXPECT_EQ(Stored("Config P", "SMTP Password"), kSecretUnderBuiltInKey);
}

TEST_F(ConfigTest, EmptyAndDefaultValuesComeBackUnchanged) {
    OpenWith(kTestKeys + "[Config P]\r\nSMTP Password=\r\n");
    config.SelectConfig("P");
    // An empty stored password comes back empty and is not treated as damaged cipher text.
    EXPECT_EQ(config.GetSMTPPassword(), "");
    EXPECT_EQ(config.GetEncryptionKey(), std::string(DefaultExchangeKey())) << "absent";
    // set_str stores raw text without enciphering it. A stored word equal to the default exchange
    // key is returned as it is.
    config.set_str("Encryption Key", std::string(DefaultExchangeKey()));
    EXPECT_EQ(config.GetEncryptionKey(), std::string(DefaultExchangeKey())) << "the default word";
    config.set_str("Encryption Key", "");
    // A stored empty key reads as empty, which differs from an absent key, which reads as the
    // default.
    EXPECT_EQ(config.GetEncryptionKey(), "") << "a stored empty key is not decrypted";
    EXPECT_TRUE(lines.empty());

    // A TConfigFile that was never opened gives the same fallbacks as an absent key.
    TConfigFile closed;
    EXPECT_EQ(closed.GetSMTPPassword(), "");
    EXPECT_EQ(closed.GetEncryptionKey(), std::string(DefaultExchangeKey()));
}

TEST_F(ConfigTest, TheDefaultExchangeKeyIsAnInstallationSetting) {
    // The Default Exchange Key in section Keys replaces the compiled one, so a stored word equal
    // to it is returned unchanged.
    OpenWith("[Keys]\r\nDefault Exchange Key=zyxwvut\r\n[Config P]\r\nEncryption Key=zyxwvut\r\n");
    config.SelectConfig("P");
    EXPECT_EQ(config.GetEncryptionKey(), "zyxwvut");
    // Reopening with an empty Default Exchange Key restores the compiled default.
    OpenWith("[Keys]\r\nDefault Exchange Key=\r\n");
    EXPECT_EQ(config.GetEncryptionKey(), std::string(DefaultExchangeKey())) << "empty means the default";
}

// The settings page leaves the key field empty exactly while the default exchange key is in use.
TEST_F(ConfigTest, EncryptionKeyIsDefaultWhileTheProfileHasNoKeyOfItsOwn) {
    OpenWith("[Keys]\r\nDefault Exchange Key=zyxwvut\r\n");
    config.SelectConfig("P");
    // The result is true only while the key is absent or stored as this installation's default
    // word. The compiled word, an empty value, a key of the profile's own and damaged text all
    // give false.
    EXPECT_TRUE(config.EncryptionKeyIsDefault()) << "absent";
    config.set_str("Encryption Key", "zyxwvut");
    EXPECT_TRUE(config.EncryptionKeyIsDefault()) << "the installation's default word";
    config.set_str("Encryption Key", std::string(DefaultExchangeKey()));
    EXPECT_FALSE(config.EncryptionKeyIsDefault()) << "the compiled word is not this installation's default";
    config.set_str("Encryption Key", "");
    EXPECT_FALSE(config.EncryptionKeyIsDefault()) << "stored empty";
    ASSERT_TRUE(config.SetEncryptionKey("own key"));
    EXPECT_FALSE(config.EncryptionKeyIsDefault());
    config.set_str("Encryption Key", "abc");
    EXPECT_FALSE(config.EncryptionKeyIsDefault()) << "damaged";
}

TEST_F(ConfigTest, ADamagedProtectedValueIsReportedNotRaised) {
    const std::pair<const char*, const char*> cases[] = {
        {"Encryption Key", "abc"},
        {"SMTP Password", "abc"},
        {"SMTP Password", "not base64 at all!"},
        // Whole blocks stored under another settings cipher key: decrypts to bytes nobody typed.
        {"SMTP Password", "jvQBWDhd548Xfsozg1/ylg=="},
    };
    for (const auto& [key, stored] : cases) {
        SCOPED_TRACE(std::string(key) + "=" + stored);
        // The diagnostic lines are cleared for each case, so the size check below counts only this
        // case.
        lines.clear();
        OpenWith(kTestKeys + "[Config P]\r\n" + key + "=" + stored + "\r\n");
        config.SelectConfig("P");
        std::optional<std::string> value;
        // A damaged value comes back as an empty optional instead of an exception.
        EXPECT_NO_THROW(value = std::string(key) == "SMTP Password" ? config.GetSMTPPassword()
                                                                    : config.GetEncryptionKey());
        EXPECT_FALSE(value.has_value());
        // Exactly one diagnostic line is written; it names the key and never contains the stored
        // text.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(key), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find(stored), std::string::npos) << lines[0];
    }
}

TEST_F(ConfigTest, AnEmptyEncryptionKeyIsRefused) {
    OpenWith("[Config P]\r\nEncryption Key=kept\r\n");
    config.SelectConfig("P");
    const std::string before = Bytes();
    // The refusal is reported through the return value, and the file bytes stay the same, so
    // "kept" survives.
    EXPECT_FALSE(config.SetEncryptionKey(""));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ConfigTest, OpeningInstallsTheFieldKeysOfSectionKeys) {
    // Open copies the Keys section into the process-wide BuiltInKeys, which every TConfigFile
    // shares.
    OpenWith("[Keys]\r\nField Key=kkkkk\r\nField IV=\r\nExchange Pass Phrase=phrase\r\n");
    EXPECT_EQ(BuiltInKeys().FieldKey, "kkkkk");
    EXPECT_EQ(BuiltInKeys().ExchangePassPhrase, "phrase");
    // Resetting to an empty set restores the compiled keys, so compiledIV captures the compiled
    // IV.
    SetBuiltInKeys({});
    const std::string compiledIV = BuiltInKeys().FieldIV;
    OpenWith("[Keys]\r\nField Key=kkkkk\r\nField IV=\r\nExchange Pass Phrase=phrase\r\n");
    // An empty Field IV leaves the compiled IV in place instead of installing an empty one.
    EXPECT_EQ(BuiltInKeys().FieldIV, compiledIV) << "empty means the default";
    // Another installation's file without the section puts the compiled keys back.
    const std::string other = dir.write("other.ini", "[Defaults]\r\n");
    TConfigFile second;
    // The keys installed by the last Open apply to all instances. This file has no Keys section,
    // so the compiled keys come back even though the first config is still open.
    second.Open(other);
    EXPECT_NE(BuiltInKeys().FieldKey, "kkkkk");
    EXPECT_EQ(BuiltInKeys().FieldIV, compiledIV);
    // Reads never add a Settings Cipher Key line to the first file's bytes.
    EXPECT_EQ(Bytes().find("Settings Cipher Key"), std::string::npos) << "section Keys is never written";
}

TEST_F(ConfigTest, DefaultUserPasswordComesFromKeysUnlessItWouldSpareTheChange) {
    OpenWith("[Defaults]\r\n");
    // With no Keys entry, the compiled default user password is used; it is four characters long.
    EXPECT_EQ(config.GetDefaultUserPassword(), std::string(DefaultUserPassword())) << "absent";
    EXPECT_EQ(DefaultUserPassword().size(), 4u);
    OpenWith("[Keys]\r\nDefault User Password=abcde\r\n");
    // "abcde" from section Keys is accepted without a diagnostic.
    EXPECT_EQ(config.GetDefaultUserPassword(), "abcde");
    EXPECT_TRUE(lines.empty());
    OpenWith("[Keys]\r\nDefault User Password=seven77\r\n");
    // "seven77" is not taken: the compiled password is returned and one diagnostic line is
    // written, which leaves the refused value out.
    EXPECT_EQ(config.GetDefaultUserPassword(), std::string(DefaultUserPassword()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("seven77"), std::string::npos) << "the value is never logged";
}

// Every protected key of the catalogue through every path of TConfigFile that raises or reports: no text that
// reaches a log or a box (the message, the ini engine's detail, a diagnostic line) carries the value or its
// cipher text; the refusals of a write without a profile name the key.
TEST_F(ConfigTest, NoMessageCarriesAProtectedValueOrItsCipherText) {
    // Typed gives both protected keys one calling shape, because SetEncryptionKey returns a bool
    // and SetSMTPPassword returns nothing.
    struct Typed {
        std::function<void(TConfigFile&, const std::string&)> Set;
        std::function<std::optional<std::string>(TConfigFile&)> Get;
    };
    const std::map<std::string, Typed> typed = {
        {"SMTP Password",
         {[](TConfigFile& c, const std::string& v) { c.SetSMTPPassword(v); },
          [](TConfigFile& c) { return c.GetSMTPPassword(); }}},
        {"Encryption Key",
         {[](TConfigFile& c, const std::string& v) { c.SetEncryptionKey(v); },
          [](TConfigFile& c) { return c.GetEncryptionKey(); }}},
    };
    std::vector<std::string> keys;
    for (const ConfigKeyInfo& info : ConfigKeyCatalogue)
        if (info.Access == ConfigAccess::PROT) keys.emplace_back(info.Key);
    // Every PROT row in the catalogue needs an entry in typed, so adding a protected key without
    // one fails here.
    ASSERT_EQ(keys.size(), typed.size());

    const std::string secret = "Pr1vate-Secret";
    // At over three thousand characters, this value is long enough for the write to be refused.
    const std::string longSecret = secret + std::string(3000, 'x');
    // What a path leaves behind for the logs and boxes.
    struct Outcome {
        bool raised = false;
        std::string texts;
    };
    // Names::Key means the collected text must mention the key. Names::Nothing makes no demand
    // about the key name.
    enum class Names { Key, Nothing };
    struct Path {
        const char* what;
        bool profile;   // a profile is selected before the step
        bool readOnly;  // the file has no write bit
        bool mustRaise;
        Names names;
        std::function<void(TConfigFile&, const std::string& key, const std::string& cipher)> step;
    };
    // typed.at throws if a key has no entry, but the size check above has already matched the two
    // sets.
    const auto setter = [&typed](const std::string& key) { return typed.at(key).Set; };
    const Path paths[] = {
        {"typed setter, no profile", false, false, true, Names::Key,
         [&](TConfigFile& c, const std::string& key, const std::string&) { setter(key)(c, secret); }},
        {"set_str of the cipher text, no profile", false, false, true, Names::Key,
         [](TConfigFile& c, const std::string& key, const std::string& cipher) { c.set_str(key, cipher); }},
        {"set_str of the value, no profile", false, false, true, Names::Key,
         [&](TConfigFile& c, const std::string& key, const std::string&) { c.set_str(key, secret); }},
        {"set_str, key in other case and blanks, no profile", false, false, true, Names::Key,
         [&](TConfigFile& c, const std::string& key, const std::string&) {
             // Key matching ignores case and surrounding blanks, as the last test checks, so this
             // spelling must also be treated as protected and its value kept out of the refusal.
             c.set_str(" " + AsciiLower(key) + "\t", secret);
         }},
        {"set_int, no profile", false, false, true, Names::Key,
         [](TConfigFile& c, const std::string& key, const std::string&) { c.set_int(key, 471108); }},
        {"set_bool, no profile", false, false, true, Names::Key,
         [](TConfigFile& c, const std::string& key, const std::string&) { c.set_bool(key, true); }},
        {"set_dt, no profile", false, false, true, Names::Key,
         [](TConfigFile& c, const std::string& key, const std::string&) { c.set_dt(key, TimeOfDay(8, 0)); }},
        {"set_list, no profile", false, false, true, Names::Key,
         [&](TConfigFile& c, const std::string& key, const std::string&) { c.set_list(key, {secret}); }},
        {"a value with a line break", true, false, true, Names::Nothing,
         [&](TConfigFile& c, const std::string& key, const std::string&) {
             // A line break in the value makes the write raise while a profile is selected.
             c.set_str(key, secret + "\r\n" + secret);
         }},
        {"a value too long for the file", true, false, true, Names::Nothing,
         [&](TConfigFile& c, const std::string& key, const std::string&) { setter(key)(c, longSecret); }},
        {"a file without a write bit", true, true, true, Names::Nothing,
         [&](TConfigFile& c, const std::string& key, const std::string&) { setter(key)(c, secret + "!"); }},
        {"a stored value cut short", true, false, false, Names::Key,
         [&](TConfigFile& c, const std::string& key, const std::string& cipher) {
             // Dropping the last four characters damages the cipher text. The getter then returns
             // no value and nothing is raised.
             c.set_str(key, cipher.substr(0, cipher.size() - 4));
             EXPECT_FALSE(typed.at(key).Get(c).has_value());
         }},
        {"a value stored under another settings cipher key", true, false, false, Names::Key,
         [&](TConfigFile& c, const std::string& key, const std::string&) {
             // The file is rewritten with text enciphered under the compiled key while kTestKeys
             // supplies another key, and then reopened at the fixture's path.
             dir.write("quelcfg32.ini",
                       kTestKeys + "[Config P]\r\n" + key + "=" + kSecretUnderBuiltInKey + "\r\n");
             c.Open(path);
             c.SelectConfig("P");
             EXPECT_FALSE(typed.at(key).Get(c).has_value());
         }},
    };

    for (const std::string& key : keys) {
        // The stored form of the value, as a successful write leaves it.
        OpenWith(kTestKeys);
        config.SelectConfig("P");
        // A successful write provides the real cipher text that each path must keep out of its
        // messages.
        setter(key)(config, secret);
        const std::string cipher = Stored("Config P", key);
        // At least sixteen characters are required so that the twelve-character prefix checked
        // below comes from real cipher text.
        ASSERT_GE(cipher.size(), 16u) << key;
        ASSERT_EQ(typed.at(key).Get(config), secret) << key;
        const std::string storedFile = Bytes();

        for (const Path& route : paths) {
            SCOPED_TRACE(key + ": " + route.what);
            // Each path starts from the file holding the value, as a user's would.
            dir.write("quelcfg32.ini", storedFile);
            TConfigFile settings;
            lines.clear();
            // Each instance gets its own sink, and its lines are appended to the collected text
            // below.
            settings.SetDiagnosticSink([this](std::string_view line) { lines.emplace_back(line); });
            settings.Open(path);
            if (route.profile) settings.SelectConfig("P");
            // The write bit is removed only after Open and SelectConfig, so only the step itself
            // meets the read-only file.
            if (route.readOnly) ::chmod(path.c_str(), 0444);
            Outcome outcome;
            try {
                route.step(settings, key, cipher);
            } catch (const EIniFileException& error) {
                outcome.raised = true;
                outcome.texts = std::string(error.what()) + "\n" + error.Detail;
            } catch (const std::exception& error) {
                outcome.raised = true;
                outcome.texts = error.what();
            }
            ::chmod(path.c_str(), 0644);
            for (const std::string& line : lines) outcome.texts += "\n" + line;
            EXPECT_EQ(outcome.raised, route.mustRaise) << outcome.texts;
            // A path that neither raises nor logs fails this check, so silent failures are caught
            // too.
            EXPECT_FALSE(outcome.texts.empty()) << "every path says something";
            EXPECT_EQ(outcome.texts.find(secret), std::string::npos) << outcome.texts;
            // The first twelve characters: a longer value enciphered begins as this one does.
            EXPECT_EQ(outcome.texts.find(cipher.substr(0, 12)), std::string::npos) << outcome.texts;
            EXPECT_EQ(outcome.texts.find("471108"), std::string::npos) << outcome.texts;
            EXPECT_EQ(outcome.texts.find(kSecretUnderBuiltInKey), std::string::npos) << outcome.texts;
            if (route.names == Names::Key) {
                // The key is searched in lower case because messages may spell it differently.
                EXPECT_NE(AsciiLower(outcome.texts).find(AsciiLower(key)), std::string::npos)
                    << outcome.texts;
            }
        }
    }
}

TEST_F(ConfigTest, ProtectedKeysAreKnownAsTheFileMatchesKeys) {
    // Matching ignores letter case and surrounding blanks but needs the whole key, so "SMTP
    // Passwords" and "Encryption" do not match.
    for (const char* key : {"SMTP Password", "Encryption Key", "smtp password", " ENCRYPTION KEY\t"})
        EXPECT_TRUE(IsProtectedConfigKey(key)) << key;
    for (const char* key : {"SMTP User Name", "SMTP Passwords", "Encryption", "Include Key", ""})
        EXPECT_FALSE(IsProtectedConfigKey(key)) << key;
    // An ordinary key keeps its value in the refusal.
    OpenWith("[Defaults]\r\n");
    try {
        // Without a selected profile, a profile key cannot be written, and the refusal below keeps
        // the value of an ordinary key.
        config.set_str("SMTP User Name", "clinic");
        FAIL() << "no profile is selected";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()), "set_str: SMTP User Name = clinic");
    }
}

}  // namespace
