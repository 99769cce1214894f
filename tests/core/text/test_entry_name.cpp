// The name rule of named entries: breaking bytes, trimming, the default name, the cut and the numbering.
#include "core/text/EntryName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvin;

namespace {

std::string Named(std::string_view typed, const std::vector<std::string>& others = {}) {
    return UniqueEntryName(typed, "Report", others);
}

TEST(EntryName, BreakingBytesAreRemovedThenTheTextIsTrimmed) {
    const struct {
        std::string typed, name;
    } cases[] = {
        {"Weekly=1", "Weekly1"},
        {"[Weekly]", "Weekly"},
        {"  Week\tly \r\n", "Weekly"},
        {std::string("a\0b\x7f", 4), "ab"},
        {";Weekly", "Weekly"},
        {" ; ;Weekly", "Weekly"},
        {"=;Weekly", "Weekly"},
        {"Weekly; short", "Weekly; short"},
        {"caf\xe9 \xa0", "caf\xe9 \xa0"},  // Windows-1252 letters and the no-break space stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Named(c.typed), c.name) << c.typed;
        EXPECT_FALSE(HasNameBreakers(Named(c.typed))) << c.typed;
    }
    EXPECT_TRUE(HasNameBreakers("a=b"));
    EXPECT_TRUE(HasNameBreakers("  ;a"));
    EXPECT_TRUE(HasNameBreakers(std::string("a\x1f")));
    EXPECT_FALSE(HasNameBreakers("a;b"));
}

// Names are also stored as values, which the ini engine reads without one pair of quotes around them: a
// report format named in quotes read as missing (corpus/settings/crash-report-format-name-in-quotes).
TEST(EntryName, QuotesAroundTheWholeNameGo) {
    const struct {
        std::string typed, name;
    } cases[] = {
        {"\"Weekly\"", "Weekly"},
        {"'Weekly'", "Weekly"},
        {" \" ' Weekly ' \" ", "Weekly"},
        {"\";Weekly\"", "Weekly"},
        {"\"Weekly'", "\"Weekly'"},
        {"\"a\" and \"b\"", "a\" and \"b"},  // the outer pair, as the engine reads it
        {"\"a\" and b", "\"a\" and b"},
        {"Joe's \"", "Joe's \""},
        {"\"", "\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Named(c.typed), c.name) << c.typed;
    EXPECT_EQ(Named("\"\""), "Report");
    // A cut that leaves the name between quotes takes them off too.
    EXPECT_EQ(Named("\"" + std::string(253, 'a') + "\"bc"), std::string(253, 'a'));
}

TEST(EntryName, BlankTakesTheDefaultAndClashesAreNumbered) {
    EXPECT_EQ(Named(""), "Report");
    EXPECT_EQ(Named(" = ;"), "Report");
    EXPECT_EQ(Named("", {"Report"}), "Report 1");
    EXPECT_EQ(Named("weekly", {"Weekly", "WEEKLY 1", "Weekly 3"}), "weekly 2") << "ASCII case is ignored";
    EXPECT_EQ(Named("caf\xe9", {"CAF\xc9"}), "caf\xe9") << "only ASCII letters fold";
    EXPECT_EQ(UniqueEntryName("", "", {}), "");
    EXPECT_EQ(UniqueEntryName("", "", std::vector<std::string>{""}), "1");
}

TEST(EntryName, NumberingStopsAfterTenThousand) {
    std::vector<std::string> taken{"A"};
    for (int n = 1; n <= 10000; ++n) taken.push_back("A " + std::to_string(n));
    EXPECT_EQ(Named("A", taken), "A 10000");
    taken.pop_back();
    EXPECT_EQ(Named("a", taken), "a 10000");
}

TEST(EntryName, LongNamesAreCutFirstAndShortenedForTheirNumber) {
    const std::string x300(300, 'x');
    const std::string first = Named(x300);
    EXPECT_EQ(first, std::string(255, 'x'));
    const std::string second = Named(x300, {first});
    EXPECT_EQ(second, std::string(253, 'x') + " 1");
    const std::string third = Named(x300, {first, second});
    EXPECT_EQ(third, std::string(253, 'x') + " 2");
    std::vector<std::string> taken{first};
    for (int n = 1; n <= 9; ++n) taken.push_back(std::string(253, 'x') + " " + std::to_string(n));
    EXPECT_EQ(Named(x300, taken), std::string(252, 'x') + " 10");
    // A blank where the cut falls is not left at the end of the name.
    const std::string spaced = std::string(254, 'y') + "  zz";
    EXPECT_EQ(Named(spaced), std::string(254, 'y'));
    EXPECT_EQ(Named(std::string(252, 'y') + " zzz", {std::string(252, 'y') + " zz"}),
              std::string(252, 'y') + " 1");
}

}  // namespace
