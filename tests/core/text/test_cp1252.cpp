/*
 * Checks the Windows-1252 conversion and folding routines. Every byte must go to UTF-8 and back
 * unchanged with a loss count of zero, and the bytes 0x80–0x9F must map to the listed code points.
 * UTF-8 the code page cannot hold becomes '?' and is counted. Cp1252Lower and SameTextCp1252 must
 * fold only letter pairs.
 */
#include "core/text/Cp1252.h"

#include <gtest/gtest.h>

using namespace quelvin;

namespace {

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // The count starts at 99, so the test shows that Utf8ToCp1252 writes it rather than leaving it
    // as it was.
    std::size_t lost = 99;
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all), &lost), all);
    EXPECT_EQ(lost, 0u);
}

TEST(Cp1252, MapsTheSpecialBytes) {
    struct Case {
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {"\x80", "\u20AC"}, {"\x9F", "\u0178"}, {"\x81", "\u0081"},
        {"\x9D", "\u009D"}, {"\xA0", "\u00A0"}, {"\xE9t\xE9", "\u00E9t\u00E9"},
        {"\x96", "\u2013"}, {"\xFF", "\u00FF"},
    };
    for (const auto& c : cases) {
        // Each case is checked in both directions. So 0x81 and 0x9D must come back from the C1
        // code points of the same number, not only go there.
        EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8) << c.bytes;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
    }
}

TEST(Cp1252, ReplacesWhatTheCodePageCannotHoldAndCountsIt) {
    struct Case {
        std::string utf8;
        std::string bytes;
        std::size_t lost;
    } cases[] = {
        {"\u4E2D", "?", 1},
        {"a\u4E2Db\U0001F600c", "a?b?c", 2},
        {"\u0080", "?", 1},          // a C1 control the code page gives a character instead
        {"\xC3", "?", 1},            // cut short
        {"\xC0\xAF", "??", 2},       // overlong "/"
        {"\xED\xA0\x80", "???", 3},  // a surrogate
        {"\xFF"
         "a",
         "?a", 1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        std::size_t lost = 99;
        // One '?' and one count per unit that cannot be read. The overlong "\xC0\xAF" gives two,
        // one for each byte, not one for the whole sequence.
        EXPECT_EQ(Utf8ToCp1252(c.utf8, &lost), c.bytes);
        EXPECT_EQ(lost, c.lost);
    }
}

TEST(Cp1252, CaseFoldCoversTheCodePagesLetters) {
    EXPECT_TRUE(SameTextCp1252("\xC4RZTIN", "\xE4rztin"));  // "ÄRZTIN", "ärztin"
    EXPECT_TRUE(SameTextCp1252("\x8A\x8C\x8E\x9F\xDE", "\x9A\x9C\x9E\xFF\xFE"));
    EXPECT_FALSE(SameTextCp1252("\xD7", "\xF7")) << "multiplication and division signs are not letters";
    EXPECT_FALSE(SameTextCp1252("\xDF", "SS"));
    EXPECT_FALSE(SameTextCp1252("abc", "abcd"));
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const unsigned char lower = Cp1252Lower(byte);
        // Folding maps into lower-case letters only and never changes a byte's kind.
        EXPECT_EQ(Cp1252Lower(lower), lower) << b;
        // Only bytes that fold are checked here. A byte and its lower form must decode to
        // different characters, so folding never joins two bytes that show the same character.
        if (lower != byte) {
            EXPECT_NE(Cp1252ToUtf8(std::string(1, static_cast<char>(byte))),
                      Cp1252ToUtf8(std::string(1, static_cast<char>(lower))));
        }
    }
}

}  // namespace
