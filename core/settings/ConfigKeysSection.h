#pragma once
// Section "Keys" of the settings file: the installation's own keys and pass phrases. The program reads it and
// never writes it; its values are never logged or shown. An absent or empty value gives the compiled default.

#include "core/crypto/BuiltInKeys.h"  // the compiled defaults of these keys

#include <string_view>

namespace quelvin {

inline constexpr std::string_view KeysSection = "Keys";

// Key and IV of the protected settings ("SMTP Password", "Encryption Key").
inline constexpr std::string_view SettingsCipherKeyName = "Settings Cipher Key";
// Default of "Encryption Key": the exchange-copy key until the user saves one.
inline constexpr std::string_view DefaultExchangeKeyName = "Default Exchange Key";
// The password of a new or reset user (read by TConfigFile::GetDefaultUserPassword).
inline constexpr std::string_view DefaultUserPasswordName = "Default User Password";
// Installed into BuiltInKeys() when the settings file is opened.
inline constexpr std::string_view FieldKeyName = "Field Key";
inline constexpr std::string_view FieldIVName = "Field IV";
inline constexpr std::string_view ExchangePassPhraseName = "Exchange Pass Phrase";

}  // namespace quelvin
