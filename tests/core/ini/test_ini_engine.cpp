/*
 * Tests the INI engine through TIniFile objects that share one IniDocument per file. The tests
 * cover reading values and names, editing lines in place, refusing bad input, and committing
 * writes singly or in IniBatch groups. They also cover noticing files replaced by other programs,
 * snapshots, documents built over bytes, and digest lines written at commit. Each test works on
 * its own TempDir files, checks the bytes on disk with readBytes, and checks values through the
 * read calls. Tests that count commits or parses first call IniDocument::ResetProcessCounters,
 * because those counters are shared by the whole process and would otherwise include earlier
 * tests.
 */
#include "core/ini/IniFile.h"
#include "core/text/SameText.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::readBytes;
using testsupport::TempDir;

namespace {

// Drops each '\r' that is directly followed by '\n' and keeps every other byte. A lone CR inside a
// value therefore survives: "a\rb\r\n" becomes "a\rb\n".
std::string ToLf(const std::string& text) {
    // The output is built byte by byte, so the text is never edited in place while it is scanned.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    // For a text without any CRLF pair the result equals the input.
    return out;
}

// Replaces a file the way another program saving it would: a new file renamed over the old one.
void ReplaceOutside(const TempDir& dir, const std::string& path, const std::string& bytes) {
    // The new bytes go into another file in the same folder first, so that the rename swaps in a
    // whole new file at the path rather than rewriting the old one in place.
    const std::string temp = dir.write("outside.tmp", bytes);
    // After this call the path names another file, and any TIniFile open on it must notice the
    // change before its next read.
    std::filesystem::rename(temp, path);
}

// Covers, in one text, the edge cases of the reader: a comment and a key before any section,
// blanks around names and values, paired and unpaired quotes, an empty value, a second '=', keys
// that differ only in case, a commented-out key, a lone CR and high bytes inside values, integer
// spellings that do and do not parse, and a second section "[ALPHA]" that matches "[Alpha]"
// without regard to case.
const std::string kReadFixture =
    "; comment before any section\r\n"
    "orphan=not in a section\r\n"
    "[Alpha]\r\n"
    "  Name  =  Value with  inner blanks  \r\n"
    "quoted=\"a b\"\r\n"
    "single=' c '\r\n"
    "mixed=\"x'\r\n"
    "empty=\r\n"
    "eq=a=b\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "; hidden=comment\r\n"
    "lonecr=a\rb\r\n"
    "high=\x80\xe9\xff\r\n"
    "num1=42\r\n"
    "num2=  -7\r\n"
    "num3=$1F\r\n"
    "num4=0x1f\r\n"
    "num5=12abc\r\n"
    "num6=\r\n"
    "num7=99999999999\r\n"
    "[Beta]\r\n"
    "k=beta\r\n"
    "[ALPHA]\r\n"
    "dup=from the second section\r\n"
    "only=in the second section\r\n";

// Every case is read from the CRLF fixture and from its LF copy, so both line ends must give the
// same values.
TEST(IniReading, TableOfValuesFromCrLfAndLfFiles) {
    TempDir dir;
    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // nullptr: missing, so the default comes back
    };
    // The cases show the rules of the reader. Names and values are trimmed, and one pair of
    // matching outer quotes is removed while unmatched quotes stay. The first of two case-equal
    // keys wins. A key from the second "[ALPHA]" section, from a comment line or from before any
    // section is not found under "Alpha".
    const Case cases[] = {
        {"Alpha", "Name", "Value with  inner blanks"},
        {"alpha", "NAME", "Value with  inner blanks"},
        {" Alpha ", " name ", "Value with  inner blanks"},
        {"Alpha", "quoted", "a b"},
        {"Alpha", "single", " c "},
        {"Alpha", "mixed", "\"x'"},
        {"Alpha", "empty", ""},
        {"Alpha", "eq", "a=b"},
        {"Alpha", "dup", "first"},
        {"Alpha", "lonecr", "a\rb"},
        {"Alpha", "high", "\x80\xe9\xff"},
        {"Alpha", "hidden", nullptr},
        {"Alpha", "; hidden", nullptr},
        {"Alpha", "orphan", nullptr},
        {"Alpha", "only", nullptr},
        {"Alpha", "missing", nullptr},
        {"Beta", "k", "beta"},
        {"Gamma", "k", nullptr},
    };
    // ToLf keeps the lone CR of "lonecr", so that value reads "a\rb" in both passes.
    for (const std::string& bytes : {kReadFixture, ToLf(kReadFixture)}) {
        // A text is treated as the LF variant when it holds no CRLF pair at all.
        const bool lf = bytes.find("\r\n") == std::string::npos;
        // Each variant is written to its own file, so the two passes never read the same path.
        TIniFile ini(dir.write(lf ? "lf.ini" : "crlf.ini", bytes));
        for (const auto& c : cases) {
            // The trace names the line-end variant and the looked-up names, so a failing case can
            // be told apart from the others.
            SCOPED_TRACE(std::string(lf ? "LF " : "CRLF ") + c.section + "/" + c.key);
            if (c.expected == nullptr) {
                // A missing value must return the given default and must also be reported as
                // absent by ValueExists.
                EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), "<default>");
                EXPECT_FALSE(ini.ValueExists(c.section, c.key));
            } else {
                EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected);
            }
        }
        // "$1F" and "0x1f" both read as hex 31, and "  -7" reads as -7 after trimming. Trailing
        // letters, an empty value and 99999999999 (above the 32-bit range) all fall back to the
        // default of 555.
        const std::pair<const char*, int32_t> integers[] = {{"num1", 42}, {"num2", -7},  {"num3", 31},
                                                            {"num4", 31}, {"num5", 555}, {"num6", 555},
                                                            {"num7", 555}};
        for (const auto& [key, expected] : integers)
            EXPECT_EQ(ini.ReadInteger("Alpha", key, 555), expected) << key;
        // The value 42 is not zero, so it reads as true. The empty value and the missing key both
        // return the default that is passed in.
        EXPECT_TRUE(ini.ReadBool("Alpha", "num1", false));
        EXPECT_FALSE(ini.ReadBool("Alpha", "num6", false));
        EXPECT_TRUE(ini.ReadBool("Alpha", "missing", true));

        std::vector<std::string> names;
        // The second "[ALPHA]" header is not listed again, and the key before any section creates
        // no section.
        ini.ReadSections(names);
        EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
        // Only the first "[Alpha]" section is listed, in file order. "DUP" collapses into "dup",
        // and neither the comment line nor "only" appears. Each call replaces the contents of the
        // vector rather than appending to it.
        ini.ReadSection("ALPHA", names);
        EXPECT_EQ(names, (std::vector<std::string>{"Name", "quoted", "single", "mixed", "empty", "eq", "dup",
                                                   "lonecr", "high", "num1", "num2", "num3", "num4", "num5",
                                                   "num6", "num7"}));
        ini.ReadSectionValues("Beta", names);
        // ReadSectionValues gives whole "key=value" entries. The single expected entry also shows
        // that the sixteen names left in the vector from the previous call were cleared.
        EXPECT_EQ(names, std::vector<std::string>{"k=beta"});
    }
}

// Section and key names match without regard to ASCII case only: Windows-1252 letters from 0x80 up match
// only themselves ("\xC9" is not "\xE9"). A write, a delete and another program's save between the reads find
// the same lines the reads find, and a write keeps the name as the file spells it.
TEST(IniReading, NamesMatchInAsciiCaseOnlyAndWritesFindTheLinesTheReadsFind) {
    // The two sections differ only in the case of a byte from 0x80 up, so the file must keep them
    // as two separate sections.
    TempDir dir;
    const std::string path = dir.write("names.ini",
                                       "[\xC9tude]\r\n\xC9t\xE9=upper\r\n\xE9t\xE9=lower\r\nKey_\xFF=ff\r\n"
                                       "[\xE9tude]\r\n\xC9t\xE9=other section\r\n");
    TIniFile ini(path);
    // Each case is read three times: before any write, after a write that leaves the file
    // unchanged, and after an unchanged rewrite, so the lookups must hold across writes.
    const struct {
        const char* section;
        const char* key;
        const char* expected;  // nullptr: missing
    } cases[] = {
        {"\xC9tude", "\xC9t\xE9", "upper"},
        {"\xC9TUDE", "\xC9T\xE9", "upper"},
        {"\xC9tude", "\xE9t\xE9", "lower"},
        {"\xC9tude", "\xC9t\xC9", nullptr},
        {"\xC9tude", "KEY_\xFF", "ff"},
        {"\xC9tude", "key_\x9F", nullptr},
        {"\xE9TUDE", "\xC9T\xE9", "other section"},
        {"\xE9tude", "\xE9t\xE9", nullptr},
    };
    // Checks each case twice, once with ReadString and once with ValueExists, so that a lookup and
    // an existence test agree on every name.
    auto readAll = [&](const char* when) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(when) + " " + c.section + "/" + c.key);
            EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected ? c.expected : "<default>");
            EXPECT_EQ(ini.ValueExists(c.section, c.key), c.expected != nullptr);
        }
    };
    readAll("first");
    // Writing the value a line already holds leaves the document as it was, and every case must
    // still read the same afterwards.
    ini.WriteString("\xC9TUDE", "\xC9T\xE9", "upper");  // the same value: nothing written
    readAll("after the same value");
    // The uppercase ASCII letters find the "\xC9t\xE9" line in the "\xC9tude" section. The line
    // next to it and the other section must stay untouched.
    ini.WriteString("\xC9TUDE", "\xC9T\xE9", "changed");
    EXPECT_EQ(ini.ReadString("\xC9tude", "\xC9t\xE9", ""), "changed");
    EXPECT_EQ(ini.ReadString("\xC9tude", "\xE9t\xE9", ""), "lower");
    EXPECT_EQ(ini.ReadString("\xE9tude", "\xC9t\xE9", ""), "other section");
    // The blanks around the names are trimmed, and "kEY_" matches "Key_" in ASCII case, so the
    // line "Key_\xFF=ff" is removed.
    ini.DeleteKey(" \xC9Tude ", " kEY_\xFF ");
    EXPECT_FALSE(ini.ValueExists("\xC9tude", "Key_\xFF"));
    // Only the changed line and the deleted line differ from the original text. Every other line
    // keeps its bytes and its order.
    EXPECT_EQ(
        readBytes(path),
        "[\xC9tude]\r\n\xC9t\xE9=changed\r\n\xE9t\xE9=lower\r\n[\xE9tude]\r\n\xC9t\xE9=other section\r\n");

    // After the replacement the file holds only "[\xE9TUDE]", so the "\xC9tude" values read before
    // are gone.
    ReplaceOutside(dir, path, "[\xE9TUDE]\r\nK=v\r\n");
    EXPECT_EQ(ini.ReadString("\xE9tude", "k", "<default>"), "v");
    EXPECT_EQ(ini.ReadString("\xC9tude", "\xE9t\xE9", "<default>"), "<default>");
    // "k" finds the line spelled "K" and keeps that spelling. "\xC9tude" matches no header in the
    // new file, so its key goes into a new section appended at the end, spelled as written.
    ini.WriteString("\xE9tude", "k", "w");
    ini.WriteString("\xC9tude", "n", "new");
    EXPECT_EQ(readBytes(path), "[\xE9TUDE]\r\nK=w\r\n[\xC9tude]\r\nn=new\r\n");
}

TEST(IniReading, LongValuesAreReadWholeAndAMissingFileIsEmpty) {
    TempDir dir;
    // This value is longer than any value a write accepts, yet the reader returns it whole.
    const std::string longValue(5000, 'v');
    TIniFile ini(dir.write("long.ini", "[S]\r\nk=" + longValue + "\r\n"));
    EXPECT_EQ(ini.ReadString("S", "k", ""), longValue);

    // A path with no file behind it reads as an empty document and raises nothing.
    TIniFile missing(dir.file("missing.ini"));
    EXPECT_EQ(missing.ReadString("S", "k", "def"), "def");
    EXPECT_FALSE(missing.SectionExists("S"));
    // Reading must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.ini")));
}

TEST(IniWriting, EditsKeepUntouchedLinesAndWriteCrLf) {
    // The file uses LF line ends and its last line has no line end, so the expected bytes also
    // show how such input is rewritten.
    TempDir dir;
    // LF line ends, a comment, stray text, blank lines and a key spelled with blanks around "=".
    const std::string path = dir.write("w.ini",
                                       "; head\n"
                                       "[One]\n"
                                       "a=1\n"
                                       "; keep me\n"
                                       "B = 2\n"
                                       "stray line\n"
                                       "\n"
                                       "\n"
                                       "[Two]\n"
                                       "c=3\n"
                                       "d=4\n"
                                       "[Three]\n"
                                       "e=5");
    // All writes below commit one by one, since no batch is open.
    TIniFile ini(path);
    // The stored line "B = 2" becomes "B=20": the key keeps the file's spelling, and the blanks
    // around '=' are not kept.
    ini.WriteString("one", "b", "20");   // in place, with the key as the file spells it
    ini.WriteString("One", "new", "x");  // after the last non-blank line, before the blank lines
    // A section that does not exist yet is appended after the last section, and the integer is
    // written in decimal.
    ini.WriteInteger("Four", "f", -6);   // new section at the end
    // A true bool is stored as "1".
    ini.WriteBool("Four", "g", true);
    ini.DeleteKey("Two", "c");
    ini.DeleteKey("Two", "missing");  // succeeds, changes nothing
    // Deleting from a section that does not exist succeeds and changes nothing, as does erasing a
    // missing section below.
    ini.DeleteKey("Nowhere", "c");
    // EraseSection matches the header in any case and removes the header together with all of its
    // lines, including the last line that had no line end.
    ini.EraseSection("THREE");
    ini.EraseSection("Nowhere");
    // Every line is written back with CRLF, even the lines that were not edited. The comment, the
    // stray line and both blank lines keep their places.
    EXPECT_EQ(readBytes(path),
              "; head\r\n"
              "[One]\r\n"
              "a=1\r\n"
              "; keep me\r\n"
              "B=20\r\n"
              "stray line\r\n"
              "new=x\r\n"
              "\r\n"
              "\r\n"
              "[Two]\r\n"
              "d=4\r\n"
              "[Four]\r\n"
              "f=-6\r\n"
              "g=1\r\n");
    // The reads go through the same document that was just committed, under other spellings of the
    // names.
    EXPECT_EQ(ini.ReadString("One", "B", ""), "20");
    EXPECT_EQ(ini.ReadInteger("four", "F", 0), -6);
}

TEST(IniWriting, AnUnchangedValueCommitsNothing) {
    TempDir dir;
    // The stored value "v" is quoted and spaced, so an equal value must be found equal only after
    // trimming and removing the quotes.
    const std::string path = dir.write("u.ini", "[S]\r\nk = \"v\"\r\n");
    TIniFile ini(path);
    // Clears the counters of the whole process, so that only the calls below are counted.
    IniDocument::ResetProcessCounters();
    ini.WriteString("S", "k", "v");
    ini.DeleteKey("S", "other");
    ini.EraseSection("T");
    // UpdateFile with nothing pending must not commit either.
    ini.UpdateFile();
    // None of the four calls changed any line, so the commit counter stays at zero.
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, 0u);
    // The spacing and the quotes survive, because the file was never rewritten.
    EXPECT_EQ(readBytes(path), "[S]\r\nk = \"v\"\r\n");
}

TEST(IniWriting, APathThatCannotBeReadRaisesAndStaysUnchanged) {
    TempDir dir;
    // A directory stands at the path where the file would be, so reading that path fails.
    const std::string folder = dir.file("folder.ini");
    std::filesystem::create_directory(folder);
    // Constructing the object does not touch the file. The first read raises the error.
    TIniFile ini(folder);
    try {
        ini.ReadString("S", "k", "");
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        // The message names the path that could not be read.
        EXPECT_EQ(e.Message(), "Unable to read " + folder);
    }
    // Writes and deletes read the file first, so they raise the same error before they change
    // anything.
    EXPECT_THROW(ini.WriteString("S", "k", "v"), EIniFileException);
    EXPECT_THROW(ini.DeleteKey("S", "k"), EIniFileException);
    // Opening a batch also reads the file, so the batch constructor raises.
    EXPECT_THROW(IniBatch{ini}, EIniFileException);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The directory must stay empty: no failed call may leave any file behind in it.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(IniWriting, AFailedCommitRaisesAndLeavesDocumentAsTheFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    // The file sits in a subfolder, so removing that subfolder after the first read makes the next
    // commit fail.
    const std::string path = dir.write("sub/f.ini", "[S]\r\nk=old\r\n");
    TIniFile ini(path);
    // This read loads the document while the file still exists.
    EXPECT_EQ(ini.ReadString("S", "k", ""), "old");
    // Removes both the file and its folder, so the write below has nowhere to go.
    std::filesystem::remove_all(dir.file("sub"));
    try {
        ini.WriteString("S", "k", "new");
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        // The message names the file that could not be written.
        EXPECT_EQ(e.Message(), "Unable to write to " + path);
        // Errno keeps the system error code of the failed file operation.
        EXPECT_EQ(e.Errno, ENOENT);
    }
    // The document dropped the change: recreating the folder shows the write never happened.
    std::filesystem::create_directory(dir.file("sub"));
    // The folder is back but the file is not. The expected text still holds "k=old" and not
    // "k=new", so the failed change was dropped from the document.
    ini.WriteString("S", "other", "1");
    EXPECT_EQ(readBytes(path), "[S]\r\nk=old\r\nother=1\r\n");
}

TEST(IniSharedDocument, ObjectsOnOnePathSeeEachOtherAndOutsideReplacements) {
    // The subfolder exists only so that "sub/../x.ini" can be resolved as a path.
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    const std::string path = dir.write("x.ini", "[S]\r\nk=0\r\n");
    // A symbolic link is a third way to name the same file.
    std::filesystem::create_symlink(path, dir.file("link.ini"));
    TIniFile a(path);
    TIniFile b(dir.file("sub/../x.ini"));
    TIniFile c(dir.file("link.ini"));
    // A plain path, a path through "sub/..", and a link all lead to one shared document object.
    EXPECT_EQ(&a.Document(), &b.Document());
    EXPECT_EQ(&a.Document(), &c.Document());

    // This write is a single commit, so b reads it from the shared document at once.
    a.WriteString("S", "k", "1");
    EXPECT_EQ(b.ReadString("S", "k", ""), "1");
    {
        // The batch is opened through c and is visible to a, because all three objects share one
        // document.
        IniBatch batch(c);
        c.WriteString("S", "k", "2");
        // The document already holds the batch's write, while the file still holds the last
        // commit.
        EXPECT_EQ(a.ReadString("S", "k", ""), "2");  // uncommitted, yet visible
        EXPECT_EQ(readBytes(path), "[S]\r\nk=1\r\n");
    }
    // The batch commits when it ends.
    EXPECT_EQ(readBytes(path), "[S]\r\nk=2\r\n");
    // The commit writes to the file behind the link and leaves the link itself in place.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));  // the link was written through

    ReplaceOutside(dir, path, "[S]\r\nk=outside\r\n");
    // A file renamed over the path is picked up by every object on the document.
    EXPECT_EQ(a.ReadString("S", "k", ""), "outside");
    EXPECT_EQ(b.ReadString("S", "k", ""), "outside");
    // Rewritten in place with another size, and then removed.
    dir.write("x.ini", "[S]\r\nk=in place\r\n");
    EXPECT_EQ(c.ReadString("S", "k", ""), "in place");
    std::filesystem::remove(path);
    // Once the file is gone, reads return the default.
    EXPECT_EQ(a.ReadString("S", "k", "gone"), "gone");
}

TEST(IniSharedDocument, ASingleWriteKeepsWhatAnotherProgramSavedBeforeIt) {
    TempDir dir;
    const std::string path = dir.write("w.ini", "[S]\r\nk=1\r\n");
    TIniFile a(path);
    EXPECT_EQ(a.ReadString("S", "k", ""), "1");
    // Another program adds a line between this object's read and its write.
    ReplaceOutside(dir, path, "[S]\r\nk=1\r\nadded=by splitter\r\n");
    // A single write reads the file again before it changes it, so the line added outside stays
    // and the new key follows it.
    a.WriteString("S", "mine", "2");
    EXPECT_EQ(readBytes(path), "[S]\r\nk=1\r\nadded=by splitter\r\nmine=2\r\n");
    ReplaceOutside(dir, path, "[S]\r\nk=1\r\nadded=again\r\nmine=2\r\n");
    // The delete also starts from the newest save, so "added=again" is kept.
    a.DeleteKey("S", "k");
    EXPECT_EQ(readBytes(path), "[S]\r\nadded=again\r\nmine=2\r\n");
}

TEST(IniSharedDocument, TheDocumentGoesWithItsLastUserAndParsesOnlyOnChange) {
    TempDir dir;
    const std::string path = dir.write("p.ini", "[S]\r\nk=1\r\n");
    // Counters are reset so that the total number of parses at the end covers only this test.
    IniDocument::ResetProcessCounters();
    {
        TIniFile a(path);
        // Fifty reads of a file that has not changed parse it only once.
        for (int i = 0; i < 50; ++i) a.ReadString("S", "k", "");
        EXPECT_EQ(a.Document().DocumentCounters().Parses, 1u);
        ReplaceOutside(dir, path, "[S]\r\nk=22\r\n");
        // A replaced file is parsed again on the next read.
        EXPECT_EQ(a.ReadString("S", "k", ""), "22");
        EXPECT_EQ(a.Document().DocumentCounters().Parses, 2u);
        a.WriteString("S", "k", "3");  // its own commit is no outside change
        EXPECT_EQ(a.ReadString("S", "k", ""), "3");
        // After its own commit, the document reads its new value without parsing again.
        EXPECT_EQ(a.Document().DocumentCounters().Parses, 2u);
    }
    // The previous object was the last user of its document, so this object gets a new document.
    TIniFile again(path);
    // The new document has not parsed anything yet, so parsing happens on the first read and not
    // at construction.
    EXPECT_EQ(again.Document().DocumentCounters().Parses, 0u);
    EXPECT_EQ(again.ReadString("S", "k", ""), "3");
    // Two parses from the first document and one from the second make three for the whole process.
    EXPECT_EQ(IniDocument::ProcessCounters().Parses, 3u);
}

TEST(IniBatchTest, ManyWritesMakeOneCommit) {
    TempDir dir;
    // The file does not exist beforehand, so the first commit creates it.
    const std::string path = dir.file("b.ini");
    TIniFile ini(path);
    IniDocument::ResetProcessCounters();
    {
        IniBatch outer(ini);
        // Each inner batch is nested inside the outer one, so ending it commits nothing.
        for (int i = 0; i < 300; ++i) {
            IniBatch inner(ini);
            // Three hundred keys are spread over three sections: i % 3 gives S0, S1 and S2.
            ini.WriteInteger("S" + std::to_string(i % 3), "k" + std::to_string(i), i);
        }
        // Nothing reaches the disk while the outer batch is open.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    const auto counters = IniDocument::ProcessCounters();
    // All 300 writes go out in one commit when the outer batch ends.
    EXPECT_EQ(counters.Commits, 1u);
    // The byte counter equals the size of the single file written.
    EXPECT_EQ(counters.BytesWritten, std::filesystem::file_size(path));
    EXPECT_EQ(ini.Document().DocumentCounters().Commits, 1u);
    // Key 299 lands in S2, because 299 % 3 is 2.
    EXPECT_EQ(ini.ReadInteger("S2", "k299", 0), 299);
}

TEST(IniBatchTest, AnExceptionDiscardsTheWholeBatch) {
    TempDir dir;
    // The LF line end and the blanks in the original show that the file was not rewritten when it
    // compares equal at the end.
    const std::string original = "[S]\n  k = 1\n";
    const std::string path = dir.write("e.ini", original);
    TIniFile ini(path);
    IniDocument::ResetProcessCounters();
    try {
        // Both batches share the document, so the exception in the inner one discards the outer
        // writes as well.
        IniBatch outer(ini);
        ini.WriteString("S", "k", "2");
        ini.WriteString("T", "new", "x");
        try {
            IniBatch inner(ini);
            // The erase happens inside the inner batch, which is then ended by an exception.
            ini.EraseSection("S");
            throw std::runtime_error("caller failure");
        } catch (const std::runtime_error&) {
        }
        // The rest of the discarded batch refuses writes instead of losing them silently.
        EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
        // The outer batch is still open but already discarded, so any further write raises.
        EXPECT_THROW(ini.WriteString("S", "k", "3"), EIniFileException);
        throw std::runtime_error("outer failure");
    } catch (const std::runtime_error&) {
    }
    // The file keeps its original bytes, LF and blanks included.
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
    // The new section from the discarded batch is gone from the document as well.
    EXPECT_FALSE(ini.SectionExists("T"));
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, 0u);
    // Once the batch has ended, a single write commits again and rewrites the whole file with
    // CRLF.
    ini.WriteString("S", "k", "4");  // a new write commits again
    EXPECT_EQ(readBytes(path), "[S]\r\nk=4\r\n");
}

TEST(IniRefusals, BadNamesValuesAndLongValuesRaiseAndChangeNothing) {
    TempDir dir;
    const std::string original = "[S]\r\nk=1\r\n";
    const std::string path = dir.write("r.ini", original);
    TIniFile ini(path);
    // Each case gives the names and value to write and the exact message the refusal must carry.
    struct Case {
        std::string section, key, value, message;
    };
    // Values of 2048 bytes or more are refused, as are values that contain CR, LF or NUL. Section
    // names may not contain ']' or line breaks. Key names may not be empty, start with '[', or
    // contain '=' or line breaks. The message is the kind of refusal followed by the section, and
    // the key where one applies.
    const Case cases[] = {
        {"S", "k", std::string(2048, 'x'), "Value too long: S k"},
        {"S", "k", "a\r\nFileCRC=0", "Invalid value: S k"},
        {"S", "k", "a\nb", "Invalid value: S k"},
        {"S", "k", "a\rb", "Invalid value: S k"},
        {"S", "k", std::string("a\0b", 3), "Invalid value: S k"},
        {"S]x", "k", "v", "Invalid section name: S]x"},
        {"S\r\n[T", "k", "v", "Invalid section name: S\r\n[T"},
        {"S", "k=v", "v", "Invalid key name: S k=v"},
        {"S", "k\nFileCRC", "v", "Invalid key name: S k\nFileCRC"},
        {"S", "[T]", "v", "Invalid key name: S [T]"},
        {"S", "", "v", "Invalid key name: S "},
    };
    // Each case must raise with its exact message, and none of them may reach the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            ini.WriteString(c.section, c.key, c.value);
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // After all eleven refusals the file still holds its original bytes.
    EXPECT_EQ(readBytes(path), original);

    // The longest value allowed is read back whole; a refusal inside a batch discards the batch.
    const std::string longest(2047, 'y');
    // A value of 2047 bytes is the longest one accepted, so this write commits.
    ini.WriteString("S", "long", longest);
    EXPECT_EQ(ini.ReadString("S", "long", ""), longest);
    // Keeps the file as it stands after the long write, to compare once the discarded batch has
    // ended.
    const std::string before = readBytes(path);
    try {
        IniBatch batch(ini);
        ini.WriteString("S", "k", "2");
        try {
            // This value is one byte over the limit and is refused inside the batch, which
            // discards the batch.
            ini.WriteString("S", "k", longest + "y");
        } catch (const EIniFileException&) {
        }
        // The write of "2" that came before the refusal is gone from the document.
        EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
    } catch (const EIniFileException&) {
        // Ending a discarded batch must not raise.
        ADD_FAILURE() << "a discarded batch ends quietly";
    }
    // The refusal discards the whole batch, so nothing from it reaches the file.
    EXPECT_EQ(readBytes(path), before);
}

}  // namespace

TEST(IniWriting, LinesWrittenOverAndOverStayFoundAndDeletable) {
    // Keys short and long (a written line held in place or apart), each written many times between new keys
    // and new sections, read in another case after every write.
    TempDir dir;
    // "[S]" ends with a blank line before "[T]". New keys must go before that blank line, since it
    // is not part of the section's lines.
    const std::string path =
        dir.write("rewrite.ini", "[S]\r\nk=0\r\nA_Rather_Long_Key_Name=0\r\n\r\n[T]\r\nx=1\r\n");
    TIniFile ini(path);
    const std::string keys[] = {"k", "A_Rather_Long_Key_Name", "n", "Another_Long_Key_Name_Added"};
    // Forty rounds alternate short and long values, so each rewritten line changes its length back
    // and forth.
    for (int round = 1; round <= 40; ++round) {
        // Odd rounds write the round number, and even rounds write 40 + round copies of 'v'. Round
        // 40 writes 80 'v' and round 38 writes 78 'v'.
        const std::string value =
            round % 2 ? std::to_string(round) : std::string(static_cast<std::size_t>(40 + round), 'v');
        for (const std::string& key : keys) {
            // "s" finds "[S]". The keys "n" and "Another_Long_Key_Name_Added" are new in round 1
            // and are updated in place after that.
            ini.WriteString("s", key, value);
            // round % 3 rotates the writes over "New1", "New2" and "New0", which are created in
            // that order in rounds 1, 2 and 3.
            ini.WriteString("New" + std::to_string(round % 3), key, value);
            std::string upper = key;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Each value is read back at once, under the uppercased key and the other spelling of
            // the section.
            ASSERT_EQ(ini.ReadString("S", upper, "<default>"), value) << key << " round " << round;
        }
    }
    // The key is matched in lowercase. After the two deletes, "[S]" keeps only "k" and the last
    // new key.
    ini.DeleteKey("S", "a_rather_long_key_name");
    ini.DeleteKey("s", "N");
    ini.EraseSection("NEW1");
    // "NEW1" was erased, so this write creates a new section at the end, spelled "new1".
    ini.WriteString("new1", "k", "again");
    // Each "New<n>" holds the last round that wrote it: 38 (a long value) and 39; "New1" was erased.
    const std::string v40(80, 'v'), v38(78, 'v');
    const auto section = [&](const std::string& header, const std::string& v) {
        return "[" + header + "]\r\nk=" + v + "\r\nA_Rather_Long_Key_Name=" + v + "\r\nn=" + v +
               "\r\nAnother_Long_Key_Name_Added=" + v + "\r\n";
    };
    // The erased and rewritten "new1" moves behind "New2" and "New0".
    EXPECT_EQ(readBytes(path), "[S]\r\nk=" + v40 + "\r\nAnother_Long_Key_Name_Added=" + v40 +
                                   "\r\n\r\n[T]\r\nx=1\r\n" + section("New2", v38) + section("New0", "39") +
                                   "[new1]\r\nk=again\r\n");
    std::vector<std::string> names;
    // The deleted keys must no longer be listed.
    ini.ReadSection("S", names);
    EXPECT_EQ(names, (std::vector<std::string>{"k", "Another_Long_Key_Name_Added"}));
}

TEST(IniWriting, LinesKeepTheirTextThroughReloadsRollbacksErasuresAndRewrites) {
    // The lines are views into the bytes last read or into the line written: each step below frees the
    // bytes or lines the one before read (another program's save, also inside a snapshot; a rolled-back
    // batch; a deleted key; an erased section written again under another case), and reads in another case.
    TempDir dir;
    const std::string path =
        dir.write("views.ini", "[Keep]\r\na=1\r\n[S]\r\nk=1\r\nDup=1\r\ndup=2\r\n[s]\r\nk=second\r\n");
    TIniFile ini(path);
    // "K" finds the first "k" line in the first "[S]". The line keeps its spelling "k", and "[s]"
    // is left alone.
    ini.WriteString("s", "K", "written");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "written");
    EXPECT_EQ(readBytes(path), "[Keep]\r\na=1\r\n[S]\r\nk=written\r\nDup=1\r\ndup=2\r\n[s]\r\nk=second\r\n");

    // The outside save reorders the sections and drops "[s]" and one of the duplicates.
    ReplaceOutside(dir, path, "[S]\r\nk=outside\r\nDup=3\r\n[Keep]\r\na=2\r\n");
    {
        // The snapshot fixes the version of the file that reads see until it ends.
        const IniSnapshot look(ini);
        EXPECT_EQ(ini.ReadString("s", "K", ""), "outside");
        // This second outside save is not seen by reads while the snapshot holds its version.
        ReplaceOutside(dir, path, "[S]\r\nk=again\r\nDup=4\r\n[Keep]\r\na=3\r\n");
        EXPECT_EQ(ini.ReadString("S", "k", ""), "outside");  // the snapshot's version
        // A write starts from the newest save rather than from the snapshot's version. From then
        // on reads also see that save.
        ini.WriteString("keep", "A", "4");                   // starts from the save
        EXPECT_EQ(ini.ReadString("S", "k", ""), "again");
        EXPECT_EQ(ini.ReadString("KEEP", "a", ""), "4");
    }
    // These are the bytes of the second outside save with "a=4" written in.
    const std::string saved = "[S]\r\nk=again\r\nDup=4\r\n[Keep]\r\na=4\r\n";
    EXPECT_EQ(readBytes(path), saved);

    try {
        IniBatch batch(ini);
        // Inside the batch, a section is erased and then written again under another case, and a
        // key is deleted, before everything is rolled back.
        ini.WriteString("S", "k", "batch");
        ini.EraseSection("keep");
        ini.WriteString("KEEP", "b", "new");
        ini.DeleteKey("s", "DUP");
        // The rewritten section is readable inside the batch, under yet another spelling.
        EXPECT_EQ(ini.ReadString("keep", "B", ""), "new");
        throw std::runtime_error("caller failure");
    } catch (const std::runtime_error&) {
    }
    // The rollback leaves both the file and the document as they were saved.
    EXPECT_EQ(readBytes(path), saved);
    EXPECT_EQ(ini.ReadString("s", "K", ""), "again");
    EXPECT_EQ(ini.ReadString("keep", "A", ""), "4");
    EXPECT_EQ(ini.ReadString("S", "dup", ""), "4");
    // The key added in the discarded batch is gone.
    EXPECT_EQ(ini.ReadString("Keep", "b", "<none>"), "<none>");

    // "dup" matches the line "Dup=4" and deletes it.
    ini.DeleteKey("S", "dup");
    ini.EraseSection("KEEP");
    // The erased section comes back at the end spelled "keep", and the next write, spelled
    // "KEEP"/"A", updates the same line "a".
    ini.WriteString("keep", "a", "5");
    ini.WriteString("KEEP", "A", "6");
    // The new key goes into "[S]" after its last line, spelled as written.
    ini.WriteString("S", "Dup", "back");
    EXPECT_EQ(readBytes(path), "[S]\r\nk=again\r\nDup=back\r\n[keep]\r\na=6\r\n");
    EXPECT_EQ(ini.ReadString("s", "DUP", ""), "back");
    EXPECT_EQ(ini.ReadString("Keep", "a", ""), "6");
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    // The sections are listed in file order, each spelled as its header.
    EXPECT_EQ(sections, (std::vector<std::string>{"S", "keep"}));
}

TEST(IniMemory, ADocumentOverBytesReadsAsTheFileAndRefusesWrites) {
    TempDir dir;
    // The same fixture sits in a real file, so that the two documents can be compared line by
    // line.
    const std::string path = dir.write("fixture.ini", kReadFixture);
    TIniFile fromFile(path);
    // The name is only a label. No file exists at it and none is created.
    const std::string name = dir.file("memory.ini");
    // OverBytes builds a document from the given text instead of from a file.
    TIniFile fromMemory(name, IniDocument::OverBytes(name, kReadFixture));
    EXPECT_TRUE(fromMemory.Document().InMemory());
    EXPECT_FALSE(fromFile.Document().InMemory());

    std::vector<std::string> sections, memorySections;
    fromFile.ReadSections(sections);
    fromMemory.ReadSections(memorySections);
    // Section names and values must read the same as they do from the file.
    EXPECT_EQ(memorySections, sections);
    for (const std::string& section : sections) {
        std::vector<std::string> values, memoryValues;
        fromFile.ReadSectionValues(section, values);
        fromMemory.ReadSectionValues(section, memoryValues);
        EXPECT_EQ(memoryValues, values) << section;
    }
    // The raw lines and the committed bytes of the memory document match those of the file.
    EXPECT_EQ(fromMemory.Document().RawLines(name), fromFile.Document().RawLines(path));
    EXPECT_EQ(*fromMemory.Document().CommittedBytes(), kReadFixture);

    // Returns true only when the call raises EIniFileException with the expected message, and
    // false when it does not raise at all.
    const auto refused = [&](auto write) {
        try {
            write();
        } catch (const EIniFileException& e) {
            return e.Message() == "Unable to write to " + name;
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { fromMemory.WriteString("Alpha", "num1", "43"); }));
    EXPECT_TRUE(refused([&] { fromMemory.WriteString("Gamma", "new", "1"); }));
    EXPECT_TRUE(refused([&] { fromMemory.DeleteKey("Alpha", "num1"); }));
    // Writes, deletes and erasures of sections that exist and sections that do not are all refused
    // in the same way.
    EXPECT_TRUE(refused([&] { fromMemory.EraseSection("Beta"); }));
    {
        // A batch can be opened over bytes, but a write inside it is still refused, and the batch
        // ends quietly.
        IniBatch batch(fromMemory);
        EXPECT_TRUE(refused([&] { fromMemory.WriteInteger("Alpha", "num1", 43); }));
    }
    // None of the refused writes changed what is read back.
    EXPECT_EQ(fromMemory.ReadInteger("Alpha", "num1", 0), 42);
    EXPECT_TRUE(fromMemory.SectionExists("Beta"));
    EXPECT_FALSE(std::filesystem::exists(name));
    // A document over bytes is its own, even under the name of a file.
    TIniFile overFile(path, IniDocument::OverBytes(path, "[Alpha]\r\nnum1=1\r\n"));
    EXPECT_EQ(overFile.ReadInteger("Alpha", "num1", 0), 1);
    // The file-backed object still reads the file and not the bytes.
    EXPECT_EQ(fromFile.ReadInteger("Alpha", "num1", 0), 42);
}

TEST(IniReading, EveryByteOfANameMatchesExactlyAsSameTextNoCaseSays) {
    // Keys differing in one byte, at the second, eighth, ninth and sixteenth place (names are compared eight
    // bytes at a time: the first and last byte of a word, in names of 7, 13, 14 and 22 bytes), each byte
    // value but those that end a line or a key; every spelling is looked up.
    for (const std::size_t at : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{15}}) {
        SCOPED_TRACE(at);
        // Builds "k", then at - 1 copies of 'x', then "?tail", and puts the given byte in the
        // place of '?'.
        const auto keyWith = [at](int byte) {
            std::string key = "k" + std::string(at - 1, 'x') + "?tail";
            key[at] = static_cast<char>(byte);
            return key;
        };
        // CR and LF would end the line and '=' would end the key, so those three bytes are left
        // out.
        const auto usable = [](int byte) { return byte != '\r' && byte != '\n' && byte != '='; };
        std::string text = "[S]\r\n";
        // Writes one key for every usable byte, in ascending order, each with that byte as its
        // value.
        for (int byte = 0; byte < 256; ++byte)
            if (usable(byte)) text += keyWith(byte) + "=" + std::to_string(byte) + "\r\n";
        TempDir dir;
        TIniFile ini(dir.write("bytes.ini", text));
        for (int asked = 0; asked < 256; ++asked) {
            if (!usable(asked)) continue;
            std::string expected = "<none>";  // the first line whose key matches
            // The expected value is the first key in file order that SameTextNoCase finds equal,
            // because the first matching line wins.
            for (int byte = 0; byte < 256 && expected == "<none>"; ++byte)
                if (usable(byte) && SameTextNoCase(keyWith(byte), keyWith(asked)))
                    expected = std::to_string(byte);
            // The lookup uses section "s" against "[S]" and must agree with SameTextNoCase for
            // every asked byte.
            ASSERT_EQ(ini.ReadString("s", keyWith(asked), "<none>"), expected) << "byte " << asked;
        }
    }
}

namespace {

// Counts the bytes of the lines it is fed, leaving out its own line ("Sum..."), and keeps the lines.
class ByteSum final : public IniLineDigest {
public:
    // The vector is owned by the caller and must outlive the digest.
    explicit ByteSum(std::vector<std::string>* fed) : fed_(fed) {}
    // Records every line it is fed, but leaves any line starting with "Sum" out of the byte count,
    // so the digest's own line does not count itself.
    void Feed(std::string_view line) override {
        fed_->emplace_back(line);
        if (line.substr(0, 3) != "Sum") total_ += line.size();
    }
    // Gives the total as six zero-padded digits: 17 bytes become "000017".
    std::string Finish() override {
        char text[16];
        std::snprintf(text, sizeof text, "%06zu", total_);
        return text;
    }

private:
    std::vector<std::string>* fed_;
    std::size_t total_ = 0;
};

// Splits a text into its lines without their CRLF ends. Every line must end with CRLF, as all
// texts passed here do.
std::vector<std::string> LinesOf(const std::string& crlfText) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < crlfText.size();) {
        const std::size_t end = crlfText.find("\r\n", at);
        lines.push_back(crlfText.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace

TEST(IniDigest, TheValueIsTheDigestOfTheLinesAsTheyStoodAtTheCall) {
    // The bytes of "[H]", "a=1", "[S]", "k=v" and "new=x" are 3 + 3 + 3 + 3 + 5.
    struct Case {
        const char* what;
        // The file before the test.
        std::string before;  // the file
        bool inBatch;
        bool writeAfter;    // a write inside the batch after the digest's call
        std::string after;  // the file the commit leaves
    };
    const Case cases[] = {
        {"placeholder of the value's length", "[H]\r\nSum=000000\r\na=1\r\n[S]\r\nk=v\r\n", true, false,
         "[H]\r\nSum=000017\r\na=1\r\n[S]\r\nk=v\r\nnew=x\r\n"},
        {"placeholder of another length, spaced", "[H]\r\nSum = 0\r\na=1\r\n[S]\r\nk=v\r\n", true, false,
         "[H]\r\nSum=000017\r\na=1\r\n[S]\r\nk=v\r\nnew=x\r\n"},
        {"the value already there", "[H]\r\nSum=000017\r\na=1\r\n[S]\r\nk=v\r\n", true, false,
         "[H]\r\nSum=000017\r\na=1\r\n[S]\r\nk=v\r\nnew=x\r\n"},
        {"a write after the call is not in the value", "[H]\r\nSum=000000\r\na=1\r\n[S]\r\nk=v\r\n", true,
         true, "[H]\r\nSum=000017\r\na=1\r\n[S]\r\nk=v\r\nnew=x\r\nlate=yes\r\n"},
        {"outside a batch", "[H]\r\nSum=000000\r\na=1\r\n[S]\r\nk=v\r\nnew=x\r\n", false, false,
         "[H]\r\nSum=000017\r\na=1\r\n[S]\r\nk=v\r\nnew=x\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.write("d.ini", c.before);
        TIniFile ini(path);
        std::vector<std::string> fed;
        IniDocument::ResetProcessCounters();
        {
            std::optional<IniBatch> batch;
            if (c.inBatch) {
                batch.emplace(ini);
                ini.WriteString("S", "new", "x");
            }
            // The digest is fed the lines as they stand at this call, and its value goes into
            // "Sum" under "[H]". Outside a batch this call commits on its own.
            ini.Document().WriteDigest(path, "H", "Sum", std::make_unique<ByteSum>(&fed));
            if (c.writeAfter) {
                // Inside the batch the value can already be read before the commit, and it does
                // not count the write that follows.
                EXPECT_EQ(ini.ReadString("H", "Sum", ""), "000017") << c.what;
                ini.WriteString("S", "late", "yes");
            }
        }
        EXPECT_EQ(readBytes(path), c.after) << c.what;
        // Every case makes exactly one commit: the batch's commit, or the digest's own commit
        // outside a batch.
        EXPECT_EQ(IniDocument::ProcessCounters().Commits, 1u) << c.what;
        EXPECT_EQ(*ini.Document().CommittedBytes(), c.after) << c.what;
        // Fed every line once, its own too, as the lines stood at the call.
        std::vector<std::string> expected = LinesOf(c.writeAfter ? c.before : c.after);
        if (c.writeAfter) expected.push_back("new=x");
        // The digest is fed its own line as it stood at the call, still holding the placeholder,
        // which may be "Sum = 0".
        for (auto& line : expected)
            if (line.substr(0, 3) == "Sum") line = LinesOf(c.before)[1];
        EXPECT_EQ(fed, expected) << c.what;
        // After the commit, the placeholder of any length or spacing has been replaced by
        // "Sum=000017".
        EXPECT_EQ(ini.ReadString("H", "Sum", ""), "000017") << c.what;
    }
}

TEST(IniDigest, ADiscardedBatchOrADocumentOverBytesWritesNothing) {
    TempDir dir;
    const std::string original = "[H]\r\nSum=000000\r\n";
    const std::string path = dir.write("d.ini", original);
    TIniFile ini(path);
    std::vector<std::string> fed;
    IniDocument::ResetProcessCounters();
    try {
        IniBatch batch(ini);
        // The digest is set up inside a batch that is then discarded by an exception.
        ini.Document().WriteDigest(path, "H", "Sum", std::make_unique<ByteSum>(&fed));
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    // The digest's line must not have been written, and the placeholder is still read back.
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(ini.ReadString("H", "Sum", ""), "000000");
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, 0u);

    // The name "m.ini" is only a label for bytes held in memory.
    TIniFile memory("m.ini", IniDocument::OverBytes("m.ini", original));
    // This batch stays open until the end of the test.
    IniBatch batch(memory);
    // Over bytes, the digest call itself is refused and raises.
    EXPECT_THROW(memory.Document().WriteDigest("m.ini", "H", "Sum", std::make_unique<ByteSum>(&fed)),
                 EIniFileException);
    EXPECT_EQ(memory.ReadString("H", "Sum", ""), "000000");
}

namespace {

// A digest whose value the commit cannot take: a refused value, or an exception of its own.
class FailingDigest final : public IniLineDigest {
public:
    // Raises on Finish when raise is true. Otherwise Finish returns a value holding a line break,
    // which a value may not hold.
    explicit FailingDigest(bool raise) : raise_(raise) {}
    // Ignores every line, because only the failure in Finish matters here.
    void Feed(std::string_view) override {}
    std::string Finish() override {
        if (raise_) throw std::runtime_error("digest failed");
        return "two\nlines";
    }

private:
    bool raise_;
};

}  // namespace

TEST(IniDigest, ADigestThatFailsAtTheCommitLeavesTheDocumentAsTheFile) {
    // The batch's writes fail with its commit: they must not be read back, nor go out with a later write.
    for (const bool raise : {false, true}) {
        SCOPED_TRACE(raise ? "the digest raises" : "a refused value");
        TempDir dir;
        const std::string original = "[H]\r\nSum=000000\r\n[S]\r\nk=old\r\n";
        const std::string path = dir.write("d.ini", original);
        TIniFile ini(path);
        bool raised = false;
        // The try covers both the digest call and the end of the batch, so the test holds wherever
        // the failure is raised.
        try {
            IniBatch batch(ini);
            // This write belongs to the same batch as the digest, so it must fail with the digest.
            ini.WriteString("S", "k", "batch");
            ini.Document().WriteDigest(path, "H", "Sum", std::make_unique<FailingDigest>(raise));
        } catch (const std::exception&) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        EXPECT_EQ(readBytes(path), original);
        // The failed batch's write is not read back.
        EXPECT_EQ(ini.ReadString("S", "k", ""), "old");
        // A later single write must not carry the dropped "k=batch" along with it.
        ini.WriteString("S", "other", "1");
        EXPECT_EQ(readBytes(path), "[H]\r\nSum=000000\r\n[S]\r\nk=old\r\nother=1\r\n");
    }
}

TEST(IniReading, TheFirstLineOfAKeyWinsBeforeAndAfterItsSectionIsIndexed) {
    // A section's first lookups go over its lines and a later one indexes them: every step below, after
    // none to three lookups of another key, finds the lines the others find.
    const std::string original =
        "[S]\r\ndup=first\r\nDUP=second\r\nx=1\r\n\r\n[s]\r\ndup=other\r\nonly=2\r\n";
    // Each pass runs the same steps after zero to three extra lookups, so every step is reached
    // both before and after the section has been indexed.
    for (int lookups = 0; lookups <= 3; ++lookups) {
        SCOPED_TRACE(std::to_string(lookups) + " lookups first");
        TempDir dir;
        const std::string path = dir.write("dup.ini", original);
        TIniFile ini(path);
        // Looks up "X" in "[S]" the given number of times. "s" and "X" match "[S]" and "x" in
        // ASCII case.
        const auto look = [&] {
            for (int i = 0; i < lookups; ++i) EXPECT_EQ(ini.ReadString("s", "X", ""), "1");
        };
        look();
        // Of the two case-equal keys, the first line, "dup=first", is found.
        EXPECT_EQ(ini.ReadString("S", "Dup", ""), "first");
        // "only" lives in the second "[s]" section, which lookups never reach.
        EXPECT_EQ(ini.ReadString("S", "only", "<none>"), "<none>");
        look();
        std::vector<std::string> names;
        ini.ReadSection("s", names);
        // "DUP" collapses into "dup", and "only" is not listed.
        EXPECT_EQ(names, (std::vector<std::string>{"dup", "x"}));
        {
            IniBatch batch(ini);
            look();
            // The write updates the first "dup" line and leaves "DUP=second" as it is.
            ini.WriteString("s", "DUP", "w");
            EXPECT_EQ(ini.ReadString("S", "dup", ""), "w");
            // The new key goes after "x=1", before the blank line.
            ini.WriteString("S", "new", "n");
        }
        EXPECT_EQ(readBytes(path),
                  "[S]\r\ndup=w\r\nDUP=second\r\nx=1\r\nnew=n\r\n\r\n[s]\r\ndup=other\r\nonly=2\r\n");
        // Putting the original text back forces a reload before the delete below.
        ReplaceOutside(dir, path, original);
        look();
        // The delete removes both case-equal lines from the first section, so the following read
        // finds nothing. "[s]" keeps "dup=other".
        ini.DeleteKey("S", "dUp");
        EXPECT_EQ(ini.ReadString("S", "dup", "<none>"), "<none>");
        look();
        // With no "dup" line left, the key is appended after "x=1", spelled "DUP" as it is written
        // here.
        ini.WriteString("S", "DUP", "back");
        EXPECT_EQ(ini.ReadString("s", "dup", ""), "back");
        EXPECT_EQ(readBytes(path), "[S]\r\nx=1\r\nDUP=back\r\n\r\n[s]\r\ndup=other\r\nonly=2\r\n");
    }
}
