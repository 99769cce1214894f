// The two protected settings of TConfigFile: "SMTP Password" and "Encryption Key", stored as Twofish-OFB
// cipher text in Base64 under the installation's settings cipher key. One fixed key and IV serve every value,
// so this only keeps the values from being read at a glance in the file.

#include "core/settings/ConfigFile.h"
#include "core/settings/ConfigKeysSection.h"

#include <string.h>  // explicit_bzero

namespace quelvin {

namespace {

constexpr const char* kSMTPPassword = "SMTP Password";
constexpr const char* kEncryptionKey = "Encryption Key";

// A value typed into a text field holds no control character; one that decrypts to such bytes was damaged or
// stored under another settings cipher key.
bool LooksLikeTypedText(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

void Wipe(std::string& text) {
    if (!text.empty()) explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace

// The key and IV are set again before every use, so each value starts from the same register.
void TConfigFile::PrepareCipher() {
    std::string key = ReadKeysValue(SettingsCipherKeyName, DefaultSettingsCipherKey());
    try {
        configCipher_.SetKey(key);
        configCipher_.SetIV(key);
    } catch (...) {
        Wipe(key);
        throw;
    }
    Wipe(key);
}

std::optional<std::string> TConfigFile::Decrypt(const std::string& key, const std::string& stored) {
    try {
        PrepareCipher();
        std::string plain = configCipher_.DecryptString(stored);
        if (LooksLikeTypedText(plain)) return plain;
        Wipe(plain);
        Diagnostic("Settings: \"" + key + "\" does not decrypt to a text; it must be entered again");
    } catch (const Exception& error) {
        Diagnostic("Settings: \"" + key + "\" cannot be decrypted (" + error.what() +
                   "); it must be entered again");
    }
    return std::nullopt;
}

std::optional<std::string> TConfigFile::GetSMTPPassword() {
    const std::string stored = get_str(kSMTPPassword, "");
    if (stored.empty()) return std::string();
    return Decrypt(kSMTPPassword, stored);
}

void TConfigFile::SetSMTPPassword(const std::string& password) {
    if (!open_) return;
    PrepareCipher();
    set_str(kSMTPPassword, configCipher_.EncryptString(password));
}

std::optional<std::string> TConfigFile::GetEncryptionKey() {
    const std::string defaultKey = ReadKeysValue(DefaultExchangeKeyName, DefaultExchangeKey());
    const std::string stored = get_str(kEncryptionKey, defaultKey);
    if (stored == defaultKey || stored.empty()) return stored;
    return Decrypt(kEncryptionKey, stored);
}

bool TConfigFile::EncryptionKeyIsDefault() {
    const std::string defaultKey = ReadKeysValue(DefaultExchangeKeyName, DefaultExchangeKey());
    return get_str(kEncryptionKey, defaultKey) == defaultKey;
}

std::string TConfigFile::GetDefaultUserPassword() {
    std::string password = ReadKeysValue(DefaultUserPasswordName, DefaultUserPassword());
    // Six characters or more would let a new user keep it: the forced change at first login needs fewer.
    if (password.size() >= 6) {
        Diagnostic(
            "Settings: \"Default User Password\" of section \"Keys\" has 6 characters or more; the built-in "
            "one is used");
        return std::string(DefaultUserPassword());
    }
    return password;
}

bool TConfigFile::SetEncryptionKey(const std::string& key) {
    // An empty key would make every later exchange copy fail inside the cipher.
    if (key.empty()) return false;
    if (!open_) return true;
    PrepareCipher();
    set_str(kEncryptionKey, configCipher_.EncryptString(key));
    return true;
}

}  // namespace quelvin
