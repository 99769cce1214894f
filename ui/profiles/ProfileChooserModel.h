#pragma once
// The configuration-profile chooser without its widgets: the profile names of the settings file in list
// order, the profile made current last, the item being created, and the rules of selecting, creating,
// renaming and deleting. Every choice takes effect at once in the settings (section and "Previous Config").

#include <functional>
#include <string>
#include <vector>

namespace quelvin {

class TConfigFile;

class ProfileChooserModel {
public:
    explicit ProfileChooserModel(TConfigFile& config) : config_(config) {}

    // The name a profile left blank takes (numbered text 190 in the program).
    void SetBlankName(std::string name) { blankName_ = std::move(name); }
    const std::string& BlankName() const { return blankName_; }
    // Runs after each end of editing, for the profile then current (the main window's first-run setup).
    void SetFirstRunSetup(std::function<void()> setup) { firstRunSetup_ = std::move(setup); }

    // The names in file order; the current profile is made current again and its item selected. The index
    // selected, -1 for none.
    int LoadNames();
    const std::vector<std::string>& Names() const { return names_; }

    // Makes the profile current and remembers its name.
    void UseProfile(const std::string& name);
    const std::string& LastUsed() const { return lastUsed_; }
    // UseProfile, then the first item equal to the name without regard to case; -1 when none.
    int SelectName(const std::string& name);

    // An item was selected: its profile becomes current, except the new item while it has no name yet.
    void ItemSelected(int index);
    // Appends an empty item for a new profile and remembers it as the item being edited; its index.
    int NewItem();
    int EditIndex() const { return editIndex_; }
    // The end of an in-place edit of item `index` with the text as left (the item's own text when the edit
    // was abandoned): the name rule (blank: the blank name; taken by another item: numbered), the profile of
    // that name made current, the first-run setup. The name the item takes.
    std::string EditDone(int index, const std::string& text);
    // Deletes the profile of item `index` and its item, then selects the item before it (or the first); the
    // index selected, -1 when the list is empty (no profile is current then) or `index` names no item.
    int Delete(int index);

private:
    TConfigFile& config_;
    std::vector<std::string> names_;
    std::string lastUsed_;
    std::string blankName_;
    int editIndex_ = -1;
    std::function<void()> firstRunSetup_;
};

}  // namespace quelvin
