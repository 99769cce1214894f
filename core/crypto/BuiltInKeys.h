#pragma once
// The keys every installation needs the same of: the key and IV of the study file's personal texts and
// the users file, and the pass phrase of exchange-copy trailers. Compiled defaults that the settings file
// (section "Keys") may override at start-up. They are never logged, shown or put into an exception text.

#include <string>
#include <string_view>

namespace quelvin {

struct BuiltInKeyValues {
    std::string FieldKey;            // five letters
    std::string FieldIV;             // four lower-case letters
    std::string ExchangePassPhrase;  // 13 lower-case letters and two digits
};

// The keys in force. Safe to call from any thread.
BuiltInKeyValues BuiltInKeys();

// Installs new keys; a member left empty takes its compiled default, so SetBuiltInKeys({}) restores all.
void SetBuiltInKeys(const BuiltInKeyValues& keys);

// Compiled defaults of the two keys only the settings object uses (section "Keys" of the settings file may
// override them): the key and IV of its protected values, and the exchange-copy key until the user saves one.
std::string_view DefaultSettingsCipherKey();  // 15 letters and digits
std::string_view DefaultExchangeKey();        // seven lower-case letters
// The password a new or reset user gets: four lower-case letters, below the six a chosen password needs, so
// that the next login forces a change. Section "Keys" may override it ("Default User Password").
std::string_view DefaultUserPassword();

}  // namespace quelvin
