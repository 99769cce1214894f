/*
 * Tests MaskMatch(text, mask). '*' matches any run of bytes, including none, and '?' matches
 * exactly one byte. Other bytes, '[' and ']' among them, match themselves with Windows-1252 case
 * folding. The mask must cover the whole text.
 */
#include "core/text/MaskMatch.h"

#include <gtest/gtest.h>

#include <string>

namespace quelvin {
namespace {

struct MaskCase {
    const char* mask;
    std::string text;
    bool matches;
};

TEST(MaskMatch, Table) {
    const MaskCase cases[] = {
        {"asp*", "Aspirin 100", true},
        {"asp*", "ASPIRIN", true},
        {"asp*", "Paracetamol", false},
        {"asp*", "as", false},
        {"a?p*", "Aspirin", true},
        {"a?p*", "Apirin", false},
        {"1/2*", "1/2 tablet", true},
        {"[x*", "[x] test", true},
        {"[x*", "x] test", false},
        {"[x*", "[y] test", false},
        {"[x*", "[", false},
        {"]*", "]", true},
        // Windows-1252: "ä" 0xE4 matches "Ä" 0xC4.
        {"\xE4*", "\xC4pfel", true},
        {"\xE4*", "apfel", false},
        {"*", "", true},
        {"?", "", false},
        {"", "", true},
        {"", "a", false},
        {"a*c", "abbbc", true},
        {"a*c", "abbbcd", false},
        {"*b*b*", "abab", true},
        {"a**?", "ab", true},
    };
    // The arguments come text first and mask second.
    for (const MaskCase& c : cases)
        EXPECT_EQ(MaskMatch(c.text, c.mask), c.matches)
            << "mask \"" << c.mask << "\" text \"" << c.text << "\"";
}

// The text has no 'b', so every placement of the stars fails. The test finishes in ordinary time
// only if that search does not try each split of 5000 bytes among eight stars.
TEST(MaskMatch, ManyStarsOnLongTextStaysLinear) {
    const std::string text(5000, 'a');
    EXPECT_FALSE(MaskMatch(text, "*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(MaskMatch(text + "b", "*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
}  // namespace quelvin
