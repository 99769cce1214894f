/*
 * Applies the header's one-byte ASCII case functions to each byte of a copy. SameTextNoCase fails
 * at once on differing lengths, then compares the upper-cased bytes pair by pair.
 */
#include "core/text/SameText.h"

namespace quelvin {

std::string AsciiUpper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiUpper(c);
    return result;
}

std::string AsciiLower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiLower(c);
    return result;
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

}  // namespace quelvin
