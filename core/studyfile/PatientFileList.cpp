/*
 * Builds the folder index in three steps. The folder is scanned for matching names, which are
 * sorted in listing order. Each file is then probed through one reusable study object, or taken
 * from facts the caller already holds. Finally Take files each outcome into the parallel lists or
 * BadFiles. FindPatient then searches those lists. The probe is closed after every file, so at
 * most one parsed document is held at a time.
 */
#include "core/studyfile/PatientFileList.h"

#include "core/fs/Paths.h"
#include "core/studyfile/StudyFileErrors.h"
#include "core/text/CharSet.h"
#include "core/text/SameText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quelvin {

namespace {

// The size check comes first so that the offset below cannot wrap around. For example, "A.QVP"
// ends in ".qvp", while "qvp" is shorter than ".qvp" and fails.
bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() &&
           SameTextNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

// Closes the probe whatever happens, so that a scan never keeps one parsed document per file.
class ProbeClose {
public:
    explicit ProbeClose(TQuelvinProFile& probe) : probe_(probe) {}
    // An empty name makes the study object drop its document and return without opening anything.
    ~ProbeClose() { probe_.Open(""); }
    ProbeClose(const ProbeClose&) = delete;
    ProbeClose& operator=(const ProbeClose&) = delete;

private:
    TQuelvinProFile& probe_;
};

}  // namespace

// Only ASCII letters fold, so other bytes compare by their raw value. For example, "AB" comes
// before "a_b", because 'B' (0x42) is less than '_' (0x5F).
bool ListedBefore(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (x != y) return x < y;
    }
    // When one name is a prefix of the other, the shorter one comes first. Names that are equal
    // after folding fall back to plain byte order, so "ABC" comes before "abc".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

TPatientFileList::TPatientFileList() = default;

void TPatientFileList::SetFolder(const std::string& folder, const KnownPatientFiles* known) {
    // The trailing delimiter lets ProbeFile form a path by plain concatenation.
    Folder = IncludeTrailingPathDelimiter(folder);
    Refresh(known);
}

void TPatientFileList::TakeListsFrom(TPatientFileList& other) {
    Folder = std::move(other.Folder);
    FileNames = std::move(other.FileNames);
    Names = std::move(other.Names);
    IDs = std::move(other.IDs);
    TestCounts = std::move(other.TestCounts);
    BadFiles = std::move(other.BadFiles);
}

void TPatientFileList::SetExtension(const std::string& extension) {
    Extension = extension;
}

// Every list except Matches is emptied, so a rescan never keeps stale entries.
int TPatientFileList::Refresh(const KnownPatientFiles* known) {
    FileNames.clear();
    Names.clear();
    IDs.clear();
    TestCounts.clear();
    BadFiles.clear();

    // Both "qvp" and ".qvp" give the suffix ".qvp".
    const std::string suffix = "." + (Extension.starts_with('.') ? Extension.substr(1) : Extension);
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code overloads make a folder that cannot be opened, or an iteration error, end the
    // loop instead of throwing. An empty Folder scans the current directory.
    std::filesystem::directory_iterator it(Folder.empty() ? std::string(".") : Folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code statError;
        // An entry whose status cannot be read counts as not a regular file and is skipped.
        if (!EndsWithNoCase(name, suffix) || !it->is_regular_file(statError)) continue;
        found.push_back(std::move(name));
    }
    // Sorting happens before probing, so the parallel lists come out in listing order.
    std::sort(found.begin(), found.end(), ListedBefore);
    for (const std::string& name : found) ProbeFile(name, known);
    return GetCount();
}

void TPatientFileList::ProbeFile(const std::string& fileName, const KnownPatientFiles* known) {
    // The lookup uses the bare file name. A file found there is neither opened nor closed here.
    if (known != nullptr) {
        if (const auto found = known->find(fileName); found != known->end()) {
            Take(fileName, found->second);
            return;
        }
    }
    // The guard is created before the try, so the probe is closed on both the normal and the
    // exception path.
    const ProbeClose close(probe_);
    PatientFileFacts facts;
    try {
        probe_.Open(Folder + fileName);
        facts.Opened = true;
        facts.Signature = probe_.GetSignature();
        // Only a signature containing "Format" has its patient data read. Any other signature
        // leaves DataRead false, and Take then drops the file silently.
        if (facts.Signature.find("Format") != std::string::npos) {
            TQuelvinProSparsePatientData data = probe_.GetSparsePatientData();
            facts.Name = std::move(data.Name);
            facts.ID = std::move(data.ID);
            facts.Tests = data.TestCount;
            facts.DataRead = true;
        }
    } catch (const std::exception&) {
        // A wrong CRC, a "FileCRC" or count that does not read, a personal text that does not decrypt, a
        // file that cannot be read: this file is damaged, the others are still listed.
    }
    Take(fileName, facts);
}

// There are three outcomes. A file that did not open, or a "Format" file whose data did not read,
// goes to BadFiles. Any other signature is left out. The rest are appended to all four lists at
// the same position.
void TPatientFileList::Take(const std::string& fileName, const PatientFileFacts& facts) {
    if (!facts.Opened) {
        BadFiles.push_back(fileName);
        return;
    }
    if (facts.Signature.find("Format") == std::string::npos) return;
    if (!facts.DataRead) {
        BadFiles.push_back(fileName);
        return;
    }
    FileNames.push_back(fileName);
    Names.push_back(facts.Name);
    IDs.push_back(facts.ID);
    TestCounts.push_back(std::to_string(facts.Tests));
}

int TPatientFileList::GetCount() const {
    return static_cast<int>(FileNames.size());
}

// Both the name and the ID must match. With an ID of "" and a name of "Ann", only entries with an
// empty ID match. Positions are stored as text, such as "0" or "3".
int TPatientFileList::FindPatient(const std::string& name, const std::string& id) {
    Matches.clear();
    const ByteSet blanks;  // the empty set: NUL, TAB and space
    const std::string wantedName = TrimCharSet(name, blanks);
    const std::string wantedId = TrimCharSet(id, blanks);
    if (wantedName.empty() && wantedId.empty()) return 0;
    for (std::size_t i = 0; i < FileNames.size(); ++i)
        if (IDs[i] == wantedId && Names[i] == wantedName) Matches.push_back(std::to_string(i));
    return static_cast<int>(Matches.size());
}

// A function-local static, so it is built on first call; C++ makes that initialisation
// thread-safe.
TPatientFileList& PatientFileList() {
    static TPatientFileList list;
    return list;
}

}  // namespace quelvin
