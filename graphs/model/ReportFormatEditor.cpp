/*
 * Keeps the report formats of a TConfigFile in memory, together with a list of the names not
 * deleted (each holding its index into the formats), the selected name and one new entry waiting
 * for its name. Edits change only memory; SaveFormats and SaveToConfig write everything in one
 * batch. Deleting only marks an entry, so the save can remove stored ones from the file; the save
 * then drops them from the array. CurrentName ties the selection together: FillNameList selects
 * the item that matches it, ignoring case, and SelectItem copies the selected text back into it.
 * Saving, adding a new format and adding the factory formats all name a waiting entry first.
 */
#include "graphs/model/ReportFormatEditor.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/EntryName.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"
#include "core/text/SameText.h"

#include <algorithm>
#include <utility>

namespace quelvin {

namespace {

// Text longer than MaxReportFormatText is cut to it; shorter text is unchanged.
std::string Cut(std::string_view text) {
    return std::string(text.substr(0, MaxReportFormatText));
}

// Runs `write` so that its writes reach the file in one commit, or not at all when it raises.
template <typename Write>
void InOneCommit(TConfigFile& config, Write&& write) {
    if (!config.IsOpen()) {
        write();  // nothing reaches a file that is not open
        return;
    }
    // The batch is held for the whole of write, so every write made inside joins it.
    IniBatch batch(config.the_file());
    write();
}

void Write(TConfigFile& config, const TReportFormatEntry& entry) {
    // Raising discards the whole batch: a format the file cannot hold stops the save.
    if (!config.WriteReportFormat(entry.Name, entry))
        throw Exception(Format("Invalid report format name: %s", {entry.Name}));
}

}  // namespace

ReportFormatEditor::ReportFormatEditor(TConfigFile& config) : config_(config) {}

void ReportFormatEditor::RestoreFrom(const ReportFormatEditor& copy) {
    // config_ is a reference and stays; every other field is taken, so a copy made before editing
    // can undo the edits.
    CurrentName = copy.CurrentName;
    EditedItem = copy.EditedItem;
    DefaultName = copy.DefaultName;
    formats_ = copy.formats_;
    items_ = copy.items_;
    selected_ = copy.selected_;
    sightLines_ = copy.sightLines_;
    sightLineCount_ = copy.sightLineCount_;
}

void ReportFormatEditor::SetSightLineCount(int count) {
    // A count above MaxSightLineCount becomes MaxSightLineCount; one below MinSightLineCount
    // becomes the minimum.
    sightLineCount_ = std::clamp(count, MinSightLineCount, MaxSightLineCount);
}

// --- loading and saving ----------------------------------------------------------------------------------

void ReportFormatEditor::LoadFromConfig() {
    // CurrentName is read before the list is filled, so FillNameList can select it.
    CurrentName = config_.GetReportFormat();
    if (DefaultName.empty()) DefaultName = "Report";
    LoadFormats();
    FillNameList();
}

void ReportFormatEditor::SaveToConfig() {
    if (EditedItem >= 0) NameEditedItem("");  // its name becomes the current one
    InOneCommit(config_, [&] {
        config_.SetReportFormat(CurrentName);
        SaveFormats();
    });
}

void ReportFormatEditor::LoadFormats(const std::string& profile) {
    formats_.clear();
    // An item index left from the old list would point at the wrong entry.
    EditedItem = -1;
    try {
        if (!profile.empty()) config_.SelectConfig(profile);
        std::vector<std::string> names;
        config_.GetReportFormatNames(names);
        for (const std::string& name : names) {
            TReportFormatEntry entry;
            config_.ReadReportFormat(name, entry);
            // Entries read from the file are Stored, so deleting one later also removes it from
            // the file.
            entry.Stored = true;
            entry.Deleted = false;
            formats_.push_back(std::move(entry));
        }
    } catch (const std::exception&) {
        // The formats read so far stay; an unreadable file shows what could be read.
    }
    int count = 5;
    try {
        count = config_.GetSightLineCount();
    } catch (const std::exception&) {
    }
    // A count of 0 or less switches the sight lines off and keeps the count at 5 for when they are
    // switched on again. A file value of 12 switches them on and is clamped.
    sightLines_ = count > 0;
    SetSightLineCount(count > 0 ? count : 5);
}

void ReportFormatEditor::SaveFormats(const std::string& profile) {
    // Naming first keeps a nameless entry out of the file.
    if (EditedItem >= 0) NameEditedItem("");
    InOneCommit(config_, [&] {
        // An unknown profile raises inside the batch, so nothing of this save is written.
        if (!profile.empty() && !config_.SelectConfig(profile))
            throw Exception(Format("Invalid profile name: %s", {profile}));
        for (const TReportFormatEntry& entry : formats_) {
            if (entry.Deleted) {
                // An entry that never reached the file has nothing to remove there.
                if (entry.Stored) config_.DeleteReportFormat(entry.Name);
            } else {
                Write(config_, entry);
            }
        }
        // Off is written as 0, which LoadFormats reads back as off.
        config_.SetSightLineCount(sightLines_ ? sightLineCount_ : 0);
    });
    // Saved: deleted entries leave the array (kept, a later save would write them back), the rest are
    // stored. The indexes change, so the list is rebuilt around the same selection.
    std::erase_if(formats_, [](const TReportFormatEntry& entry) { return entry.Deleted; });
    for (TReportFormatEntry& entry : formats_) entry.Stored = true;
    FillNameList();
}

// --- the name list ---------------------------------------------------------------------------------------

void ReportFormatEditor::FillNameList() {
    items_.clear();
    selected_ = -1;
    // Deleted formats get no item, so an item's position and its format index can differ.
    for (std::size_t i = 0; i < formats_.size(); ++i)
        if (!formats_[i].Deleted) items_.push_back({formats_[i].Name, static_cast<int>(i)});
    // When CurrentName matches no item, the first item is selected and its name becomes
    // CurrentName.
    int p = 0;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (SameTextNoCase(items_[i].Text, CurrentName)) {
            p = static_cast<int>(i);
            break;
        }
    SelectItem(items_.empty() ? -1 : p);
}

void ReportFormatEditor::SelectItem(int p) {
    // Out of range clears the selection but leaves CurrentName as it is.
    if (p < 0 || p >= static_cast<int>(items_.size())) {
        selected_ = -1;
        return;
    }
    selected_ = p;
    CurrentName = items_[static_cast<std::size_t>(p)].Text;
}

int ReportFormatEditor::FormatIndexOfItem(int p) const {
    if (p < 0 || p >= static_cast<int>(items_.size())) return -1;
    return items_[static_cast<std::size_t>(p)].Index;
}

int ReportFormatEditor::FindFormat(std::string_view name) const {
    return FindIn(formats_, name);
}

// Deleted entries are skipped, so a deleted name can be used again. Being static, it can search
// the copy that PutDefaultFormat fills.
int ReportFormatEditor::FindIn(const std::vector<TReportFormatEntry>& formats, std::string_view name) {
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (!formats[i].Deleted && SameTextNoCase(formats[i].Name, name)) return static_cast<int>(i);
    return -1;
}

std::optional<ReportFormatEditor::FormatView> ReportFormatEditor::ShowFormat(int p) const {
    const int index = FormatIndexOfItem(p);
    if (index < 0) return std::nullopt;
    const TReportFormatEntry& entry = formats_[static_cast<std::size_t>(index)];
    FormatView view;
    for (std::size_t i = 0; i < ReportPageOfItem.size(); ++i)
        view.PageItems[i] = entry.PageFlags[static_cast<std::size_t>(ReportPageOfItem[i] - 1)];
    view.Titles = entry.Titles;
    view.GraphType = entry.GraphType;
    view.GraphScale = entry.GraphScale;
    view.SummaryType = entry.SummaryType;
    return view;
}

// --- editing ---------------------------------------------------------------------------------------------

TReportFormatEntry* ReportFormatEditor::SelectedEntry() {
    // Null when nothing is selected; every setter below then does nothing.
    const int index = SelectedFormatIndex();
    return index < 0 ? nullptr : &formats_[static_cast<std::size_t>(index)];
}

void ReportFormatEditor::SetPageItem(int item, bool checked) {
    TReportFormatEntry* entry = SelectedEntry();
    if (entry == nullptr || item < 0 || item >= static_cast<int>(ReportPageOfItem.size())) return;
    entry->PageFlags[static_cast<std::size_t>(ReportPageOfItem[static_cast<std::size_t>(item)] - 1)] =
        checked;
}

void ReportFormatEditor::SetTitle(int row, std::string_view text) {
    TReportFormatEntry* entry = SelectedEntry();
    if (entry == nullptr || row < 0 || row >= static_cast<int>(entry->Titles.size())) return;
    // A pasted line break would make the settings file refuse the whole save; a title is one line.
    std::string line = Cut(text);
    // Cut first, so the result fits; control bytes and DEL become spaces, so "A<tab>B" becomes "A
    // B".
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    entry->Titles[static_cast<std::size_t>(row)] = std::move(line);
}

void ReportFormatEditor::SetGraphType(int32_t value) {
    if (TReportFormatEntry* entry = SelectedEntry()) entry->GraphType = value;
}

void ReportFormatEditor::SetGraphScale(int32_t value) {
    if (TReportFormatEntry* entry = SelectedEntry()) entry->GraphScale = value;
}

void ReportFormatEditor::SetSummaryType(int32_t value) {
    if (TReportFormatEntry* entry = SelectedEntry()) entry->SummaryType = value;
}

// --- new formats and their names -------------------------------------------------------------------------

int ReportFormatEditor::AppendBlankFormat() {
    TReportFormatEntry entry;
    // A new format starts with every page on and an empty name.
    entry.PageFlags.fill(true);
    formats_.push_back(std::move(entry));
    return static_cast<int>(formats_.size()) - 1;
}

int ReportFormatEditor::NewFormat() {
    // A format still waiting for its name gets it first, so that no entry is left without one.
    if (EditedItem >= 0) NameEditedItem("");
    const int index = AppendBlankFormat();
    // The nameless item goes to the end of the list. Selecting it makes CurrentName empty until
    // NameEditedItem runs.
    items_.push_back({"", index});
    const int p = static_cast<int>(items_.size()) - 1;
    SelectItem(p);
    EditedItem = p;
    return p;
}

void ReportFormatEditor::NameEditedItem(std::string_view text) {
    const int index = FormatIndexOfItem(EditedItem);
    if (index < 0) {
        EditedItem = -1;
        return;
    }
    std::vector<std::string> others;
    // The edited item is left out, so its own blank text does not count against the new name;
    // deleted formats have no items and do not count either.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (static_cast<int>(i) != EditedItem) others.push_back(items_[i].Text);
    const std::string name = UniqueEntryName(text, DefaultName, others);
    formats_[static_cast<std::size_t>(index)].Name = name;
    EditedItem = -1;
    // The list is rebuilt, and CurrentName makes it select the renamed entry again.
    CurrentName = name;
    FillNameList();
}

// --- deleting --------------------------------------------------------------------------------------------

bool ReportFormatEditor::DeleteSelectedFormat() {
    if (selected_ < 0) return false;
    const std::string complete = GetResourceString(CompleteReportText);
    // The complete report, found by its name from the resources, cannot be deleted.
    if (SameTextNoCase(items_[static_cast<std::size_t>(selected_)].Text, complete)) return false;
    DeleteFormat(selected_);
    return true;
}

void ReportFormatEditor::DeleteFormat(int p) {
    const int index = FormatIndexOfItem(p);
    if (index < 0) return;
    // Only marked: the other items keep their format indexes, since formats_ does not shrink.
    formats_[static_cast<std::size_t>(index)].Deleted = true;
    items_.erase(items_.begin() + p);
    // The edited item is dropped or followed down one place, so it still points at its own entry.
    if (EditedItem == p)
        EditedItem = -1;
    else if (EditedItem > p)
        --EditedItem;
    // The selection stays at the same position, so the next item is selected, or the new last one.
    // An empty list gives min(p, -1) = -1, which clears the selection.
    SelectItem(std::min(p, static_cast<int>(items_.size()) - 1));
}

// --- factory formats -------------------------------------------------------------------------------------

void ReportFormatEditor::PutDefaultFormat(TConfigFile& config, std::vector<TReportFormatEntry>& formats,
                                          const std::string& name, uint32_t pageSet) {
    TReportFormatEntry entry;
    entry.Name = Cut(name);
    // Bit k of pageSet (from 1) sets PageFlags[k - 1]; bit 0 is not read. With pageSet 6, the
    // flags 0 and 1 are on.
    for (std::size_t k = 1; k <= entry.PageFlags.size(); ++k)
        entry.PageFlags[k - 1] = ((pageSet >> k) & 1U) != 0;
    // The file is written first, so a refused name raises before formats changes.
    Write(config, entry);
    const int found = FindIn(formats, name);
    if (found >= 0) {
        TReportFormatEntry& old = formats[static_cast<std::size_t>(found)];
        // A replaced entry keeps its Stored mark.
        entry.Stored = old.Stored;
        old = std::move(entry);
    } else {
        formats.push_back(std::move(entry));
    }
}

void ReportFormatEditor::AddDefaultFormat(const std::string& name, uint32_t pageSet) {
    // The work is done on a copy that is taken back only after the batch returns, so a raise
    // leaves formats_ as it was.
    std::vector<TReportFormatEntry> formats = formats_;
    InOneCommit(config_, [&] { PutDefaultFormat(config_, formats, name, pageSet); });
    formats_ = std::move(formats);
}

void ReportFormatEditor::AddDefaultFormats() {
    if (EditedItem >= 0) NameEditedItem("");
    std::vector<TReportFormatEntry> formats = formats_;
    InOneCommit(config_, [&] {
        PutDefaultFormat(config_, formats, GetResourceString(SummaryReportText), SummaryReportPages);
        PutDefaultFormat(config_, formats, GetResourceString(StandardReportText), StandardReportPages);
        PutDefaultFormat(config_, formats, GetResourceString(CompleteReportText), CompleteReportPages);
    });
    formats_ = std::move(formats);
    // New entries may have been appended, so the name list is rebuilt.
    FillNameList();
}

}  // namespace quelvin
