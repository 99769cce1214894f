#pragma once
// The fixed English texts of the e-mail dialog about protected settings. They are not in the language
// library: a translation could otherwise slip a value in through a placeholder. Unreadable values use the
// settings page's own wording (ui/settings/ProtectedValueTexts.h).

#include <string_view>

namespace quelvin {

inline constexpr std::string_view EmptyEncryptionKeyForMailText =
    "The stored \"Encryption Key\" is empty. Copies of studies cannot be encrypted without a key, so nothing "
    "was sent: enter a key in the e-mail settings.";

}  // namespace quelvin
