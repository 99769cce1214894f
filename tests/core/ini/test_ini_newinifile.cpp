/*
 * Exercises TNewINIFile's tagged values, its fixed date text, its numbered lists, its section-name
 * listing and the error raised when a commit fails. A tagged value is stored as the value followed
 * by the object's Tag written as four digits in brackets, and every read checks that tag against
 * the reader's own Tag. Each test builds a file in a TempDir and checks both the reader's results
 * and the exact bytes on disk through readBytes.
 */
#include "core/ini/NewIniFile.h"

#include "core/text/DateTime.h"
#include "core/text/Exceptions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace quelvin;
using testsupport::readBytes;
using testsupport::TempDir;

namespace {

// Builds section [S] holding "name Count" and items name1 to nameN, then appends extra unchanged;
// ListFile("A", 2) gives "[S]\r\nA Count=2\r\nA1=item1\r\nA2=item2\r\n".
std::string ListFile(const std::string& name, int count, const std::string& extra = "") {
    std::string bytes = "[S]\r\n" + name + " Count=" + std::to_string(count) + "\r\n";
    for (int i = 1; i <= count; ++i) bytes += name + std::to_string(i) + "=item" + std::to_string(i) + "\r\n";
    return bytes + extra;
}

TEST(NewIniTagged, ValuesCarryTheTestTagAndAreChecked) {
    TempDir dir;
    const std::string path = dir.file("t.qvp");
    TNewINIFile ini(path);
    ini.Tag = 3;
    ini.WriteTaggedInteger("sec", "key", 42);
    // Tag 3 is zero-padded to four digits and written straight after the value.
    EXPECT_EQ(readBytes(path), "[sec]\r\nkey=42[0003]\r\n");
    EXPECT_EQ(ini.ReadTaggedInteger("sec", "key", 0), 42);
    ini.Tag = 4;
    try {
        ini.ReadTaggedInteger("sec", "key", 0);
        FAIL() << "no tag error";
    } catch (const ETagError& e) {
        // The message lists section, key, the tag found in the file (3) and the reader's tag (4).
        EXPECT_EQ(e.Message(), "sec key 3 4");
    }

    // Defaults come back unchecked, also when they stand in the file untagged.
    ini.WriteString("sec", "plain", "-1");
    ini.WriteString("sec", "seven", "7");
    ini.WriteString("sec", "word", "abcdefgh");
    EXPECT_EQ(ini.ReadTaggedInteger("sec", "missing", -1), -1);
    EXPECT_EQ(ini.ReadTaggedInteger("sec", "plain", -1), -1);
    // Untagged text that differs from the default is refused rather than converted.
    EXPECT_THROW(ini.ReadTaggedInteger("sec", "seven", -1), EConvertError);
    EXPECT_THROW(ini.ReadTaggedString("sec", "word", ""), EConvertError);

    // The trim covers the whole tagged text: leading blanks go, trailing ones stay inside the tag.
    ini.Tag = 1;
    ini.WriteTaggedString("sec", "blanks", "  x  ");
    // A raw read shows the stored form, which keeps the trailing blanks ahead of the tag.
    EXPECT_EQ(ini.ReadString("sec", "blanks", ""), "x  [0001]");
    EXPECT_EQ(ini.ReadTaggedString("sec", "blanks", ""), "x  ");

    // Another object on the same file keeps its own tag.
    TNewINIFile other(path);
    other.Tag = 1;
    EXPECT_EQ(other.ReadTaggedString("sec", "blanks", ""), "x  ");
    // The raw reader leaves tags in place, whatever this object's own Tag is.
    EXPECT_EQ(other.ReadString("sec", "key", ""), "42[0003]");
}

// The reader that answers instead of raising says what ReadTaggedString with an empty default does: the
// value, nothing, or which exception it raises.
TEST(NewIniTagged, TheNonRaisingReaderAnswersWhatTheRaisingOneDoes) {
    TempDir dir;
    const std::string path = dir.write("t.qvp",
                                       "[S]\r\nv=abc[0002]\r\ntagonly=[0002]\r\nempty=\r\nshort=12345\r\n"
                                       "word=abcdefgh\r\nother=abc[0003]\r\nhex=x[$002]\r\nCase=q[0002]\r\n");
    TNewINIFile ini(path);
    ini.Tag = 2;
    // Each case gives a key, the result expected from the non-raising reader and the text it must
    // leave behind.
    const struct {
        const char* key;
        TaggedRead read;
        const char* text;
    } cases[] = {
        {"v", TaggedRead::Value, "abc"},      {"tagonly", TaggedRead::Value, ""},
        {"missing", TaggedRead::Empty, ""},   {"empty", TaggedRead::Empty, ""},
        {"short", TaggedRead::Malformed, ""}, {"word", TaggedRead::Malformed, ""},
        {"other", TaggedRead::OtherTest, ""}, {"hex", TaggedRead::Value, "x"},
        {" CASE ", TaggedRead::Value, "q"},
    };
    // Preset so that each case proves the reader overwrites the text, clearing it to "" whenever
    // the result is not Value.
    std::string text = "left over";
    for (const auto& c : cases) {
        EXPECT_EQ(ini.TryReadTaggedString("S", c.key, text), c.read) << c.key;
        EXPECT_EQ(text, c.text) << c.key;
        // Malformed maps to EConvertError and OtherTest to ETagError; Value and Empty return the
        // text or the empty default.
        switch (c.read) {
            case TaggedRead::Malformed:
                EXPECT_THROW(ini.ReadTaggedString("S", c.key, ""), EConvertError) << c.key;
                break;
            case TaggedRead::OtherTest:
                EXPECT_THROW(ini.ReadTaggedString("S", c.key, ""), ETagError) << c.key;
                break;
            default:
                EXPECT_EQ(ini.ReadTaggedString("S", c.key, ""), c.text) << c.key;
                break;
        }
    }
}

TEST(NewIniTagged, TagsOutsideFourDigitsAreRefusedAndNothingIsWritten) {
    TempDir dir;
    const std::string path = dir.write("t.qvp", "[S]\r\nk=1[0001]\r\n");
    TNewINIFile ini(path);
    // 10000 and -1 lie just outside the four-digit range 0 to 9999.
    for (const int32_t tag : {10000, -1}) {
        ini.Tag = tag;
        EXPECT_THROW(ini.WriteTaggedString("S", "k", "2"), EIniFileException) << tag;
        EXPECT_THROW(ini.WriteTaggedInteger("S", "n", 2), EIniFileException) << tag;
        EXPECT_THROW(ini.WriteTaggedDateTime("S", "d", 1.0), EIniFileException) << tag;
        EXPECT_THROW(ini.WriteTaggedList("S", "L", {"a"}), EIniFileException) << tag;
    }
    // Unchanged bytes show that each refusal happens before anything is written.
    EXPECT_EQ(readBytes(path), "[S]\r\nk=1[0001]\r\n");
    ini.Tag = 9999;
    ini.WriteTaggedString("S", "k", "2");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "2[9999]");
}

TEST(NewIniDateTime, FixedTextFormTaggedAndUntagged) {
    TempDir dir;
    const std::string path = dir.write("d.ini",
                                       "[S]\r\nmonthFirst=12/31/2005 23:59\r\ndayFirst=31/12/2005 23:59\r\n"
                                       "impossible=13/45/2005 10:00\r\nempty=\r\n");
    TNewINIFile ini(path);
    const TDateTime moment = EncodeDate(2005, 12, 31) + EncodeTime(23, 59, 0, 0);
    EXPECT_EQ(ini.ReadDateTime("S", "monthFirst", 5.0), moment);
    // Text that is present but does not parse month-first gives 0.0, not the default; only empty
    // or missing text gives 5.0.
    EXPECT_EQ(ini.ReadDateTime("S", "dayFirst", 5.0), 0.0);
    EXPECT_EQ(ini.ReadDateTime("S", "impossible", 5.0), 0.0);
    EXPECT_EQ(ini.ReadDateTime("S", "empty", 5.0), 5.0);
    EXPECT_EQ(ini.ReadDateTime("S", "missing", 5.0), 5.0);

    // Called through the base class, the fixed form still applies.
    TIniFile& base = ini;
    // 0.4375 of a day is 10.5 hours, so day zero at 10:30.
    base.WriteDateTime("S", "time", 0.4375);
    EXPECT_EQ(ini.ReadString("S", "time", ""), "12/30/1899 10:30");
    ini.WriteDateTime("S", "nan", std::numeric_limits<double>::quiet_NaN());
    // NaN is written as empty text, which the raw read returns instead of "x".
    EXPECT_EQ(ini.ReadString("S", "nan", "x"), "");

    ini.Tag = 2;
    ini.WriteTaggedDateTime("S", "tagged", moment + 30.0 / 86400);  // seconds are dropped
    EXPECT_EQ(ini.ReadString("S", "tagged", ""), "12/31/2005 23:59[0002]");
    // The written text has no seconds, so the 30 seconds added are lost and the read gives back
    // moment exactly.
    EXPECT_EQ(ini.ReadTaggedDateTime("S", "tagged", 5.0), moment);
    EXPECT_EQ(ini.ReadTaggedDateTime("S", "missing", 5.0), 5.0);
}

TEST(NewIniLists, WritingOverALongerListIsOneCommitAndLeavesNoStaleItems) {
    TempDir dir;
    const std::string path = dir.write("l.ini", ListFile("Addr", 150));
    TNewINIFile ini(path);
    // Loads the file first so that the counters reset next count only the list write.
    ini.ReadString("S", "x", "");
    IniDocument::ResetProcessCounters();
    ini.WriteList("S", "Addr", {"  one ", "two", "three"});
    // Writing the count and three items and dropping items 4 to 150 all go into one commit.
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, 1u);
    // Items are trimmed on write.
    EXPECT_EQ(readBytes(path), "[S]\r\nAddr Count=3\r\nAddr1=one\r\nAddr2=two\r\nAddr3=three\r\n");

    std::vector<std::string> list{"stale"};
    // The list is replaced, not appended to.
    ini.ReadList("S", "Addr", list);
    EXPECT_EQ(list, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(NewIniLists, EraseReachesItemOneHundredWhateverTheCount) {
    TempDir dir;
    // Stored count 5; strays at 99, 100 and 120, and keys that only look like items.
    const std::string path = dir.write(
        "l.ini",
        ListFile("Addr", 5, "ADDR99=x\r\naddr100=x\r\nAddr120=x\r\nAddr007=x\r\nAddr0=x\r\nAddrX=x\r\n"));
    TNewINIFile ini(path);
    // Items 1 to 100 go whatever the count and the case of the name; 120, a leading zero, 0 and a
    // non-number stay.
    ini.EraseList("S", "Addr");
    std::vector<std::string> keys;
    ini.ReadSection("S", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"Addr Count", "Addr120", "Addr007", "Addr0", "AddrX"}));
    EXPECT_EQ(ini.ReadInteger("S", "Addr Count", 0), 5);  // the count key stays
}

TEST(NewIniLists, AHugeStoredCountIsClampedAndErasedQuickly) {
    TempDir dir;
    const std::string path =
        dir.write("l.ini", "[S]\r\nAddr Count=2000000000\r\nAddr1=a\r\nAddr2000000000=z\r\n");
    TNewINIFile ini(path);
    std::vector<std::string> list;
    ini.ReadList("S", "Addr", list);
    // The stored count is clamped to 10000, and items not found read as "".
    ASSERT_EQ(list.size(), 10000u);
    EXPECT_EQ(list[0], "a");
    EXPECT_EQ(list[9999], "");
    ini.EraseList("S", "Addr");
    // Here the erase also removes the item at the stored count, well beyond 100.
    EXPECT_EQ(readBytes(path), "[S]\r\nAddr Count=2000000000\r\n");

    ini.WriteString("S", "Addr Count", "-5");
    // A negative count gives an empty list.
    ini.ReadList("S", "Addr", list);
    EXPECT_TRUE(list.empty());
}

TEST(NewIniLists, TaggedListsCarryTheTagOnCountAndItems) {
    TempDir dir;
    const std::string path = dir.file("l.qvp");
    TNewINIFile ini(path);
    ini.Tag = 7;
    ini.WriteTaggedList("T", "Med", {"a", " b"});
    // Items are written before the count and each carries the tag; " b" loses its leading blank.
    EXPECT_EQ(readBytes(path), "[T]\r\nMed1=a[0007]\r\nMed2=b[0007]\r\nMed Count=2[0007]\r\n");
    std::vector<std::string> list;
    ini.ReadTaggedList("T", "Med", list);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    ini.WriteTaggedList("T", "Med", {"c"});
    ini.ReadTaggedList("T", "Med", list);
    EXPECT_EQ(list, std::vector<std::string>{"c"});
    ini.Tag = 8;
    EXPECT_THROW(ini.ReadTaggedList("T", "Med", list), ETagError);
    EXPECT_THROW(ini.WriteTaggedList("T", "Med", {"d"}), ETagError);
    // The refused write leaves the one-item list from tag 7 untouched.
    EXPECT_EQ(readBytes(path), "[T]\r\nMed Count=1[0007]\r\nMed1=c[0007]\r\n");
}

TEST(NewIniSectionNames, RawLinesThroughTheDefaultAndACustomFilter) {
    TempDir dir;
    const std::string path = dir.write("s.ini",
                                       "[First]\r\n"
                                       "a=1\r\n"
                                       " [Indented]\r\n"
                                       "[Trailing] \r\n"
                                       "[]\r\n"
                                       "\r\n"
                                       "[Last]\n");
    TNewINIFile ini(path);
    std::vector<std::string> list{"old"};
    // Only lines that start with '[' and end with ']' count, so indented and trailing-blank
    // headers are skipped, "[]" gives an empty name, and a lone LF still ends a line.
    EXPECT_EQ(ini.ReadSectionNames(list), 3);
    EXPECT_EQ(list, (std::vector<std::string>{"First", "", "Last"}));

    // Uncommitted lines count too, as the document holds them.
    {
        IniBatch batch(ini);
        ini.WriteString("New", "k", "v");
        // The uncommitted header inside the batch is already counted.
        EXPECT_EQ(ini.ReadSectionNames(list), 4);
    }
    // The filter sees each raw line and decides whether to keep it; it may shorten the line to the
    // text it wants listed.
    const auto keysOnly = [](std::string& line) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) return false;
        line.resize(eq);
        return true;
    };
    // Once the batch has committed, "a=1" and "k=v" are the only lines holding '='.
    EXPECT_EQ(ini.ReadSectionNames(list, keysOnly), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "k"}));

    TNewINIFile missing(dir.file("none.ini"));
    EXPECT_EQ(missing.ReadSectionNames(list), 0);
    EXPECT_TRUE(list.empty());
    // A directory path cannot be read as a file; like a missing file it gives 0 and clears the
    // list.
    TNewINIFile unreadable(dir.path().string());
    list = {"old"};
    EXPECT_EQ(unreadable.ReadSectionNames(list), 0);
    EXPECT_TRUE(list.empty());
}

TEST(NewIniDeleteKey, AFailedCommitGivesTheErrorCodeAndText) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    const std::string path = dir.write("sub/d.ini", "[S]\r\nk=1\r\n");
    TNewINIFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
    // Deleting an absent key raises nothing.
    ini.DeleteKey("S", "missing");
    // Removing the folder makes the next commit fail.
    std::filesystem::remove_all(dir.file("sub"));
    // The handlers for the derived classes come first, so only a plain Exception reaches the check
    // on the message.
    try {
        ini.DeleteKey("S", "k");
        FAIL() << "no exception";
    } catch (const ETagError&) {
        FAIL() << "wrong class";
    } catch (const EIniFileException&) {
        FAIL() << "wrong class";
    } catch (const Exception& e) {
        // The message gives the path, the errno value and its system text, separated by CRLF.
        EXPECT_EQ(e.Message(),
                  "Could not write file: " + path + "\r\nError code 2\r\nNo such file or directory");
    }
}

}  // namespace
