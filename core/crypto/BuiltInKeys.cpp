#include "core/crypto/BuiltInKeys.h"

#include <mutex>

namespace quelvin {

namespace {

// Every study file, users file and exchange copy written with these needs them again to be read:
// never change them.
constexpr const char* kDefaultFieldKey = "cxgjg";
constexpr const char* kDefaultFieldIV = "ggeo";
constexpr const char* kDefaultExchangePassPhrase = "ojaugbtpxbjtl01";
// Every settings file whose protected values were stored with these needs them again: never change them.
constexpr std::string_view kDefaultSettingsCipherKey = "xbnaqeluvrkcz47";
constexpr std::string_view kDefaultExchangeKey = "qvkalet";
// Shorter than the six characters a chosen password needs, so the next login forces a change.
constexpr std::string_view kDefaultUserPassword = "qvnu";

std::mutex& KeysMutex() {
    static std::mutex mutex;
    return mutex;
}

BuiltInKeyValues& CurrentKeys() {
    static BuiltInKeyValues keys{kDefaultFieldKey, kDefaultFieldIV, kDefaultExchangePassPhrase};
    return keys;
}

}  // namespace

BuiltInKeyValues BuiltInKeys() {
    std::lock_guard lock(KeysMutex());
    return CurrentKeys();
}

void SetBuiltInKeys(const BuiltInKeyValues& keys) {
    std::lock_guard lock(KeysMutex());
    BuiltInKeyValues& current = CurrentKeys();
    current.FieldKey = keys.FieldKey.empty() ? kDefaultFieldKey : keys.FieldKey;
    current.FieldIV = keys.FieldIV.empty() ? kDefaultFieldIV : keys.FieldIV;
    current.ExchangePassPhrase =
        keys.ExchangePassPhrase.empty() ? kDefaultExchangePassPhrase : keys.ExchangePassPhrase;
}

std::string_view DefaultSettingsCipherKey() {
    return kDefaultSettingsCipherKey;
}

std::string_view DefaultExchangeKey() {
    return kDefaultExchangeKey;
}

std::string_view DefaultUserPassword() {
    return kDefaultUserPassword;
}

}  // namespace quelvin
