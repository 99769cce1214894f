/*
 * Keeps the test's calipers in a vector with ItemIndex as the current item. Find, Add and
 * MakeUniqueName move ItemIndex, and Delete clamps it. Delete, GetItem and SetItem go through
 * Resolve, so a negative index acts on the current item.
 */
#include "core/studyfile/Calipers.h"

#include "core/text/CharSet.h"
#include "core/text/SameText.h"

namespace quelvin {

// An empty list, or ItemIndex -1, resolves to -1, so callers fail instead of indexing.
int TCalipersList::Resolve(int index) const {
    if (index < 0) index = ItemIndex;
    return index >= 0 && index < Count() ? index : -1;
}

// A linear search where the first of several equal names wins.
bool TCalipersList::Find(const std::string& name, TCalipersRec& rec, int& index) {
    const std::string wanted = TrimBlanksAndControls(name);
    for (int i = 0; i < Count(); ++i) {
        if (SameTextNoCase(items_[static_cast<std::size_t>(i)].Name, wanted)) {
            rec = items_[static_cast<std::size_t>(i)];
            index = i;
            ItemIndex = i;
            return true;
        }
    }
    return false;
}

bool TCalipersList::Add(const TCalipersRec& rec) {
    items_.push_back(rec);
    ItemIndex = Count() - 1;
    return true;
}

bool TCalipersList::Delete(int index) {
    const int at = Resolve(index);
    if (at < 0) return false;
    items_.erase(items_.begin() + at);
    // Only clamped, not shifted: with ItemIndex 3, deleting item 1 leaves ItemIndex on the item
    // that was 4.
    if (ItemIndex >= Count()) ItemIndex = Count() - 1;
    return true;
}

bool TCalipersList::GetItem(int index, TCalipersRec& rec) const {
    const int at = Resolve(index);
    if (at < 0) return false;
    rec = items_[static_cast<std::size_t>(at)];
    return true;
}

bool TCalipersList::SetItem(int index, const TCalipersRec& rec) {
    const int at = Resolve(index);
    if (at < 0) return false;
    items_[static_cast<std::size_t>(at)] = rec;
    return true;
}

void TCalipersList::MakeUniqueName(const std::string& prefix, const std::string& separator,
                                   std::string& name) {
    TCalipersRec found;
    int index = 0;
    // Count items can block at most Count of the Count + 1 candidates, so a free name is always
    // returned: with "Cal 1" and "Cal 2" the result is "Cal 3".
    for (int n = 1; n <= Count() + 1; ++n) {
        name = prefix + separator + std::to_string(n);
        if (!Find(name, found, index)) return;
    }
}

void TCalipersList::Clear() {
    items_.clear();
    ItemIndex = -1;
    StudyBegin = 0;
    StudyEnd = 0;
}

void TCalipersList::Dump(std::vector<std::string>& lines) const {
    for (int i = 0; i < Count(); ++i) {
        const auto& item = items_[static_cast<std::size_t>(i)];
        // The times are written in the ini text form of DateTimeToIniText.
        lines.push_back("Index: " + std::to_string(i) + " - Name: " + item.Name +
                        " - Start time: " + DateTimeToIniText(item.StartTime) +
                        " - Stop time: " + DateTimeToIniText(item.StopTime));
    }
    lines.push_back("Count: " + std::to_string(Count()) + " - ItemIndex: " + std::to_string(ItemIndex));
}

}  // namespace quelvin
