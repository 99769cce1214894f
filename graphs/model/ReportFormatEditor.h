#pragma once
// The report-format editor without widgets: the formats of one profile held in memory while the settings
// dialog is open, the list of their names with its selection, what the controls show for the selected
// format, the editing operations, and loading and saving through the settings object. The frame
// (graphs/FrameReportFormat.h) only mirrors this state into its controls.

#include "core/settings/ConfigFile.h"
#include "core/settings/ConfigRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

// One element of the editor's array: the core's record already carries the flags Stored and Deleted.
using TReportFormatEntry = TReportFormat;

// The page (1 to 10) of each item of the page check list: the report's section order.
inline constexpr std::array<int, 10> ReportPageOfItem = {1, 2, 3, 10, 4, 5, 6, 7, 8, 9};

// The page sets of the factory formats: bit k for page k.
inline constexpr uint32_t SummaryReportPages = 2;      // page 1
inline constexpr uint32_t StandardReportPages = 574;   // pages 1, 2, 3, 4, 5, 9
inline constexpr uint32_t CompleteReportPages = 2046;  // pages 1 to 10

// The language texts naming the factory formats.
inline constexpr int CompleteReportText = 191;
inline constexpr int StandardReportText = 408;
inline constexpr int SummaryReportText = 469;

inline constexpr int MinSightLineCount = 3;
inline constexpr int MaxSightLineCount = 50;

class ReportFormatEditor {
public:
    // An item of the name list: the entry's name and its array index.
    struct NameItem {
        std::string Text;
        int Index = -1;
    };
    // What the controls show for one format.
    struct FormatView {
        std::array<bool, 10> PageItems{};  // check-list order (ReportPageOfItem)
        std::array<std::string, 5> Titles;
        int32_t GraphType = 0;
        int32_t GraphScale = 0;
        int32_t SummaryType = 0;
    };

    explicit ReportFormatEditor(TConfigFile& config);
    ReportFormatEditor(const ReportFormatEditor&) = default;
    // Takes everything the copy holds (on the same settings object): a host whose own batch around
    // SaveToConfig failed puts back the state from before the save, which already counted the write as done.
    void RestoreFrom(const ReportFormatEditor& copy);

    // The entry array, deleted entries included until a save.
    const std::vector<TReportFormatEntry>& Formats() const { return formats_; }
    const std::vector<NameItem>& NameList() const { return items_; }

    // The current report format (the setting "Report Format").
    std::string CurrentName;
    // List position of the new item being named; -1 when none waits for its name.
    int EditedItem = -1;
    // The name of a new format whose name is left blank.
    std::string DefaultName = "Report";

    // The sight-line controls: the check box and the spin edit's value (always 3 to 50).
    bool SightLines() const { return sightLines_; }
    int SightLineCount() const { return sightLineCount_; }
    void SetSightLines(bool checked) { sightLines_ = checked; }  // cbSightLinesClick
    void SetSightLineCount(int count);

    // "Report Format", the formats and the name list.
    void LoadFromConfig();
    // "Report Format", the formats and the sight lines in one commit. Raises what the save raises.
    void SaveToConfig();
    // The formats of the profile named by `profile` (selected first), or of the current one; any failure is
    // swallowed and the array keeps what was read. Then the sight lines.
    void LoadFormats(const std::string& profile = {});
    // Deletes and writes the entries, then "Sight Line Count", in one commit. A new format still waiting for
    // its name is named first. A refused name or a failed write raises and leaves file and array as they
    // were.
    void SaveFormats(const std::string& profile = {});

    // Rebuilds the name list and selects the item named CurrentName (ASCII case ignored), else the first.
    void FillNameList();
    // lbReportNamesSelChange: selects list position p; CurrentName becomes its text. Outside the list
    // nothing is selected and CurrentName stays.
    void SelectItem(int p);
    int SelectedItem() const { return selected_; }
    int SelectedFormatIndex() const { return FormatIndexOfItem(selected_); }
    // The array index of list position p; -1 outside the list.
    int FormatIndexOfItem(int p) const;
    // The first entry not deleted with that name (ASCII case ignored, as the keys are); -1 for none.
    int FindFormat(std::string_view name) const;
    // What the controls show for list position p; nothing outside the list.
    std::optional<FormatView> ShowFormat(int p) const;

    // Editing the selected entry; nothing happens without one.
    void SetPageItem(int item, bool checked);  // cbReportPagesChange
    // gridReportTitleCellsChanged, one row (0 to 4): at most 255 characters, control characters (a pasted
    // line break) as blanks.
    void SetTitle(int row, std::string_view text);
    void SetGraphType(int32_t value);    // rgReportGraphTypeChange
    void SetGraphScale(int32_t value);   // rgReportGraphScaleChange
    void SetSummaryType(int32_t value);  // rgReportSummaryFieldsChange

    // btNewReportClick: a blank entry and its empty list item, selected and waiting for its name
    // (EditedItem). Returns the item's position.
    int NewFormat();
    // An entry with every page on and nothing else; returns its array index.
    int AppendBlankFormat();
    // lbReportNamesEditDone: names the entry of EditedItem by the name rule (core/text/EntryName.h) against
    // the other items, rebuilds the list and selects it.
    void NameEditedItem(std::string_view text);

    // btDeleteReportClick: the selected format, unless it is the complete factory format (text 191).
    // Returns whether one was deleted.
    bool DeleteSelectedFormat();
    // Marks the entry of list position p deleted and selects the item now at p, or the last.
    void DeleteFormat(int p);

    // The three factory formats, written in one commit; a failure raises and leaves file and array as
    // they were. Needs no frame: the first start runs it.
    void AddDefaultFormats();
    // One factory format: replaces the entry of that name in place (keeping its Stored flag) or appends
    // one, and writes it at once.
    void AddDefaultFormat(const std::string& name, uint32_t pageSet);

private:
    static int FindIn(const std::vector<TReportFormatEntry>& formats, std::string_view name);
    static void PutDefaultFormat(TConfigFile& config, std::vector<TReportFormatEntry>& formats,
                                 const std::string& name, uint32_t pageSet);
    TReportFormatEntry* SelectedEntry();

    TConfigFile& config_;
    std::vector<TReportFormatEntry> formats_;
    std::vector<NameItem> items_;
    int selected_ = -1;
    bool sightLines_ = true;
    int sightLineCount_ = 5;
};

}  // namespace quelvin
