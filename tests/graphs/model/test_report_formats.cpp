// The report-format editor's model over a real settings file in a temporary folder.
#include "graphs/model/ReportFormatEditor.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

// The lines WriteReportFormat stores for a format, written out from the key layout.
std::string FormatLines(const std::string& name, const std::string& pages, const std::string& title1,
                        int type, int scale, int summary) {
    // Each format takes ten CRLF-ended lines in a fixed order: name, pages, five titles, then the
    // three integers. The name, page and title keys have a space before the format name; the
    // GraphType, GraphScale and SummaryType keys do not. Titles 2 to 5 are always written empty.
    // For example, FormatLines("Daily", "1111111111", "", 1, 0, 0) ends with "RptFmt
    // SummaryTypeDaily=0\r\n".
    return "RptFmt Name " + name + "=" + name + "\r\nRptFmt Pages " + name + "=" + pages +
           "\r\nRptFmt Title1 " + name + "=" + title1 + "\r\nRptFmt Title2 " + name + "=\r\nRptFmt Title3 " +
           name + "=\r\nRptFmt Title4 " + name + "=\r\nRptFmt Title5 " + name + "=\r\nRptFmt GraphType" +
           name + "=" + std::to_string(type) + "\r\nRptFmt GraphScale" + name + "=" + std::to_string(scale) +
           "\r\nRptFmt SummaryType" + name + "=" + std::to_string(summary) + "\r\n";
}

// Every file a test loads starts with these bytes. Byte comparisons therefore expect this default
// section, pointing at profile P, followed by the profile's own keys.
const std::string kProfileHead = "[Defaults]\r\nPrevious Config=P\r\n[Config P]\r\n";

class ReportFormats : public ::testing::Test {
protected:
    void SetUp() override {
        // The editor takes the factory format names from these three texts; any other number gives
        // an empty string. The failed-write test clears the source to get empty factory names.
        SetResourceTextSource([](int number) -> std::string {
            switch (number) {
                case CompleteReportText:
                    return "Complete Report";
                case StandardReportText:
                    return "Standard Report";
                case SummaryReportText:
                    return "Summary Report";
                default:
                    return "";
            }
        });
    }
    // Opening installs the field keys of section "Keys"; put the compiled ones back.
    void TearDown() override {
        // Clearing the source here keeps these names from reaching tests outside this fixture.
        SetResourceTextSource({});
        SetBuiltInKeys({});
    }

    // Writes the file, opens it with profile "P" and loads the editor.
    void Load(const std::string& bytes, const std::string& name = "quelcfg32.ini") {
        // Each call writes the file into the same temporary folder. The sight-line test passes a
        // different name for each case, so that no file is left over from an earlier case.
        path = dir.write(name, bytes);
        config.Open(path);
        ASSERT_TRUE(config.SelectConfig("P"));
        editor.LoadFromConfig();
    }
    // The raw bytes are compared, so CRLF endings and key order must match exactly.
    std::string Bytes() const { return testsupport::readBytes(path); }
    // This is the document's count of commits. The tests read it before and after an action to
    // count how many writes that action made.
    uint64_t Commits() { return config.the_file().Document().DocumentCounters().Commits; }
    // These are the list texts in display order. A format just created and not yet named shows as
    // "".
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& item : editor.NameList()) names.push_back(item.Text);
        return names;
    }
    // These names are read back from the settings file, not from the editor. They differ from
    // Names() where a stored key keeps an older spelling.
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        config.GetReportFormatNames(names);
        return names;
    }
    std::string Selected() const {
        // An item index below zero means nothing is selected.
        return editor.SelectedItem() < 0
                   ? "<none>"
                   : editor.NameList()[static_cast<std::size_t>(editor.SelectedItem())].Text;
    }
    int Find(const std::string& name) const { return editor.FindFormat(name); }
    // Find gives -1 for a missing or deleted format. Cast to size_t, that becomes the largest
    // index, so at() throws std::out_of_range and the test does not read a wrong entry.
    const TReportFormatEntry& Entry(const std::string& name) const {
        return editor.Formats().at(static_cast<std::size_t>(Find(name)));
    }

    testsupport::TempDir dir;
    std::string path;
    TConfigFile config;
    // This is declared after config, so config is built before the editor that holds it, and is
    // destroyed after the editor.
    ReportFormatEditor editor{config};
};

// Callers pass ten characters. Position i is true only for '1', so Flags("1000000000") sets the
// first flag alone.
std::array<bool, 10> Flags(const std::string& ones) {
    std::array<bool, 10> flags{};
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = ones[i] == '1';
    return flags;
}

// Weekly is written before Daily, and the list keeps that file order. "Report Format" names Daily,
// which makes Daily the selected format.
const std::string kTwoFormats = kProfileHead + "Report Format=Daily\r\nSight Line Count=7\r\n" +
                                FormatLines("Weekly", "1010000001", "Clinic", 2, 1, 3) +
                                FormatLines("Daily", "1111111111", "", 1, 0, 0);

}  // namespace

TEST_F(ReportFormats, LoadingListsTheStoredFormatsAndSelectsTheCurrentOne) {
    Load(kTwoFormats);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Weekly", "Daily"}));
    EXPECT_EQ(Selected(), "Daily");
    EXPECT_EQ(editor.CurrentName, "Daily");
    // Blank names are replaced by this default name, as the naming test shows.
    EXPECT_EQ(editor.DefaultName, "Report");
    EXPECT_TRUE(editor.SightLines());
    EXPECT_EQ(editor.SightLineCount(), 7);
    EXPECT_EQ(editor.FormatIndexOfItem(0), 0);
    // Only items 0 and 1 exist, so item 2 and item -1 map to no format.
    EXPECT_EQ(editor.FormatIndexOfItem(2), -1);
    EXPECT_EQ(editor.FormatIndexOfItem(-1), -1);
    EXPECT_FALSE(editor.ShowFormat(2).has_value());
    for (const auto& entry : editor.Formats()) EXPECT_TRUE(entry.Stored && !entry.Deleted) << entry.Name;

    // The check list shows pages 1, 2, 3, 10, 4 ... 9: "1010000001" holds pages 1, 3 and 10.
    const auto weekly = editor.ShowFormat(0);
    ASSERT_TRUE(weekly.has_value());
    EXPECT_EQ(weekly->PageItems, Flags("1011000000"));
    EXPECT_EQ(weekly->Titles[0], "Clinic");
    EXPECT_EQ(std::tuple(weekly->GraphType, weekly->GraphScale, weekly->SummaryType), std::tuple(2, 1, 3));

    // A current name that names no format selects the first.
    editor.CurrentName = "Gone";
    // Refilling the list chooses the selection again and writes the chosen name back into
    // CurrentName.
    editor.FillNameList();
    EXPECT_EQ(Selected(), "Weekly");
    EXPECT_EQ(editor.CurrentName, "Weekly");
}

TEST_F(ReportFormats, LoadThenSaveLeavesTheFileByteForByte) {
    Load(kTwoFormats);
    const uint64_t before = Commits();
    editor.SaveToConfig();
    EXPECT_EQ(Bytes(), kTwoFormats);
    // An unchanged save must neither rewrite the file nor add a commit.
    EXPECT_EQ(Commits(), before) << "nothing changed, nothing written";
}

TEST_F(ReportFormats, ASaveIsOneCommit) {
    Load(kTwoFormats);
    editor.SelectItem(0);
    // The stored pages of Weekly are 1, 3 and 10. Adding page 10 (already set) and page 4 gives
    // pages 1, 3, 4 and 10, which is "1011000001" below.
    editor.SetPageItem(3, true);  // page 10
    editor.SetPageItem(4, true);  // page 4
    // Title row 1 is the second title, so it is written as the "Title2" key.
    editor.SetTitle(1, "Second line");
    editor.SetGraphType(1);
    editor.SetGraphScale(2);
    editor.SetSummaryType(0);
    editor.SetSightLines(false);
    editor.NewFormat();
    // The format just named becomes current, so the file's "Report Format" changes to Monthly.
    editor.NameEditedItem("Monthly");
    // The list is now Weekly, Daily, Monthly, so item 1 is Daily.
    editor.SelectItem(1);
    EXPECT_TRUE(editor.DeleteSelectedFormat());
    const uint64_t before = Commits();
    editor.SaveToConfig();
    // Every edit above, the deletion and the new format all reach the file in one commit.
    EXPECT_EQ(Commits(), before + 1);
    EXPECT_EQ(Bytes(),
              kProfileHead + "Report Format=Monthly\r\nSight Line Count=0\r\n" +
                  "RptFmt Name Weekly=Weekly\r\nRptFmt Pages Weekly=1011000001\r\n"
                  "RptFmt Title1 Weekly=Clinic\r\nRptFmt Title2 Weekly=Second line\r\n"
                  "RptFmt Title3 Weekly=\r\nRptFmt Title4 Weekly=\r\nRptFmt Title5 Weekly=\r\n"
                  "RptFmt GraphTypeWeekly=1\r\nRptFmt GraphScaleWeekly=2\r\nRptFmt SummaryTypeWeekly=0\r\n"
                  // Deleting keeps the three integers of a format.
                  "RptFmt GraphTypeDaily=1\r\nRptFmt GraphScaleDaily=0\r\nRptFmt SummaryTypeDaily=0\r\n" +
                  FormatLines("Monthly", "1111111111", "", 0, 0, 0));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Weekly", "Monthly"}));
    EXPECT_EQ(editor.Formats().size(), 2u) << "the deleted entry is gone after the save";
    for (const auto& entry : editor.Formats()) EXPECT_TRUE(entry.Stored && !entry.Deleted) << entry.Name;
}

TEST_F(ReportFormats, BlankNamesTakeTheDefaultNameAndClashesAreNumbered) {
    Load(kTwoFormats);
    // The new format is appended after the two loaded ones, at index 2, and stays the edited item
    // until it is named.
    EXPECT_EQ(editor.NewFormat(), 2);
    EXPECT_EQ(editor.EditedItem, 2);
    EXPECT_EQ(Selected(), "");
    const auto shown = editor.ShowFormat(2);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->PageItems, Flags("1111111111")) << "a new format has every page";
    // This name trims to nothing, so it becomes "Report". After naming, EditedItem returns to -1.
    editor.NameEditedItem("   ");
    EXPECT_EQ(editor.EditedItem, -1);
    editor.NewFormat();
    editor.NameEditedItem("");
    editor.NewFormat();
    // The name trims to "weekly". That clashes with "Weekly" even though the case differs, so it
    // gets the suffix " 1"; the second blank name likewise became "Report 1".
    editor.NameEditedItem(" weekly ");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Weekly", "Daily", "Report", "Report 1", "weekly 1"}));
    EXPECT_EQ(Selected(), "weekly 1") << "the format just named is shown";
    EXPECT_EQ(editor.CurrentName, "weekly 1");
}

TEST_F(ReportFormats, NamesThatWouldBreakTheFileAreMended) {
    Load(kProfileHead);
    editor.NewFormat();
    // The '=' is dropped, giving "Weekly1". In the next name '[', ';' and ']' are dropped, giving
    // "Monthly".
    editor.NameEditedItem("Weekly=1");
    editor.NewFormat();
    editor.NameEditedItem("[;Monthly]");
    const std::string longName(300, 'x');
    editor.NewFormat();
    editor.NameEditedItem(longName);
    editor.NewFormat();
    // The second 300-character name clashes with the first. It is cut to 253 characters so that,
    // with " 1" added, it still fits in 255.
    editor.NameEditedItem(longName);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Weekly1", "Monthly", std::string(255, 'x'),
                                                 std::string(253, 'x') + " 1"}));
    editor.SaveToConfig();
    EXPECT_EQ(StoredNames(), Names());
    for (const std::string& name : Names()) {
        EXPECT_TRUE(IsValidReportFormatName(name)) << name;
        TReportFormat read;
        EXPECT_TRUE(config.ReadReportFormat(name, read)) << name;
    }
    // Every key line holds one "=", and no line was broken into two.
    const std::string bytes = Bytes();
    std::size_t start = 0;
    int lines = 0;
    // The loop counts CRLF-ended lines and checks only key lines; section lines, which start with
    // '[', are skipped.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
        const std::string line = bytes.substr(start, end - start);
        if (line.front() != '[') {
            EXPECT_EQ(std::count(line.begin(), line.end(), '='), 1) << line;
        }
    }
    EXPECT_EQ(lines, 5 + 4 * 10);  // with "Report Format" and "Sight Line Count"
}

TEST_F(ReportFormats, TheCompleteFormatStaysAndDeletingTheLastSelectsTheNewLast) {
    Load(kProfileHead + FormatLines("complete report", "1111111111", "", 0, 0, 0) +
         FormatLines("Weekly", "1000000000", "", 0, 0, 0) + FormatLines("Daily", "1000000000", "", 0, 0, 0));
    editor.SelectItem(0);
    // The stored name "complete report" is in lower case, yet deleting it through
    // DeleteSelectedFormat is still refused.
    EXPECT_FALSE(editor.DeleteSelectedFormat()) << "text 191, whatever its case";
    EXPECT_EQ(Names().size(), 3u);
    editor.SelectItem(2);
    // Item 2 was the last item, so the new last item, Weekly, is selected and becomes current.
    EXPECT_TRUE(editor.DeleteSelectedFormat());
    EXPECT_EQ(Selected(), "Weekly");
    EXPECT_EQ(editor.CurrentName, "Weekly");
    editor.SelectItem(0);
    // With "complete report" selected at position 0, DeleteFormat removes it anyway. The selection
    // stays at position 0, which now holds Weekly.
    editor.DeleteFormat(0);  // the rule of text 191 lives in DeleteSelectedFormat alone
    EXPECT_EQ(Selected(), "Weekly") << "the item now at the same position";
    editor.DeleteFormat(0);
    // Deleting the only remaining item leaves nothing selected, so DeleteSelectedFormat has
    // nothing to delete.
    EXPECT_EQ(editor.SelectedItem(), -1);
    EXPECT_FALSE(editor.DeleteSelectedFormat());
    EXPECT_EQ(editor.FindFormat("Weekly"), -1) << "deleted entries are not found";
}

TEST_F(ReportFormats, DeletedAndSavedIsGoneNewAndDeletedIsNeverWritten) {
    Load(kTwoFormats);
    editor.NewFormat();
    editor.NameEditedItem("Scratch");
    ASSERT_EQ(Selected(), "Scratch");
    // Scratch was never stored, so deleting it leaves nothing to remove from the file.
    editor.DeleteSelectedFormat();
    editor.SelectItem(0);
    editor.DeleteSelectedFormat();  // Weekly, stored
    editor.SaveToConfig();
    // Only Daily's name is listed. Weekly's name key is removed, and Scratch's name appears
    // nowhere in the file.
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Daily"});
    EXPECT_EQ(Bytes().find("Scratch"), std::string::npos);
    EXPECT_EQ(Bytes().find("RptFmt Name Weekly"), std::string::npos);

    // A later save does not bring either back.
    editor.SaveToConfig();
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Daily"});
}

TEST_F(ReportFormats, CheckListItemsSetThePagesOfTheReportOrder) {
    Load(kProfileHead + FormatLines("Weekly", "0000000000", "", 0, 0, 0));
    // Check-list item 3 is page 10, which is flag index 9.
    editor.SetPageItem(3, true);
    EXPECT_EQ(Entry("Weekly").PageFlags, Flags("0000000001")) << "item 3 is page 10";
    editor.SetPageItem(4, true);
    EXPECT_EQ(Entry("Weekly").PageFlags, Flags("0001000001")) << "item 4 is page 4";
    editor.SetPageItem(3, false);
    // The check list has items 0 to 9 only, so item 10 is ignored and the flags stay unchanged.
    editor.SetPageItem(10, true);  // no such item
    EXPECT_EQ(Entry("Weekly").PageFlags, Flags("0001000000"));
    editor.SetTitle(4, std::string(300, 't'));
    EXPECT_EQ(Entry("Weekly").Titles[4], std::string(255, 't'));
    // Titles use rows 0 to 4, so row 5 is ignored.
    editor.SetTitle(5, "no such row");
    editor.SetTitle(0, "Clinic\r\nMain St.\tEast");  // pasted: the file cannot hold a line break
    // Each of '\r', '\n' and '\t' becomes one space, so "\r\n" leaves two spaces and the tab
    // leaves one.
    EXPECT_EQ(Entry("Weekly").Titles[0], "Clinic  Main St. East");
    editor.SaveToConfig();
    EXPECT_NE(Bytes().find("RptFmt Pages Weekly=0001000000\r\n"), std::string::npos);
    EXPECT_NE(Bytes().find("RptFmt Title1 Weekly=Clinic  Main St. East\r\n"), std::string::npos);
}

TEST_F(ReportFormats, SightLines) {
    const struct {
        const char* stored;
        bool checked;
        int shown;
        const char* saved;
    } cases[] = {
        {"0", false, 5, "0"},   {"-4", false, 5, "0"},  {"2", true, 3, "3"},
        {"12", true, 12, "12"}, {"80", true, 50, "50"},
    };
    for (const auto& c : cases) {
        Load(kProfileHead + "Sight Line Count=" + c.stored + "\r\n", std::string(c.stored) + ".ini");
        EXPECT_EQ(editor.SightLines(), c.checked) << c.stored;
        EXPECT_EQ(editor.SightLineCount(), c.shown) << c.stored;
        editor.SaveFormats();
        EXPECT_EQ(config.get_str("Sight Line Count", ""), c.saved) << c.stored;
    }
    Load(kProfileHead + "Sight Line Count=12\r\n", "unchecked.ini");
    editor.SetSightLines(false);
    editor.SaveFormats();
    EXPECT_EQ(config.GetSightLineCount(), 0) << "unchecked saves 0";
    editor.SetSightLineCount(1);
    // A count set by hand is held to the same lower limit of 3.
    EXPECT_EQ(editor.SightLineCount(), 3);
}

TEST_F(ReportFormats, FactoryFormatsReplaceInsteadOfAddingCopies) {
    Load(kProfileHead + FormatLines("complete report", "1000000000", "Old title", 2, 2, 2) +
         FormatLines("Weekly", "1000000000", "", 0, 0, 0));
    const uint64_t before = Commits();
    editor.AddDefaultFormats();
    // The second call must add no copies, so each factory name is present once.
    EXPECT_EQ(Commits(), before + 1) << "written at once, in one commit";
    editor.AddDefaultFormats();
    // The stored "complete report" is shown under the factory spelling, while its stored key keeps
    // the old spelling.
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Complete Report", "Weekly", "Summary Report", "Standard Report"}));
    EXPECT_EQ(StoredNames(),
              (std::vector<std::string>{"complete report", "Weekly", "Summary Report", "Standard Report"}))
        << "the keys of the stored format are reused";
    EXPECT_EQ(Entry("Summary Report").PageFlags, Flags("1000000000"));
    EXPECT_EQ(Entry("Standard Report").PageFlags, Flags("1111100010"));
    // Replacing the complete format sets every page and clears the titles and the three integers.
    EXPECT_EQ(Entry("Complete Report").PageFlags, Flags("1111111111"));
    EXPECT_TRUE(Entry("Complete Report").Stored);
    EXPECT_FALSE(Entry("Summary Report").Stored);
    const TReportFormatEntry& complete = Entry("Complete Report");
    EXPECT_EQ(complete.Titles, (std::array<std::string, 5>{}));
    EXPECT_EQ(std::tuple(complete.GraphType, complete.GraphScale, complete.SummaryType), std::tuple(0, 0, 0));

    TReportFormat read;
    // The lookup uses the factory spelling but finds the format stored as "complete report".
    config.ReadReportFormat("Complete Report", read);
    EXPECT_EQ(read.Titles[0], "");
    EXPECT_EQ(read.PageFlags, Flags("1111111111"));
    config.ReadReportFormat("Standard Report", read);
    EXPECT_EQ(read.PageFlags, Flags("1111100010"));

    // The factory formats need no loaded editor: the first start runs them on an empty profile.
    TConfigFile fresh;
    fresh.Open(dir.file("fresh.ini"));
    ASSERT_TRUE(fresh.SelectConfig("P"));
    ReportFormatEditor first(fresh);
    first.AddDefaultFormats();
    std::vector<std::string> names;
    fresh.GetReportFormatNames(names);
    // On an empty profile the three factory formats are stored in this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Summary Report", "Standard Report", "Complete Report"}));
}

TEST_F(ReportFormats, AFailedWriteLeavesFileAndFormatsAsTheyWere) {
    // A name a hand-edited file may hold, which WriteReportFormat refuses.
    const std::string file = kTwoFormats + "RptFmt Name a]b=a]b\r\n";
    // A hand-edited file can hold the name "a]b", and loading it lists it like any other format.
    Load(file);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Weekly", "Daily", "a]b"}));
    editor.SelectItem(0);
    editor.DeleteSelectedFormat();
    editor.SetSightLines(false);
    const uint64_t before = Commits();
    // The save is refused as a whole, so neither the deletion nor the sight-line change is
    // written.
    EXPECT_THROW(editor.SaveToConfig(), Exception);
    EXPECT_EQ(Bytes(), file) << "the deletion before the refused name is discarded too";
    EXPECT_EQ(Commits(), before);
    EXPECT_TRUE(Entry("Daily").Stored);
    EXPECT_EQ(editor.Formats().size(), 3u);
    // Weekly keeps both flags, so a later save still removes its keys.
    EXPECT_TRUE(editor.Formats()[0].Deleted && editor.Formats()[0].Stored) << "still to be deleted";

    // Without the language texts the factory names are empty, which the file refuses: nothing is written.
    SetResourceTextSource({});
    const auto formats = editor.Formats();
    EXPECT_THROW(editor.AddDefaultFormats(), Exception);
    EXPECT_EQ(Bytes(), file);
    // The refused factory write adds no entries to the editor either.
    EXPECT_EQ(editor.Formats().size(), formats.size());
}

TEST_F(ReportFormats, ANewFormatLeftUnnamedIsNamedBeforeItIsSaved) {
    Load(kProfileHead);
    editor.NewFormat();
    editor.SaveToConfig();
    // The unnamed format takes the default name at save time and becomes the profile's current
    // format.
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Report"});
    EXPECT_EQ(config.GetReportFormat(), "Report");
}

TEST_F(ReportFormats, ANamedProfileIsSelectedForLoadingAndSaving) {
    Load(kTwoFormats + "[Config Q]\r\n" + FormatLines("Quarterly", "1000000000", "", 0, 0, 0));
    // Loading from Q switches the file's current profile to Q, so the list holds only Q's format.
    editor.LoadFormats("Q");
    editor.FillNameList();
    EXPECT_EQ(Names(), std::vector<std::string>{"Quarterly"});
    EXPECT_EQ(config.CurrentConfig(), "Q");
    editor.SelectItem(0);
    // Check-list item 1 is page 2, which is why the stored pages read "1100000000".
    editor.SetPageItem(1, true);
    editor.SaveFormats("Q");
    TReportFormat read;
    ASSERT_TRUE(config.ReadReportFormat("Quarterly", read));
    EXPECT_EQ(read.PageFlags, Flags("1100000000"));
    EXPECT_THROW(editor.SaveFormats("a]b"), Exception);
    // The refused profile name does not change which profile is current.
    EXPECT_EQ(config.CurrentConfig(), "Q");
}
