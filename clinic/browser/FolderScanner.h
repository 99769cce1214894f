#pragma once
// FolderScanner: the patient-file browser's scan of one folder, without widgets. It lists the files the mask
// names, brings encrypted exchange copies and files of the older product into the study-file form, offers
// the conversion of older study files to format 2, and answers one row per study file that holds a test,
// with whether another program holds it. It never writes a file it has not claimed (StudyAccess::Claim):
// a file held elsewhere is listed but left as it is. The user is asked through the prompts handed in.

#include "core/studyfile/PatientFileList.h"
#include "core/studyfile/QuelvinProFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

struct stat;

namespace quelvin {

class PendingLease;
class StudyAccess;

// One study file of the folder as the browser lists it.
struct FolderRow {
    std::string Name;      // patient name
    std::string ID;        // patient ID
    int32_t Tests = 0;     // number of tests
    std::string FileName;  // without folder
    std::string Path;      // full path, the key of the row
    bool Format2 = false;
    bool Free = false;  // not held by another program
};

// What the scan asks the user.
struct ScanPrompts {
    // The key of an encrypted copy that carries none: the prompt (text 184 with the copy's path) and, in
    // and out, the key (the last key typed comes in); false when cancelled.
    std::function<bool(const std::string& prompt, std::string& key)> AskKey;
    // The conversion question (text 409 with the folder); 6 is Yes.
    std::function<int(const std::string& question)> AskConvert;
    // How a path reads in a prompt's text (code-page bytes); unset, the path's own bytes.
    std::function<std::string(const std::string& path)> PathText;
};

// The progress box of a conversion run: shown once the user said Yes, updated before each file, closed at
// the end of the scan.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    virtual void Begin(int position, int maximum, int minimum) = 0;
    virtual void Step(int position, const std::string& text) = 0;
    virtual void End() = 0;
};

// The main window's split-candidate search and splitter run.
struct SplitterHook {
    std::function<bool(std::string& fileName)> FindCandidate;
    std::function<bool(const std::string& fileName)> Run;
};

class FolderScanner {
public:
    explicit FolderScanner(StudyAccess& access);
    ~FolderScanner();
    FolderScanner(const FolderScanner&) = delete;
    FolderScanner& operator=(const FolderScanner&) = delete;

    ScanPrompts Prompts;
    ScanProgress* Progress = nullptr;
    SplitterHook Splitter;

    // Told each row as the scan finds it, on the scanning thread, so that a caller can show rows before the
    // scan ends; a pass begins again from the folder's first file after the splitter ran (PassBegins).
    std::function<void(const FolderRow& row)> RowFound;
    std::function<void()> PassBegins;
    // Asked before each file: true ends the scan there (its rows so far answered, the listing not recorded,
    // so that the next activation scans again).
    std::function<bool()> Stop;
    // Runs a step that touches the program's shared state (the patient-file index) on the thread that owns
    // it and waits for it (a stopped scan may skip it); unset, such steps run on the scanning thread.
    std::function<void(const std::function<void()>& step)> OnOwnerThread;

    bool MultiPick = false;    // encrypted copies are neither decrypted nor listed
    bool OfferUpgrade = true;  // the conversion to format 2 is offered

    // Scans the folder (a trailing "/" optional), points PatientFileList() at it and runs the splitter on a
    // file it names, then scans again; the rows of the last scan, in the folder's listed order.
    std::vector<FolderRow> Scan(const std::string& folder);
    // A new showing of the browser: the splitter may run again on every file.
    void BeginShowing() { split_.clear(); }
    // Whether the folder's listing (names, sizes, modification times of the files the mask names) differs
    // from what the last scan left, or the folder is another.
    bool ListingChanged(const std::string& folder) const;

    // The key typed last for an encrypted copy; kept in memory only.
    const std::string& LastCopyKey() const { return lastCopyKey_; }

    // The file names of the folder the mask (text 176) names: regular files, hidden files left out, in the
    // order the patient-file index lists them.
    static std::vector<std::string> ListFolder(const std::string& folder);

private:
    struct ListedFile {
        std::string Name;
        std::uintmax_t Size = 0;
        std::int64_t Modified = 0;  // nanoseconds
        bool operator==(const ListedFile&) const = default;
    };
    // One entry of the folder's listing the mask names, and the lock files the listing holds.
    struct ListedName {
        std::string Name;
        bool Link = false;  // a symbolic link
    };
    struct Listing {
        std::vector<ListedName> Names;           // in the index's order
        std::unordered_set<std::string> Leases;  // names ending in ".lease"
    };
    static Listing ListEntries(const std::string& folder);
    static ListedFile ListedFileOf(std::string name, const struct stat* info);
    // The listing with each file's size and time; `seen` gives them for files read since they were listed,
    // `names` the listing when it is at hand.
    static std::vector<ListedFile> Snapshot(const std::string& folder,
                                            const std::unordered_map<std::string, ListedFile>* seen = nullptr,
                                            const std::vector<std::string>* names = nullptr);

    std::vector<FolderRow> ScanOnce(const std::string& folder);
    // Whether no program holds the study file `entry` of the folder, from the listing, the file's fstat and
    // whether its edit lock was free when it was read: true only where a claim is sure to be valid; false
    // means that a claim must tell.
    bool FreeByListing(const Listing& listing, const ListedName& entry, const struct stat& info,
                       bool editLockFree) const;
    // Points PatientFileList() at the folder.
    void PointIndex(const std::string& folder);
    bool Stopped() const { return Stop && Stop(); }
    std::string Shown(const std::string& path) const;
    // Decrypts the copy into a free name beside it under a claim; false (the copy kept) when it cannot.
    bool DecryptCopy(const std::string& copy, PendingLease& claim, std::string& target);
    // Imports the older file into a new study file under a claim and renames it; false when either fails
    // (then no new study file is left).
    bool ImportOlder(TQuelvinProFile& scratch, const std::string& oldFile, PendingLease& claim,
                     std::string& target);

    StudyAccess& access_;
    std::string lastCopyKey_;
    std::set<std::string> split_;  // files the splitter ran on in this showing
    std::string lastFolder_;
    std::vector<ListedFile> lastListing_;
    // Of the pass that ran last: what each study file read showed (the index takes it) and its size and time.
    KnownPatientFiles known_;
    std::unordered_map<std::string, ListedFile> seen_;
    // The last pass's listing, and whether the pass changed the folder (made, converted or removed a file).
    std::vector<std::string> passNames_;
    bool passChanged_ = false;
    // Of the folder being scanned: whether lock files can be made in it, and its file names' limit.
    bool leasesPossible_ = false;
    std::size_t nameLimit_ = 0;
};

}  // namespace quelvin
