/*
 * Tests two things: composing a medication line from three parts, and a word dictionary kept in a
 * text file. The dictionary tests follow its life: loading from a file, adding and removing
 * entries, saving back to the loaded file, and looking up entries by prefix. Each dictionary test
 * writes its file into its own temporary folder.
 */
#include "ui/patient/MedicationDictionary.h"

#include "core/ini/AtomicFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelvin {
namespace {

using Entries = std::vector<std::string>;

TEST(MedicationLine, Composition) {
    struct Case {
        const char* medicine;
        const char* dosage;
        const char* frequency;
        const char* line;
    };
    // Each part is trimmed and empty parts are dropped. The rest are joined by two spaces, so
    // ("Aspirin", "", "daily") gives "Aspirin  daily".
    const Case cases[] = {
        {"Aspirin", "", "daily", "Aspirin  daily"},
        {"", "100 mg", "", "100 mg"},
        {"a", "b", "c", "a  b  c"},
        {"", "", "", ""},
        {"Aspirin", "100 mg", "", "Aspirin  100 mg"},
        {"", "", "daily", "daily"},
        {" Aspirin ", "", "", "Aspirin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeMedicationLine(c.medicine, c.dosage, c.frequency), c.line)
            << c.medicine << "|" << c.dosage << "|" << c.frequency;
}

class DictionaryTest : public ::testing::Test {
protected:
    // Writes the bytes to dict.txt, expects the load to succeed, and returns the dictionary by
    // value.
    TMedicationDictionary Loaded(const std::string& bytes) {
        TMedicationDictionary dictionary;
        EXPECT_TRUE(dictionary.LoadFromFile(dir.write("dict.txt", bytes)));
        return dictionary;
    }
    testsupport::TempDir dir;
};

TEST_F(DictionaryTest, LoadDropsBlankLinesAndSortsWithoutRegardToCase) {
    // Both CRLF and LF line ends are read. Empty and whitespace-only lines are dropped, and
    // "Alpha", "beta", "gamma" sort as if they had one case.
    const TMedicationDictionary dictionary = Loaded("gamma\r\n\r\n   \r\nAlpha\n \t \nbeta\r\n");
    EXPECT_EQ(dictionary.Entries(), (Entries{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(dictionary.FileName(), dir.file("dict.txt"));
    EXPECT_TRUE(dictionary.Loaded());
}

TEST_F(DictionaryTest, AddKeepsOneEntryPerWordInSortedPosition) {
    TMedicationDictionary dictionary = Loaded("Alpha\r\nAspirin\r\nGamma\r\n");
    // A word differing only in case and a blank word are refused. " Beta " is trimmed before it is
    // stored.
    EXPECT_FALSE(dictionary.Add("aspirin"));
    EXPECT_FALSE(dictionary.Add("  "));
    EXPECT_TRUE(dictionary.Add(" Beta "));
    // Windows-1252: "ÄRZTIN" is "ärztin".
    EXPECT_TRUE(dictionary.Add("\xE4rztin"));
    EXPECT_FALSE(dictionary.Add("\xC4RZTIN"));
    // The entry "\xE4rztin" sorts after "Gamma".
    EXPECT_EQ(dictionary.Entries(), (Entries{"Alpha", "Aspirin", "Beta", "Gamma", "\xE4rztin"}));
}

TEST_F(DictionaryTest, NoNameOrUnreadableFileLeavesTheDictionaryAsItWas) {
    TMedicationDictionary dictionary = Loaded("Alpha\r\n");
    // A blank name, a missing file and a folder each fail, and the entries and file name stay as
    // they were.
    EXPECT_FALSE(dictionary.LoadFromFile("  "));
    EXPECT_FALSE(dictionary.LoadFromFile(dir.file("missing.txt")));
    EXPECT_FALSE(dictionary.LoadFromFile(dir.path().string()));  // a folder
    EXPECT_EQ(dictionary.Entries(), (Entries{"Alpha"}));
    EXPECT_EQ(dictionary.FileName(), dir.file("dict.txt"));
}

TEST_F(DictionaryTest, SaveWritesCrLfLinesToTheLoadedFileOnly) {
    // A dictionary that was never loaded has no file, so saving fails even though it has entries.
    TMedicationDictionary never;
    EXPECT_TRUE(never.Add("Aspirin"));
    EXPECT_FALSE(never.SaveToFile());

    TMedicationDictionary dictionary = Loaded("b\nA\n");
    dictionary.Add("c");
    EXPECT_TRUE(dictionary.Remove("b"));
    EXPECT_FALSE(dictionary.Remove("B"));
    EXPECT_TRUE(dictionary.SaveToFile());
    // The saved file holds the sorted entries, each ended by CRLF, including the last. The file
    // was read with LF line ends.
    EXPECT_EQ(testsupport::readBytes(dir.file("dict.txt")), "A\r\nc\r\n");
}

TEST_F(DictionaryTest, MatchesAreThePrefixMatchesInDictionaryOrder) {
    const TMedicationDictionary dictionary = Loaded("Aspirin 100\nASPIRIN\nParacetamol\n[x] test\n");
    // The prefix matches regardless of case, and "[" is taken literally. An empty prefix matches
    // every entry.
    EXPECT_EQ(dictionary.Matches("asp"), (Entries{"ASPIRIN", "Aspirin 100"}));
    EXPECT_EQ(dictionary.Matches("["), (Entries{"[x] test"}));
    EXPECT_EQ(dictionary.Matches("[y"), Entries{});
    EXPECT_EQ(dictionary.Matches("").size(), 4U);
}

}  // namespace
}  // namespace quelvin
