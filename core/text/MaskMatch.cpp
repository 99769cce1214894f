#include "core/text/MaskMatch.h"

#include "core/text/Cp1252.h"

#include <cstddef>

namespace quelvin {

namespace {

bool SameLetter(char a, char b) {
    return Cp1252Lower(static_cast<unsigned char>(a)) == Cp1252Lower(static_cast<unsigned char>(b));
}

}  // namespace

// Greedy matching that remembers only the last "*": when a later literal fails, that star takes one more
// character. Linear in practice and never recursive, so no mask can make it blow up.
bool MaskMatch(std::string_view text, std::string_view mask) {
    std::size_t t = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starText = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starText = t;
        } else if (m < mask.size() && (mask[m] == '?' || SameLetter(mask[m], text[t]))) {
            ++m;
            ++t;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace quelvin
