/*
 * Holds the list's names next to the settings file and makes each accepted choice current through
 * UseProfile, which also records it in lastUsed_. editIndex_ marks the appended item whose name is
 * not settled yet and is kept on that same item across deletions.
 */
#include "ui/profiles/ProfileChooserModel.h"

#include "core/settings/ConfigFile.h"
#include "core/text/EntryName.h"
#include "core/text/SameText.h"

namespace quelvin {

namespace {

bool InRange(int index, const std::vector<std::string>& names) {
    return index >= 0 && static_cast<std::size_t>(index) < names.size();
}

}  // namespace

int ProfileChooserModel::LoadNames() {
    names_ = config_.GetConfigNames();
    editIndex_ = -1;
    // The current profile is made current again even when no listed name matches it; the result is
    // then -1.
    return SelectName(config_.CurrentConfig());
}

void ProfileChooserModel::UseProfile(const std::string& name) {
    lastUsed_ = name;
    config_.SelectConfig(name);
}

int ProfileChooserModel::SelectName(const std::string& name) {
    UseProfile(name);
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (SameTextNoCase(names_[i], name)) return static_cast<int>(i);
    return -1;
}

void ProfileChooserModel::ItemSelected(int index) {
    // The new item has no name until its edit ends; choosing it must not make the nameless profile current.
    if (!InRange(index, names_) || index == editIndex_) return;
    UseProfile(names_[static_cast<std::size_t>(index)]);
}

int ProfileChooserModel::NewItem() {
    names_.emplace_back();
    editIndex_ = static_cast<int>(names_.size()) - 1;
    return editIndex_;
}

std::string ProfileChooserModel::EditDone(int index, const std::string& text) {
    if (!InRange(index, names_)) return text;
    std::vector<std::string> others;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (static_cast<int>(i) != index) others.push_back(names_[i]);
    const std::string name = UniqueEntryName(text, blankName_, others);
    names_[static_cast<std::size_t>(index)] = name;
    if (index == editIndex_) editIndex_ = -1;
    UseProfile(name);
    if (firstRunSetup_) firstRunSetup_();
    return name;
}

int ProfileChooserModel::Delete(int index) {
    if (!InRange(index, names_)) return -1;
    config_.DeleteConfig(names_[static_cast<std::size_t>(index)]);
    names_.erase(names_.begin() + index);
    if (editIndex_ == index) editIndex_ = -1;
    // Items after the deleted one move up: edit index 3 with item 1 deleted becomes 2.
    if (editIndex_ > index) --editIndex_;
    if (names_.empty()) return -1;
    // Deleting item 0 selects the new first item; deleting item 2 selects item 1.
    const std::size_t before = index > 0 ? static_cast<std::size_t>(index - 1) : 0;
    return SelectName(names_[before]);
}

}  // namespace quelvin
