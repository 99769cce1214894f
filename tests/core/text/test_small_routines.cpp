#include "core/text/Bcd.h"
#include "core/text/BlankLines.h"
#include "core/text/CharSet.h"
#include "core/text/Duration.h"
#include "core/text/Exceptions.h"
#include "core/text/PaddedNumber.h"
#include "core/text/Paths.h"
#include "core/text/ProgramFolder.h"
#include "core/text/SameText.h"
#include "core/text/StrParser.h"
#include "core/text/Tokenizer.h"
#include "core/text/UniqueFileName.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

using namespace quelvin;
using testsupport::TempDir;

namespace {

TEST(Bcd, PacksAndUnpacksTwoDigits) {
    EXPECT_EQ(BCDToInt(0x59), 59);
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
    EXPECT_EQ(IntToStrPadded(7, 3), "    7");
    EXPECT_EQ(IntToStrPadded(12345, 3), "12345");
    EXPECT_EQ(IntToStrPadded(7, 1), "7");
    EXPECT_EQ(IntToStrPadded(42, 3), "  42");
    EXPECT_EQ(IntToStrPadded(-5, 3), "  -5");
}

TEST(CharSet, TrimsAndSearchesWithTheEmptySetMeaningBlanks) {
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

    EXPECT_EQ(PosInSet("abc,def", MakeCharSet(",;")), 4u);
    EXPECT_EQ(PosInSet("abcdef", MakeCharSet(",;")), 0u);
    EXPECT_EQ(PosInSet("ab c", none), 3u);
    EXPECT_EQ(PosNotInSet("  \tx", none), 4u);
    EXPECT_EQ(PosNotInSet(" \t ", none), 0u);
    EXPECT_EQ(PosNotInSet("", none), 0u);
}

// Every byte up to the space goes, bytes above it (DEL, high bytes) stay; the inside is untouched.
TEST(CharSet, TrimsBlanksAndControlsAtBothEnds) {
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
    EXPECT_EQ(NextToken("", space), "");
}

TEST(StrParser, KeepsTheExtraEmptyTokenOfADoubleDelimiterEnd) {
    TStrParser p;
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
        uint16_t h = 99, m = 99;
        EXPECT_EQ(DurationToHoursMinutes(c.span, h, m), c.ok) << c.span;
        EXPECT_EQ(h, c.hours) << c.span;
        EXPECT_EQ(m, c.minutes) << c.span;
    }
}

TEST(MakeUniqueFileName, NumbersFromTwoByThePattern) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "%d %s"), folder + "a.qvp");
    dir.write("a.qvp", "x");
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "%d %s"), folder + "2 a.qvp");
    dir.write("2 a.qvp", "x");
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "%d %s"), folder + "3 a.qvp");
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "Copy (%0:d) of %1:s"), folder + "Copy (2) of a.qvp");
    // A dangling link is taken as well.
    std::filesystem::create_symlink(folder + "nowhere", folder + "4 a.qvp");
    dir.write("3 a.qvp", "x");
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "%d %s"), folder + "5 a.qvp");
}

TEST(MakeUniqueFileName, StaysInTheFolderAndStopsAtTheLimit) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    dir.write("a.qvp", "x");
    EXPECT_EQ(MakeUniqueFileName(folder + "a.qvp", "../%d/%s"), folder + ".._2_a.qvp");

    dir.write("fixed.qvp", "x");
    try {
        MakeUniqueFileName(folder + "a.qvp", "fixed.qvp");
        ADD_FAILURE() << "no error for a pattern without the number";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No unique file name for " + folder + "a.qvp");
    }
}

TEST(GetExeDir, IsTheFolderOfThisProgram) {
    const std::string dir = GetExeDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir.front(), '/');
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(dir + ExtractFileName(std::string(buffer, static_cast<std::size_t>(n))),
              std::string(buffer, static_cast<std::size_t>(n)));
}

TEST(Paths, SplitAndJoinWithSlashes) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/data/studies/a.qvp", "/data/studies/", "a.qvp", ".qvp"},
        {"a.b.QVP", "", "a.b.QVP", ".QVP"},
        {"/data.d/readme", "/data.d/", "readme", ""},
        {"/data/", "/data/", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(FolderOf("/data/studies/a.qvp"), "/data/studies");
    EXPECT_EQ(FolderOf("/a.qvp"), "/");
    EXPECT_EQ(FolderOf("a.qvp"), ".");
    EXPECT_EQ(FolderOf("sub/a.qvp"), "sub");
    EXPECT_EQ(ChangeFileExt("/d/a.qvp", ".enc"), "/d/a.enc");
    EXPECT_EQ(ChangeFileExt("/d.x/a", ".enc"), "/d.x/a.enc");
    EXPECT_EQ(ChangeFileExt("a.b.c", ""), "a.b");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/d"), "/d/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/d/"), "/d/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
    EXPECT_TRUE(MatchesFileExt("/d/A.QvP", ".qvp"));
    EXPECT_FALSE(MatchesFileExt("/d/a.qvpx", ".qvp"));
    EXPECT_FALSE(MatchesFileExt("/d.qvp/a", ".qvp"));
    EXPECT_TRUE(MatchesFileExt("/d/a", ""));
}

// Derived names (temporaries, lock files) are cut to the name limit, never inside a UTF-8 sequence.
TEST(Paths, CutsNamesOnlyBetweenUtf8Sequences) {
    const std::string name = "ab\xC3\xA9\xE2\x82\xAC";  // "ab", then a 2-byte and a 3-byte sequence
    struct Case {
        std::size_t length;
        std::size_t cut;
    } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 4}, {7, 7}, {9, 9}};
    for (const auto& c : cases) EXPECT_EQ(Utf8CutLength(name, c.length), c.cut) << c.length;
    EXPECT_GE(FileNameLimitOf("."), std::size_t{14});  // POSIX's least name limit
    EXPECT_EQ(FileNameLimitOf("/no/such/folder"), std::size_t{NAME_MAX});
}

// The key of shared ini documents and of lock files: every name of one file, relative or through a link, must
// give the same text, also for a file that does not exist yet.
TEST(Paths, EveryNameOfOneFileGivesOneCanonicalPath) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    const std::string study = dir.write("sub/study.qvp", "x");
    fs::create_directory_symlink(dir.path() / "sub", dir.path() / "link");
    fs::create_symlink(dir.path() / "sub" / "study.qvp", dir.path() / "alias.qvp");
    const fs::path real = fs::canonical(dir.path()) / "sub";
    const std::string root = dir.path().string();
    for (const std::string& name : {study, root + "/sub/./study.qvp", root + "/sub/../sub/study.qvp",
                                    root + "//sub//study.qvp", root + "/link/study.qvp", root + "/alias.qvp"})
        EXPECT_EQ(CanonicalPathOf(name), (real / "study.qvp").string()) << name;
    for (const std::string& name : {root + "/sub/new.qvp", root + "/link/./new.qvp"})
        EXPECT_EQ(CanonicalPathOf(name), (real / "new.qvp").string()) << name;

    const fs::path before = fs::current_path();
    fs::current_path(dir.path() / "link");
    const std::string relative = CanonicalPathOf("study.qvp");
    const std::string dotted = CanonicalPathOf("./../sub/study.qvp");
    fs::current_path(before);
    EXPECT_EQ(relative, (real / "study.qvp").string());
    EXPECT_EQ(dotted, (real / "study.qvp").string());
}

}  // namespace
