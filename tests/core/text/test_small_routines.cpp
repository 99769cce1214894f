/*
 * Tests small text helpers: BCD packing, blank-padded numbers, byte sets for trimming and
 * searching, a tokenizer that keeps its place between calls, TStrParser, trailing blank-line
 * removal, ASCII-only case functions and duration splitting. It also tests Immortal, which gives
 * one lasting object for each owner and type pair.
 */
#include "core/text/Bcd.h"
#include "core/text/BlankLines.h"
#include "core/text/CharSet.h"
#include "core/text/Duration.h"
#include "core/text/Exceptions.h"
#include "core/text/Immortal.h"
#include "core/text/PaddedNumber.h"
#include "core/text/SameText.h"
#include "core/text/StrParser.h"
#include "core/text/Tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <string>

using namespace quelvin;

namespace {

TEST(Bcd, PacksAndUnpacksTwoDigits) {
    EXPECT_EQ(BCDToInt(0x59), 59);
    // The high nibble counts tens and the low nibble counts units, unchecked: 0x1A is 1 * 10 + 10
    // = 20.
    EXPECT_EQ(BCDToInt(0x1A), 20);  // unchecked, as the monitors' bytes are
    EXPECT_EQ(BCDToInt(0x00), 0);
    EXPECT_EQ(IntToBCD(59), 0x59);
    EXPECT_EQ(IntToBCD(7), 0x07);
    EXPECT_EQ(IntToBCD(99), 0x99);
    for (int n = 0; n < 100; ++n) EXPECT_EQ(BCDToInt(IntToBCD(n)), n);
    // Out of range: the formula's low 8 bits, with no integer overflow on the way.
    EXPECT_EQ(IntToBCD(std::numeric_limits<int>::max()), 0xC7);
    EXPECT_EQ(IntToBCD(100), 0xA0);
}

TEST(IntToStrPadded, PutsTwoBlanksPerMissingDigit) {
    // Width 3 with one digit leaves two digits missing, which gives four blanks. For -5 the sign
    // counts as a digit, so only two blanks are added.
    EXPECT_EQ(IntToStrPadded(7, 3), "    7");
    EXPECT_EQ(IntToStrPadded(12345, 3), "12345");
    EXPECT_EQ(IntToStrPadded(7, 1), "7");
    EXPECT_EQ(IntToStrPadded(42, 3), "  42");
    EXPECT_EQ(IntToStrPadded(-5, 3), "  -5");
}

TEST(CharSet, TrimsAndSearchesWithTheEmptySetMeaningBlanks) {
    // An empty ByteSet stands for the blanks: NUL, tab and space, going by these cases.
    const ByteSet none;
    const std::string blanks("\0\t x y \t\0", 9);
    EXPECT_EQ(TrimCharSet(blanks, none), "x y");
    EXPECT_EQ(TrimCharSet(" \t ", none), "");
    EXPECT_EQ(TrimCharSet("", none), "");
    EXPECT_EQ(TrimCharSet("--a-b--", MakeCharSet("-")), "a-b");
    EXPECT_EQ(TrimCharSet("  a  ", MakeCharSet("-")), "  a  ");
    EXPECT_EQ(TrimCharSet("\xA0\xFF"
                          "a\xFF",
                          MakeCharSet("\xFF\xA0")),
              "a");  // high bytes are members too

    // Positions are 1-based, and 0 means no byte qualifies.
    EXPECT_EQ(PosInSet("abc,def", MakeCharSet(",;")), 4u);
    EXPECT_EQ(PosInSet("abcdef", MakeCharSet(",;")), 0u);
    EXPECT_EQ(PosInSet("ab c", none), 3u);
    EXPECT_EQ(PosNotInSet("  \tx", none), 4u);
    EXPECT_EQ(PosNotInSet(" \t ", none), 0u);
    EXPECT_EQ(PosNotInSet("", none), 0u);
}

// Every byte up to the space goes, bytes above it (DEL, high bytes) stay; the inside is untouched.
TEST(CharSet, TrimsBlanksAndControlsAtBothEnds) {
    // Every byte at or below the space is trimmed from both ends, while the tab inside stays.
    EXPECT_EQ(TrimBlanksAndControls(std::string("\0\r\n\x1F a\tb \x01\0", 11)), "a\tb");
    EXPECT_EQ(TrimBlanksAndControls("\x7F"
                                    "a"
                                    "\xA0"),
              "\x7F"
              "a"
              "\xA0");
    EXPECT_EQ(TrimBlanksAndControls(" \r\n "), "");
    EXPECT_EQ(TrimBlanksAndControls(""), "");
}

TEST(NextToken, SplitsOverRunsOfDelimitersAcrossCalls) {
    const ByteSet space = MakeCharSet(" ");
    TextTokenizer t;
    // Leading delimiters are skipped. A later call with an empty text continues from the stored
    // remainder.
    EXPECT_EQ(t.NextToken("  a  b ", space), "a");
    // The token and the one delimiter after it are gone; the rest stays as written.
    EXPECT_EQ(t.Remainder(), " b ");
    EXPECT_EQ(t.NextToken("", space), "b");
    EXPECT_EQ(t.Remainder(), "");
    EXPECT_EQ(t.NextToken("", space), "");
    EXPECT_EQ(t.NextToken("", space), "");
    // A new text starts over.
    EXPECT_EQ(t.NextToken("x,y", MakeCharSet(",")), "x");
    EXPECT_EQ(t.NextToken("Smith^John", MakeCharSet("^")), "Smith");
    EXPECT_EQ(t.NextToken("", MakeCharSet("^")), "John");

    // The free function shares one tokenizer between calls.
    EXPECT_EQ(NextToken("Doe Jane", space), "Doe");
    EXPECT_EQ(NextToken("", space), "Jane");
    // The shared tokenizer is used up, so a further empty call gives an empty token.
    EXPECT_EQ(NextToken("", space), "");
}

TEST(StrParser, KeepsTheExtraEmptyTokenOfADoubleDelimiterEnd) {
    TStrParser p;
    // The default delimiters are exactly tab and space.
    EXPECT_TRUE(p.Delimiters.test('\t') && p.Delimiters.test(' ') && p.Delimiters.count() == 2);
    p.Delimiters = MakeCharSet("\t");
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a\t\tb\t\t", {"a", "b", ""}},
        {"a\tb\t", {"a", "b"}},
        {"a\tb", {"a", "b"}},
        {"\t\ta b", {"a b"}},
        {"", {}},
        {"\t", {""}},
    };
    for (const auto& c : cases) {
        p.Parse(c.line);
        EXPECT_EQ(p.Tokens, c.tokens) << c.line;
        EXPECT_EQ(p.Line, c.line);
    }
}

TEST(TrimTrailingBlankLines, DropsOnlyTheBlankEnd) {
    std::vector<std::string> lines{"", "a", "  ", "b", " \t", "", "   "};
    TrimTrailingBlankLines(lines);
    // Only the run of blank lines at the end goes. Leading and inner blank lines stay.
    EXPECT_EQ(lines, (std::vector<std::string>{"", "a", "  ", "b"}));
    std::vector<std::string> blank{" ", ""};
    TrimTrailingBlankLines(blank);
    EXPECT_TRUE(blank.empty());
}

TEST(SameTextNoCase, FoldsAsciiOnly) {
    EXPECT_TRUE(SameTextNoCase("Patient Info", "PATIENT info"));
    EXPECT_FALSE(SameTextNoCase("abc", "abcd"));
    EXPECT_FALSE(SameTextNoCase("\xE9", "\xC9"));  // é and É in Windows-1252 stay different
    EXPECT_TRUE(SameTextNoCase("", ""));
}

TEST(AsciiCase, ChangesAsciiLettersOnly) {
    EXPECT_EQ(AsciiUpper("az@[`{AZ09 \xE9\xFF"), "AZ@[`{AZ09 \xE9\xFF");
    EXPECT_EQ(AsciiLower("AZ@[`{az09 \xC9\xFF"), "az@[`{az09 \xC9\xFF");
    EXPECT_EQ(AsciiUpper(""), "");
    static_assert(AsciiUpper('q') == 'Q' && AsciiLower('Q') == 'q' && AsciiLower('[') == '[');
}

TEST(DurationToHoursMinutes, CarriesRoundedSecondsIntoTheHours) {
    // Spans are fractions of a day, as in TDateTime.
    const double day = 1, hour = 1.0 / 24, minute = hour / 60, second = minute / 60;
    struct Case {
        double span;
        bool ok;
        int hours, minutes;
    } cases[] = {
        {day + 2 * hour + 59 * minute + 40 * second, true, 27, 0},
        {day + 2 * hour + 30 * minute, true, 26, 30},
        {2 * hour + 10 * minute + 29 * second, true, 2, 10},
        {2 * hour + 10 * minute + 30 * second, true, 2, 11},
        {59 * minute + 29.9996 * second, true, 1, 0},  // rounded to 59:30.000 first, then carried
        {0, true, 0, 0},
        {-hour, false, 0, 0},
        {std::nan(""), false, 0, 0},
        {std::numeric_limits<double>::infinity(), false, 0, 0},
        {5000, false, 0, 0},  // 120000 hours do not fit
        {2730 * day + 15 * hour, true, 65535, 0},
    };
    for (const auto& c : cases) {
        // Both outputs start at 99, and each failing row expects 0, so a failure zeroes them.
        uint16_t h = 99, m = 99;
        EXPECT_EQ(DurationToHoursMinutes(c.span, h, m), c.ok) << c.span;
        EXPECT_EQ(h, c.hours) << c.span;
        EXPECT_EQ(m, c.minutes) << c.span;
    }
}

// Two owners that ask for the same type get two objects: one shared mutex made one registry, calling the
// other under its lock, wait on itself.
struct FirstOwner;
struct SecondOwner;

TEST(Immortal, IsOneObjectForEachOwnerAndType) {
    // Immortal is keyed on the owner type as well as the value type, so each pair yields its own
    // object.
    std::mutex& first = Immortal<FirstOwner, std::mutex>();
    std::mutex& second = Immortal<SecondOwner, std::mutex>();
    EXPECT_NE(&first, &second);
    EXPECT_EQ(&first, &(Immortal<FirstOwner, std::mutex>()));

    const std::lock_guard<std::mutex> outer(first);
    // The two mutexes are distinct objects, so the second can be locked while the first is held.
    EXPECT_TRUE(second.try_lock());  // free while the first owner's is held
    second.unlock();

    std::string& firstText = Immortal<FirstOwner, std::string>();
    std::string& secondText = Immortal<SecondOwner, std::string>();
    firstText = "kept";
    // Strings are kept per owner too: writing the first owner's text leaves the second owner's
    // empty.
    EXPECT_TRUE(secondText.empty());
}

}  // namespace
