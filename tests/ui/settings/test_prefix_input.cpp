// The rule of the study-file name prefix: what a user change keeps, and what OK accepts.
#include "ui/settings/PrefixInput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quelvin::FilterPrefixEdit;
using quelvin::IsValidPrefix;

// One row of the edit table. kept is compared with the filtered text, cursor with the reported
// cursor position and refused with the Refused flag that FilterPrefixEdit returns for that change.
struct EditCase {
    const char* label;
    const char* before;
    const char* after;
    const char* kept;
    int cursor;
    bool refused;
};

// A refused change is trimmed rather than undone: pasting "ab/..x" into an empty field keeps "abx"
// with the cursor at 3. A stored text already longer than four, such as "../xyz", may still be
// shortened by Backspace without being refused.
TEST(PrefixInput, UserChangesKeepAtMostFourLettersAndDigits) {
    const EditCase cases[] = {
        {"typed letter", "ab", "abc", "abc", 3, false},
        {"typed digit in the middle", "ab", "a7b", "a7b", 2, false},
        {"fifth character refused", "abcd", "abcde", "abcd", 4, true},
        {"fifth character at the start refused, nothing cut", "abcd", "xabcd", "abcd", 0, true},
        {"punctuation refused", "ab", "ab.", "ab", 2, true},
        {"blank refused", "", " ", "", 0, true},
        {"pasted path keeps letters and digits", "", "ab/..x", "abx", 3, true},
        {"pasted text cut at four", "a", "a123456", "a123", 4, true},
        {"paste over a selection", "abcd", "a9z/q", "a9zq", 4, true},
        {"non-ASCII letter refused", "ab", "ab\xc3\xa9", "ab", 2, true},
        {"Backspace at four", "abcd", "abc", "abc", 3, false},
        {"Backspace past a stored long text", "../xyz", "../xy", "../xy", 5, false},
        {"delete everything", "abcd", "", "", 0, false},
        {"same letter typed again", "ab", "abb", "abb", 3, false},
    };
    // SCOPED_TRACE puts each row's label on any failure inside the loop, so a failing row can be
    // told apart from the others.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.label);
        // fromUtf8 makes the two bytes of the non-ASCII row one character, so that row tests a
        // single non-ASCII letter.
        const auto edit = FilterPrefixEdit(QString::fromUtf8(c.before), QString::fromUtf8(c.after));
        EXPECT_EQ(edit.Text.toStdString(), c.kept);
        EXPECT_EQ(edit.Cursor, c.cursor);
        EXPECT_EQ(edit.Refused, c.refused);
    }
}

// OK's rule is stricter than the edit filter. Empty text fails, as do spaces anywhere and any
// punctuation. Digits alone, such as "0000", pass.
TEST(PrefixInput, OkTakesOneToFourLettersAndDigits) {
    for (const char* good : {"A", "ab12", "Z9", "0000"})
        EXPECT_TRUE(IsValidPrefix(QString::fromLatin1(good))) << good;
    // The "../" and "/" rows are the stored texts that the dialog test writes by hand and expects
    // OK to refuse.
    for (const char* bad : {"", " ", "abcde", "../", "/", "a b", " ab", "ab ", "a-b", "a_b"})
        EXPECT_FALSE(IsValidPrefix(QString::fromLatin1(bad))) << bad;
}

}  // namespace
