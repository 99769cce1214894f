#pragma once
// `TPatientFileList`: the index of the study files of one folder with their patient name, patient ID and
// number of tests, in the order Windows lists such a folder. The main window uses it to find the files of a
// patient whose readings were just downloaded; the patient-file browser shows the same data.

#include "core/studyfile/QuelvinProFile.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quelvin {

// The order in which Windows lists a folder, and so the index and the patient-file browser: ASCII letters
// folded to upper case, then bytes. Names that fold to the same text keep a fixed order by their bytes.
bool ListedBefore(const std::string& a, const std::string& b);

// What one look at a study file found, as the index takes it: whether it opened (its CRC checked), its
// signature, and whether its patient data read, with the values. A caller that has just read the folder's
// files (the browser's scan) hands these in so that the index reads no file a second time.
struct PatientFileFacts {
    bool Opened = false;
    std::string Signature;
    bool DataRead = false;
    std::string Name;
    std::string ID;
    int32_t Tests = 0;
};
// By file name (without folder).
using KnownPatientFiles = std::unordered_map<std::string, PatientFileFacts>;

class TPatientFileList {
public:
    TPatientFileList();
    TPatientFileList(const TPatientFileList&) = delete;
    TPatientFileList& operator=(const TPatientFileList&) = delete;

    std::string Folder;             // with a trailing "/" ("" is the current folder)
    std::string Extension = "qvp";  // with or without its leading "."

    // Entry i of the first four lists describes the same file.
    std::vector<std::string> FileNames;   // names without folder
    std::vector<std::string> Names;       // patient names
    std::vector<std::string> IDs;         // patient IDs
    std::vector<std::string> TestCounts;  // numbers of tests as decimal text
    std::vector<std::string> BadFiles;    // files that could not be read as study files
    std::vector<std::string> Matches;     // positions found by the last FindPatient, as decimal text

    // Stores the folder with a trailing "/", then scans it; `known` as for Refresh.
    void SetFolder(const std::string& folder, const KnownPatientFiles* known = nullptr);
    // Used by the next scan.
    void SetExtension(const std::string& extension);
    // Lists the regular files (links followed) whose name ends in "." + the extension, ASCII case ignored,
    // sorted by their names with ASCII letters folded to upper case. A file whose signature contains "Format"
    // is listed; one that cannot be read as a study file (wrong CRC, damaged values, unreadable) goes to
    // BadFiles; others are left out. Matches stays. Answers the number of listed files; a folder that cannot
    // be read lists none. A file named in `known` is taken as described there instead of being read again.
    int Refresh(const KnownPatientFiles* known = nullptr);
    // Takes the folder and the lists of `other` (filled on another thread), as a SetFolder of that folder
    // would leave them; Matches and the extension stay.
    void TakeListsFrom(TPatientFileList& other);
    int GetCount() const;
    // The positions whose listed name and ID equal the arguments exactly (letter case counts), after
    // trimming NUL, TAB and blanks off both arguments; 0 when both are empty.
    int FindPatient(const std::string& name, const std::string& id);

private:
    void ProbeFile(const std::string& fileName, const KnownPatientFiles* known);
    void Take(const std::string& fileName, const PatientFileFacts& facts);

    TQuelvinProFile probe_;
};

// The program-wide index, made on first use.
TPatientFileList& PatientFileList();

}  // namespace quelvin
