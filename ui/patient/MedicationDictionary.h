#pragma once
// A dictionary of the medications frame: entries in the installation's code page, kept sorted and compared
// without regard to case (the Windows-1252 fold), loaded from and written to a text file of one entry a line.
// No Qt, so the rules are tested on their own.

#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

class TMedicationDictionary {
public:
    // Reads `fileName` (LF or CR LF lines), dropping blank and all-blank lines, and remembers the name.
    // False, and the dictionary unchanged, when the trimmed name is empty or the file cannot be read.
    bool LoadFromFile(const std::string& fileName);
    // Writes the entries with CR LF to the remembered file, atomically; raises EFileWriteError on failure.
    // False (nothing written) when the dictionary was never loaded.
    bool SaveToFile() const;

    // True when the dictionary was loaded from a file (it is "connected": its field searches).
    bool Loaded() const { return !fileName_.empty(); }
    const std::string& FileName() const { return fileName_; }
    const std::vector<std::string>& Entries() const { return entries_; }

    // Adds the trimmed text in sorted position unless it is empty or present in any letter case; true when
    // added.
    bool Add(std::string_view text);
    // Removes the first entry equal to `entry` byte for byte; true when one was removed.
    bool Remove(std::string_view entry);
    // The entries that match `fieldText` + "*" as a file mask (MaskMatch), in dictionary order.
    std::vector<std::string> Matches(std::string_view fieldText) const;

private:
    std::vector<std::string> entries_;
    std::string fileName_;
};

// One medication line: medicine, two blanks, dosage, two blanks, frequency; trimmed; every run of four blanks
// then replaced by two, so an empty middle field leaves two blanks between its neighbours.
std::string ComposeMedicationLine(std::string_view medicine, std::string_view dosage,
                                  std::string_view frequency);

}  // namespace quelvin
