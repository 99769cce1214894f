// The settings frames' rules that need no widget: the recipient lines of "SMTP To" and the delimiter the
// export page stores.
#include "ui/settings/ExportDelimiter.h"
#include "ui/settings/Recipients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quelvin::DelimiterToStore;
using quelvin::JoinRecipients;
using quelvin::SplitRecipients;
using Lines = std::vector<std::string>;

// Pieces between semicolons are trimmed of blanks, tabs and line ends. Empty pieces inside the
// text stay as empty lines, and only the one after a final semicolon is dropped. So ";;" gives two
// empty lines, and an all-blank text gives none.
TEST(Recipients, SplitTrimsEachPieceAndDropsOnlyTheTrailingEmptyOne) {
    struct Case {
        std::string stored;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {" a@x ; ; b@y;", {"a@x", "", "b@y"}},
        {"a@x", {"a@x"}},
        {"", {}},
        {"   ", {}},
        {";", {""}},
        {";;", {"", ""}},
        {"a@x;;", {"a@x", ""}},
        {"\ta@x;b@y\r\n", {"a@x", "b@y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitRecipients(c.stored), c.lines) << '"' << c.stored << '"';
}

// Each line is trimmed, and lines left empty are skipped, so blank lines add no semicolons.
TEST(Recipients, JoinKeepsTrimmedNonEmptyLines) {
    EXPECT_EQ(JoinRecipients({"a@x", "", "b@y"}), "a@x;b@y");
    EXPECT_EQ(JoinRecipients({"  a@x  ", "   ", "\tb@y"}), "a@x;b@y");
    EXPECT_EQ(JoinRecipients({"", ""}), "");
    EXPECT_EQ(JoinRecipients({}), "");
    // What was loaded saves back without the empty piece.
    EXPECT_EQ(JoinRecipients(SplitRecipients(" a@x ; ; b@y;")), "a@x;b@y");
}

// A checked value of 0 means no button is checked. The loaded code then stays, as 59 and 32 do,
// except that 0 is stored as 9. A checked button overrides any loaded code.
TEST(ExportDelimiter, CheckedButtonWinsElseTheLoadedCodeStaysAndZeroBecomesTab) {
    struct Case {
        int checked, loaded, stored;
    };
    const std::vector<Case> cases = {
        {9, 59, 9}, {32, 9, 32}, {44, 0, 44}, {0, 59, 59}, {0, 0, 9}, {0, 32, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DelimiterToStore(c.checked, c.loaded), c.stored) << c.checked << " " << c.loaded;
}

}  // namespace
