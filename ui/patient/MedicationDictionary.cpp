/*
 * Keeps each dictionary as a vector sorted under FoldedLess: LoadFromFile sorts what it reads, Add
 * inserts by binary search into that order, and Matches walks it, so search results come out in
 * dictionary order. ComposeMedicationLine joins the three field texts into one line.
 */
#include "ui/patient/MedicationDictionary.h"

#include "core/fs/WholeFile.h"
#include "core/ini/AtomicFile.h"
#include "core/text/CharSet.h"
#include "core/text/Cp1252.h"
#include "core/text/Lines.h"
#include "core/text/MaskMatch.h"

#include <algorithm>

namespace quelvin {

namespace {

// The dictionaries' order: bytes after the Windows-1252 case fold, so "aspirin" and "Aspirin" sit together.
bool FoldedLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Cp1252Lower(static_cast<unsigned char>(x)) < Cp1252Lower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// The entries and the trimmed name are built locally and assigned only at the end, so an empty
// name or a failed read returns with the old entries and file name in place.
bool TMedicationDictionary::LoadFromFile(const std::string& fileName) {
    const std::string name = TrimBlanksAndControls(fileName);
    if (name.empty()) return false;
    std::string bytes;
    if (ReadWholeFileAt(name, bytes) != 0) return false;
    std::vector<std::string> entries;
    for (std::string_view line : Lines(bytes))
        if (!TrimBlanksAndControls(line).empty()) entries.emplace_back(line);
    // Stable, so lines equal under the case fold keep their file order.
    std::stable_sort(entries.begin(), entries.end(), FoldedLess);
    entries_ = std::move(entries);
    fileName_ = name;
    return true;
}

bool TMedicationDictionary::SaveToFile() const {
    if (fileName_.empty()) return false;
    std::string bytes;
    for (const std::string& entry : entries_) {
        bytes += entry;
        bytes += "\r\n";
    }
    WriteFileAtomically(fileName_, bytes);
    return true;
}

bool TMedicationDictionary::Add(std::string_view text) {
    const std::string entry = TrimBlanksAndControls(text);
    if (entry.empty()) return false;
    if (std::any_of(entries_.begin(), entries_.end(),
                    [&](const std::string& e) { return SameTextCp1252(e, entry); }))
        return false;
    // upper_bound needs entries_ sorted under FoldedLess, which LoadFromFile and this insert keep
    // true.
    entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry, FoldedLess), entry);
    return true;
}

bool TMedicationDictionary::Remove(std::string_view entry) {
    const auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

std::vector<std::string> TMedicationDictionary::Matches(std::string_view fieldText) const {
    std::vector<std::string> found;
    // The field text becomes a prefix pattern: "asp" gives the mask "asp*".
    const std::string mask = std::string(fieldText) + "*";
    for (const std::string& entry : entries_)
        if (MaskMatch(entry, mask)) found.push_back(entry);
    return found;
}

std::string ComposeMedicationLine(std::string_view medicine, std::string_view dosage,
                                  std::string_view frequency) {
    // Trimming first drops the separators of empty trailing fields: "Aspirin", "", "" gives
    // "Aspirin".
    const std::string joined = TrimBlanksAndControls(std::string(medicine) + "  " + std::string(dosage) +
                                                     "  " + std::string(frequency));
    // One pass from the left, each run of four blanks becoming two.
    std::string line;
    line.reserve(joined.size());
    // The output is not scanned again: six blanks become four, as the first four turn into two and
    // the last two are copied.
    for (std::size_t i = 0; i < joined.size();) {
        if (joined.compare(i, 4, "    ") == 0) {
            line += "  ";
            i += 4;
        } else {
            line += joined[i++];
        }
    }
    return line;
}

}  // namespace quelvin
