#pragma once
// The fixed English texts of the e-mail and encryption page about protected values. They are not in the
// language library: a translation could otherwise slip the value in through a placeholder.

#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

inline constexpr std::string_view ProtectedValuesCaption = "Settings";

// Names the settings that could not be read; never a value.
inline std::string UnreadableProtectedValuesText(const std::vector<std::string>& settings) {
    std::string names;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (i > 0) names += i + 1 == settings.size() ? " and " : ", ";
        names += "\"" + settings[i] + "\"";
    }
    const bool one = settings.size() == 1;
    return "The stored " + names + " cannot be read (stored by another installation or damaged). " +
           (one ? "Its field is left empty: enter the value again."
                : "Their fields are left empty: enter the values again.");
}

inline constexpr std::string_view EmptyEncryptionKeyText =
    "Enter an encryption key. Copies of studies cannot be encrypted without one, so nothing was saved.";

}  // namespace quelvin
