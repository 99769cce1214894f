#pragma once
// `TCalipersList`: the named time windows (calipers) of a test, in insertion order with a current item, and
// the study's begin and end within which the caliper editor keeps them.

#include "core/text/DateTime.h"

#include <string>
#include <vector>

namespace quelvin {

struct TCalipersRec {
    TDateTime StartTime = 0;
    TDateTime StopTime = 0;
    bool Enabled = false;
    std::string Name;

    bool operator==(const TCalipersRec&) const = default;
};

// A negative index in Delete, GetItem and SetItem means the current item (ItemIndex).
class TCalipersList {
public:
    // The first item whose name equals `name` (trimmed of blanks and control characters), ignoring case; it
    // becomes the current item. False, with ItemIndex unchanged, when none matches.
    bool Find(const std::string& name, TCalipersRec& rec, int& index);
    // Appends the record and makes it current. Always true.
    bool Add(const TCalipersRec& rec);
    // False for an index outside the list; otherwise later items move down and ItemIndex stays below Count.
    bool Delete(int index);
    // Copy nothing (false) for an index outside the list.
    bool GetItem(int index, TCalipersRec& rec) const;
    bool SetItem(int index, const TCalipersRec& rec);
    // prefix + separator + n for the first n from 1 that Find does not find; each name found on the way
    // becomes the current item.
    void MakeUniqueName(const std::string& prefix, const std::string& separator, std::string& name);
    // No items, ItemIndex -1, study begin and end 0.
    void Clear();
    // One diagnostic line per item, then the count and ItemIndex.
    void Dump(std::vector<std::string>& lines) const;

    int Count() const { return static_cast<int>(items_.size()); }

    int ItemIndex = -1;
    TDateTime StudyBegin = 0;
    TDateTime StudyEnd = 0;

private:
    int Resolve(int index) const;
    std::vector<TCalipersRec> items_;
};

}  // namespace quelvin
