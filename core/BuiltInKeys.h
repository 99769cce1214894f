#pragma once
// The keys every installation needs the same of: the key and IV of the study file's personal texts and
// the users file, and the pass phrase of exchange-copy trailers. Compiled defaults that the settings file
// (section "Keys") may override at start-up. They are never logged, shown or put into an exception text.

#include <string>

namespace quelvin {

struct TBuiltInKeys {
    std::string FieldKey;            // five letters
    std::string FieldIV;             // four lower-case letters
    std::string ExchangePassPhrase;  // 13 lower-case letters and two digits
};

// The keys in force. Safe to call from any thread.
TBuiltInKeys BuiltInKeys();

// Installs new keys; a member left empty takes its compiled default, so SetBuiltInKeys({}) restores all.
void SetBuiltInKeys(const TBuiltInKeys& keys);

}  // namespace quelvin
