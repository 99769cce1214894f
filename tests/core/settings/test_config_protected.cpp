// The protected settings and section "Keys".

#include "ConfigTestSupport.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/settings/ConfigKeysSection.h"

using namespace quelvin;

namespace {

const std::string kTestKeys = "[Keys]\r\nSettings Cipher Key=abcdefghijklm01\r\n";

// Stored once with the compiled settings cipher key; it must read back in every later build.
const char* const kSecretUnderBuiltInKey = "jvQBWDhd548Xfsozg1/ylg==";

TEST_F(ConfigTest, ProtectedValuesAreStoredAsKnownCipherText) {
    OpenWith(kTestKeys);
    config.SelectConfig("P");
    config.SetSMTPPassword("secret");
    ASSERT_TRUE(config.SetEncryptionKey("0123456789abcdef"));
    // Both computed with two independent Twofish implementations (OFB, key = IV = the text zero-padded).
    EXPECT_EQ(Stored("Config P", "SMTP Password"), "eCH+eFuT0NZx+kSa8ZVQLg==");
    EXPECT_EQ(Stored("Config P", "Encryption Key"), "O3WvOQrS7OtDyS/ymPs/Qk+r7FQYTF9hPpQhmV2UZUs=");
    EXPECT_EQ(config.GetSMTPPassword(), "secret");
    EXPECT_EQ(config.GetEncryptionKey(), "0123456789abcdef");
    // The register starts afresh for every value.
    config.SetSMTPPassword("secret");
    EXPECT_EQ(Stored("Config P", "SMTP Password"), "eCH+eFuT0NZx+kSa8ZVQLg==");
    EXPECT_TRUE(lines.empty());
}

TEST_F(ConfigTest, ValuesStoredWithTheBuiltInKeyStillRead) {
    OpenWith(std::string("[Config P]\r\nSMTP Password=") + kSecretUnderBuiltInKey + "\r\n");
    config.SelectConfig("P");
    EXPECT_EQ(config.GetSMTPPassword(), "Secret pass 1");
    config.SetSMTPPassword("Secret pass 1");
    EXPECT_EQ(Stored("Config P", "SMTP Password"), kSecretUnderBuiltInKey);
}

TEST_F(ConfigTest, EmptyAndDefaultValuesComeBackUnchanged) {
    OpenWith(kTestKeys + "[Config P]\r\nSMTP Password=\r\n");
    config.SelectConfig("P");
    EXPECT_EQ(config.GetSMTPPassword(), "");
    EXPECT_EQ(config.GetEncryptionKey(), std::string(DefaultExchangeKey())) << "absent";
    config.set_str("Encryption Key", std::string(DefaultExchangeKey()));
    EXPECT_EQ(config.GetEncryptionKey(), std::string(DefaultExchangeKey())) << "the default word";
    config.set_str("Encryption Key", "");
    EXPECT_EQ(config.GetEncryptionKey(), "") << "a stored empty key is not decrypted";
    EXPECT_TRUE(lines.empty());

    TConfigFile closed;
    EXPECT_EQ(closed.GetSMTPPassword(), "");
    EXPECT_EQ(closed.GetEncryptionKey(), std::string(DefaultExchangeKey()));
}

TEST_F(ConfigTest, TheDefaultExchangeKeyIsAnInstallationSetting) {
    OpenWith("[Keys]\r\nDefault Exchange Key=zyxwvut\r\n[Config P]\r\nEncryption Key=zyxwvut\r\n");
    config.SelectConfig("P");
    EXPECT_EQ(config.GetEncryptionKey(), "zyxwvut");
    OpenWith("[Keys]\r\nDefault Exchange Key=\r\n");
    EXPECT_EQ(config.GetEncryptionKey(), std::string(DefaultExchangeKey())) << "empty means the default";
}

// The settings page leaves the key field empty exactly while the default exchange key is in use.
TEST_F(ConfigTest, EncryptionKeyIsDefaultWhileTheProfileHasNoKeyOfItsOwn) {
    OpenWith("[Keys]\r\nDefault Exchange Key=zyxwvut\r\n");
    config.SelectConfig("P");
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
        lines.clear();
        OpenWith(kTestKeys + "[Config P]\r\n" + key + "=" + stored + "\r\n");
        config.SelectConfig("P");
        std::optional<std::string> value;
        EXPECT_NO_THROW(value = std::string(key) == "SMTP Password" ? config.GetSMTPPassword()
                                                                    : config.GetEncryptionKey());
        EXPECT_FALSE(value.has_value());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(key), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find(stored), std::string::npos) << lines[0];
    }
}

TEST_F(ConfigTest, AnEmptyEncryptionKeyIsRefused) {
    OpenWith("[Config P]\r\nEncryption Key=kept\r\n");
    config.SelectConfig("P");
    const std::string before = Bytes();
    EXPECT_FALSE(config.SetEncryptionKey(""));
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ConfigTest, OpeningInstallsTheFieldKeysOfSectionKeys) {
    OpenWith("[Keys]\r\nField Key=kkkkk\r\nField IV=\r\nExchange Pass Phrase=phrase\r\n");
    EXPECT_EQ(BuiltInKeys().FieldKey, "kkkkk");
    EXPECT_EQ(BuiltInKeys().ExchangePassPhrase, "phrase");
    SetBuiltInKeys({});
    const std::string compiledIV = BuiltInKeys().FieldIV;
    OpenWith("[Keys]\r\nField Key=kkkkk\r\nField IV=\r\nExchange Pass Phrase=phrase\r\n");
    EXPECT_EQ(BuiltInKeys().FieldIV, compiledIV) << "empty means the default";
    // Another installation's file without the section puts the compiled keys back.
    const std::string other = dir.write("other.ini", "[Defaults]\r\n");
    TConfigFile second;
    second.Open(other);
    EXPECT_NE(BuiltInKeys().FieldKey, "kkkkk");
    EXPECT_EQ(BuiltInKeys().FieldIV, compiledIV);
    EXPECT_EQ(Bytes().find("Settings Cipher Key"), std::string::npos) << "section Keys is never written";
}

TEST_F(ConfigTest, DefaultUserPasswordComesFromKeysUnlessItWouldSpareTheChange) {
    OpenWith("[Defaults]\r\n");
    EXPECT_EQ(config.GetDefaultUserPassword(), std::string(DefaultUserPassword())) << "absent";
    EXPECT_EQ(DefaultUserPassword().size(), 4u);
    OpenWith("[Keys]\r\nDefault User Password=abcde\r\n");
    EXPECT_EQ(config.GetDefaultUserPassword(), "abcde");
    EXPECT_TRUE(lines.empty());
    OpenWith("[Keys]\r\nDefault User Password=seven77\r\n");
    EXPECT_EQ(config.GetDefaultUserPassword(), std::string(DefaultUserPassword()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("seven77"), std::string::npos) << "the value is never logged";
}

}  // namespace
