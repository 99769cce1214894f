/*
 * Trims and scans texts by byte sets; each routine passes its set through EffectiveCharSet first,
 * so an empty set stands for NUL, TAB and space.
 */
#include "core/text/CharSet.h"

namespace quelvin {

ByteSet MakeCharSet(std::string_view chars) {
    ByteSet set;
    for (char c : chars) set.set(static_cast<unsigned char>(c));
    return set;
}

const ByteSet& EffectiveCharSet(const ByteSet& set) {
    // The explicit length keeps the leading NUL, at which a plain literal would end the view.
    static const ByteSet blanks = MakeCharSet(std::string_view("\0\t ", 3));
    return set.none() ? blanks : set;
}

std::string TrimCharSet(std::string_view text, const ByteSet& set) {
    const ByteSet& s = EffectiveCharSet(set);
    // last stops at first, so a text made only of set bytes gives an empty string.
    std::size_t first = 0, last = text.size();
    while (first < last && InCharSet(s, text[first])) ++first;
    while (last > first && InCharSet(s, text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

std::string TrimBlanksAndControls(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return std::string(text.substr(first, last - first));
}

// Returns i + 1, so a match at the first byte is 1 and 0 is left for none.
std::size_t PosInSet(std::string_view text, const ByteSet& set) {
    const ByteSet& s = EffectiveCharSet(set);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (InCharSet(s, text[i])) return i + 1;
    return 0;
}

std::size_t PosNotInSet(std::string_view text, const ByteSet& set) {
    const ByteSet& s = EffectiveCharSet(set);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!InCharSet(s, text[i])) return i + 1;
    return 0;
}

}  // namespace quelvin
