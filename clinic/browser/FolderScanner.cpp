#include "clinic/browser/FolderScanner.h"

#include "clinic/browser/StudyFacts.h"
#include "clinic/study/StudyAccess.h"
#include "core/crypto/QuelEncoder.h"
#include "core/fs/EditLock.h"
#include "core/fs/Paths.h"
#include "core/fs/UniqueFileName.h"
#include "core/fs/WholeFile.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/FileLease.h"
#include "core/studyfile/PatientFileList.h"
#include "core/studyfile/StudyFileFormat.h"
#include "core/text/Format.h"
#include "core/text/MaskMatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>   // renameat2
#include <string.h>  // explicit_bzero
#include <sys/stat.h>
#include <unistd.h>

namespace quelvin {

namespace {

constexpr int kTextMask = 176;
constexpr int kTextSignatures = 177;
constexpr int kTextStudyExt = 178;
constexpr int kTextCopyExt = 179;
constexpr int kTextOldExt = 180;
constexpr int kTextImportedSuffix = 183;
constexpr int kTextKeyPrompt = 184;
constexpr int kTextUniquePattern = 185;
constexpr int kTextConvert = 409;
constexpr int kYes = 6;

std::vector<std::string> Masks() {
    std::vector<std::string> masks;
    const std::string text = GetResourceString(kTextMask);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(';', start);
        std::string mask = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!mask.empty() && mask.front() == ' ') mask.erase(mask.begin());
        while (!mask.empty() && mask.back() == ' ') mask.pop_back();
        if (!mask.empty()) masks.push_back(std::move(mask));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return masks;
}

bool HasExtension(const std::string& name, const std::string& ext) {
    return !ext.empty() && MatchesFileExt(name, ext);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// A rename that never replaces a file already at the new name: a name that is taken fails the rename.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: the check and the rename are two steps there.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// An error's text as one log line: a damaged copy's header is quoted as it stands, and its bytes may hold
// line breaks and other control characters.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
    return text;
}

void Wipe(std::string& secret) {
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// Opens the study file on its first test; the scratch object may be left on another by an import. The open's
// look at the file serves the reads of its row.
IniSnapshot OpenOnFirstTest(TQuelvinProFile& study, const std::string& path) {
    study.Open("");
    study.SetTestNumber(1);
    return study.OpenWithSnapshot(path);
}

// Reads the whole file as ReadWholeFileAt does, `info` its fstat, and asks on the same descriptor whether an
// edit lock holds it (false when the read failed). Returns 0 or the error number of the call that failed.
int ReadStudyAt(const std::string& path, std::string& bytes, struct stat& info, bool& editLockFree) {
    editLockFree = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    std::string content;
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0) {
        if (S_ISREG(info.st_mode) && info.st_size > 0)
            content.reserve(static_cast<std::size_t>(info.st_size));
        error = ReadAllFromDescriptor(fd, content);
    }
    if (error == 0) editLockFree = EditLockFreeAt(fd);
    ::close(fd);
    if (error == 0) bytes = std::move(content);
    return error;
}

// Closes the scratch study whatever happens, so that no parsed document outlives a file.
class CloseAfter {
public:
    explicit CloseAfter(TQuelvinProFile& study) : study_(study) {}
    ~CloseAfter() { study_.Open(""); }
    CloseAfter(const CloseAfter&) = delete;
    CloseAfter& operator=(const CloseAfter&) = delete;

private:
    TQuelvinProFile& study_;
};

}  // namespace

FolderScanner::FolderScanner(StudyAccess& access) : access_(access) {}

std::string FolderScanner::Shown(const std::string& path) const {
    return Prompts.PathText ? Prompts.PathText(path) : path;
}

FolderScanner::~FolderScanner() {
    Wipe(lastCopyKey_);
}

FolderScanner::Listing FolderScanner::ListEntries(const std::string& folder) {
    static constexpr std::string_view kLeaseExtension = ".lease";
    const std::vector<std::string> masks = Masks();
    Listing listing;
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        // Hidden files are the atomic writer's temporaries and the like, never study files.
        if (name.empty() || name.front() == '.') continue;
        // The entry's type comes with the listing; only a link is looked at (followed).
        std::error_code statError;
        const bool link = it->is_symlink(statError);
        if (!it->is_regular_file(statError)) continue;
        if (name.ends_with(kLeaseExtension)) listing.Leases.insert(name);
        if (std::none_of(masks.begin(), masks.end(),
                         [&](const std::string& mask) { return MaskMatch(name, mask); }))
            continue;
        listing.Names.push_back({std::move(name), link});
    }
    std::sort(listing.Names.begin(), listing.Names.end(),
              [](const ListedName& a, const ListedName& b) { return ListedBefore(a.Name, b.Name); });
    return listing;
}

std::vector<std::string> FolderScanner::ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (ListedName& entry : ListEntries(folder).Names) names.push_back(std::move(entry.Name));
    return names;
}

FolderScanner::ListedFile FolderScanner::ListedFileOf(std::string name, const struct stat* info) {
    ListedFile file;
    file.Name = std::move(name);
    if (info == nullptr) {
        file.Size = static_cast<std::uintmax_t>(-1);
        return file;
    }
    file.Size = static_cast<std::uintmax_t>(info->st_size);
    file.Modified = static_cast<std::int64_t>(info->st_mtim.tv_sec) * 1000000000 + info->st_mtim.tv_nsec;
    return file;
}

std::vector<FolderScanner::ListedFile> FolderScanner::Snapshot(
    const std::string& folder, const std::unordered_map<std::string, ListedFile>* seen,
    const std::vector<std::string>* names) {
    std::vector<ListedFile> files;
    for (std::string name : names != nullptr ? *names : ListFolder(folder)) {
        if (seen != nullptr) {
            if (const auto found = seen->find(name); found != seen->end()) {
                files.push_back(found->second);
                continue;
            }
        }
        struct stat info {};
        const bool known = ::stat((folder + name).c_str(), &info) == 0;
        files.push_back(ListedFileOf(std::move(name), known ? &info : nullptr));
    }
    return files;
}

bool FolderScanner::ListingChanged(const std::string& folder) const {
    const std::string wanted = IncludeTrailingPathDelimiter(folder);
    return wanted != lastFolder_ || Snapshot(wanted) != lastListing_;
}

std::vector<FolderRow> FolderScanner::Scan(const std::string& folderIn) {
    const std::string folder = IncludeTrailingPathDelimiter(folderIn);
    std::vector<FolderRow> rows;
    for (;;) {
        if (PassBegins) PassBegins();
        rows = ScanOnce(folder);
        if (Stopped()) return rows;
        PointIndex(folder);
        std::string candidate;
        const bool found = Splitter.FindCandidate && Splitter.FindCandidate(candidate);
        // A stop while the search was asked answers "none": the listing is not recorded then either.
        if (Stopped()) return rows;
        if (!found) break;
        // A splitter that changed nothing (or is missing) would be started again after every scan.
        if (!split_.insert(candidate).second) {
            LogInfo("Still a file to split after the splitter ran, left as it is: " + candidate);
            break;
        }
        if (Splitter.Run) Splitter.Run(candidate);
    }
    lastFolder_ = folder;
    // The files read in the last pass keep the size and time of the bytes read: a change made since then
    // shows as a change at the next activation.
    lastListing_ = Snapshot(folder, &seen_, passChanged_ ? nullptr : &passNames_);
    return rows;
}

void FolderScanner::PointIndex(const std::string& folder) {
    // The files the pass read are taken as read: the index reads only the others.
    if (!OnOwnerThread) {
        PatientFileList().SetFolder(folder, &known_);
        return;
    }
    // The index reads every file: that is done here, and only its lists change hands on the owner's thread.
    TPatientFileList index;
    OnOwnerThread([&index] { index.SetExtension(PatientFileList().Extension); });
    if (Stopped()) return;
    index.SetFolder(folder, &known_);
    if (Stopped()) return;
    OnOwnerThread([&index] { PatientFileList().TakeListsFrom(index); });
}

bool FolderScanner::FreeByListing(const Listing& listing, const ListedName& entry, const struct stat& info,
                                  bool editLockFree) const {
    // A valid lease on a file keeps a lock file beside the file's real name and the file's own edit lock.
    // With one name only (no link to it, one hard link), that lock file is this entry's and lies in this
    // folder, so the listing shows it (a stale one left by a crash too). The lock file alone misses a file
    // held under the name it had before a rename or a move, and one whose lock file someone deleted: the
    // edit lock, which goes with the file, still shows those. Without either, and where a lock file can be
    // made, a claim could only succeed.
    return editLockFree && leasesPossible_ && !entry.Link && info.st_nlink == 1 &&
           listing.Leases.count(TFileLease::LeaseFileNameFor(entry.Name, nameLimit_)) == 0;
}

std::vector<FolderRow> FolderScanner::ScanOnce(const std::string& folder) {
    std::vector<FolderRow> rows;
    known_.clear();
    seen_.clear();
    passChanged_ = false;
    passNames_.clear();
    TQuelvinProFile scratch;
    scratch.OldFileReader().SetSignatureLines(GetResourceString(kTextSignatures));
    FieldDecrypter decrypter;
    const Listing listing = ListEntries(folder);
    const std::size_t count = listing.Names.size();
    rows.reserve(count);
    known_.reserve(count);
    seen_.reserve(count);
    passNames_.reserve(count);
    for (const ListedName& entry : listing.Names) passNames_.push_back(entry.Name);
    // A claim makes a lock file in the folder: where none can be made, every claim fails and must be asked.
    leasesPossible_ = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    nameLimit_ = FileNameLimitOf(folder);
    const std::string copyExt = GetResourceString(kTextCopyExt);
    const std::string oldExt = GetResourceString(kTextOldExt);
    const std::string studyExt = GetResourceString(kTextStudyExt);

    bool asked = false;
    bool convert = false;
    bool progressShown = false;
    for (std::size_t index = 0; index < count && !Stopped(); ++index) {
        const ListedName& entry = listing.Names[index];
        std::string path = folder + entry.Name;
        PendingLease claim;
        std::string copyToDelete;
        const bool copy = HasExtension(path, copyExt);
        const bool older = !copy && HasExtension(path, oldExt);
        if (copy || older) {
            if (!Exists(path)) continue;  // gone since the listing (a copy decrypted into it, a rename)
            std::string target;
            if (copy) {
                if (MultiPick) continue;
                if (!DecryptCopy(path, claim, target)) continue;
                copyToDelete = path;
                passChanged_ = true;
            } else if (!ImportOlder(scratch, path, claim, target)) {
                continue;
            }
            path = target;
            passChanged_ = true;
        }
        if (!HasExtension(path, studyExt)) continue;
        const std::string fileName = ExtractFileName(path);
        const bool claimed = claim.FileName() == path;  // a file this scan made, under its claim

        // One read of the file: the row comes from its bytes, the full open only where they cannot tell.
        std::string bytes;
        struct stat info {};
        bool editLockFree = false;
        const int readError = ReadStudyAt(path, bytes, info, editLockFree);
        if (readError == ENOENT && !claimed) continue;  // gone since the listing
        std::optional<PatientFileFacts> light;
        if (readError == 0) light = LightStudyFacts(bytes, decrypter);
        std::string failure;
        PatientFileFacts facts = light ? std::move(*light) : FullStudyFacts(scratch, path, &failure);
        if (readError == 0) seen_[fileName] = ListedFileOf(fileName, &info);

        // The lock comes before any write: a file another program holds is never converted.
        if (facts.Opened && facts.DataRead && OfferUpgrade &&
            facts.Signature != studyfile::SignatureFormat2 && (!asked || convert)) {
            if (!claimed) claim = access_.Claim(path);
            if (claim.Valid()) {
                if (!asked) {
                    asked = true;
                    convert = Prompts.AskConvert && Prompts.AskConvert(Format(GetResourceString(kTextConvert),
                                                                              {Shown(folder)})) == kYes;
                    if (convert && Progress != nullptr) {
                        Progress->Begin(0, static_cast<int>(count) - 1, 0);
                        progressShown = true;
                    }
                }
                if (convert) {
                    if (progressShown) Progress->Step(static_cast<int>(index), path);
                    seen_.erase(fileName);  // changed by the conversion
                    passChanged_ = true;
                    try {
                        const CloseAfter close(scratch);
                        OpenOnFirstTest(scratch, path);  // its look ends before the conversion writes
                        scratch.ConvertToFormat2();
                    } catch (const std::exception& e) {
                        facts = PatientFileFacts();
                        failure = e.what();
                    }
                    if (facts.Opened) facts = FullStudyFacts(scratch, path, &failure);
                }
            }
        }
        if (!facts.Opened || !facts.DataRead) {
            // Damaged or unreadable: left out of the list, and on disk as it is. A study file this scan just
            // decrypted goes again (the copy stays): kept, every later scan would add yet another beside it.
            if (!copyToDelete.empty()) {
                std::error_code error;
                std::filesystem::remove(path, error);
                seen_.erase(fileName);
                LogInfo("Encrypted copy kept, its study file does not open: " + copyToDelete + ": " +
                        OneLine(failure));
            } else {
                known_[fileName] = facts;
            }
            continue;
        }
        known_[fileName] = facts;
        if (facts.Tests > 0) {
            FolderRow row;
            row.Name = std::move(facts.Name);
            row.ID = std::move(facts.ID);
            row.Tests = facts.Tests;
            row.Format2 = facts.Signature == studyfile::SignatureFormat2;
            row.FileName = fileName;
            row.Path = path;
            if (claimed || claim.FileName() == path)
                row.Free = claim.Valid();
            else if (readError == 0 && !copy && !older && FreeByListing(listing, entry, info, editLockFree))
                row.Free = true;
            else
                row.Free = access_.Claim(path).Valid();
            if (RowFound) RowFound(row);
            rows.push_back(std::move(row));
        }
        // The copy's study file opened: the copy has done its work.
        if (!copyToDelete.empty()) {
            std::error_code error;
            std::filesystem::remove(copyToDelete, error);
        }
    }
    if (progressShown) Progress->End();
    return rows;
}

bool FolderScanner::DecryptCopy(const std::string& copy, PendingLease& claim, std::string& target) {
    try {
        TQuelEncoder encoder;
        if (!encoder.HasEmbeddedKey(copy)) {
            std::string key = lastCopyKey_;
            const bool typed = Prompts.AskKey &&
                               Prompts.AskKey(Format(GetResourceString(kTextKeyPrompt), {Shown(copy)}), key);
            if (!typed) {
                Wipe(key);
                return false;
            }
            // Only what the user typed: after a failed decryption the encoder's Key holds the copy's own.
            Wipe(lastCopyKey_);
            lastCopyKey_ = key;
            encoder.Key = key;
            Wipe(key);
        }
        // A copy is named after the whole study file's name plus its own extension.
        target = MakeUniqueFileName(ChangeFileExt(copy, ""), GetResourceString(kTextUniquePattern));
        claim = access_.Claim(target);
        if (!claim.Valid()) {
            LogInfo("Encrypted copy not decrypted, its target is in use: " + copy);
            return false;
        }
        encoder.DecryptFile(copy, target);
        return true;
    } catch (const std::exception& e) {
        claim = PendingLease();
        LogInfo("Encrypted copy not decrypted: " + copy + ": " + OneLine(e.what()));
        return false;
    }
}

bool FolderScanner::ImportOlder(TQuelvinProFile& scratch, const std::string& oldFile, PendingLease& claim,
                                std::string& target) {
    try {
        target = MakeUniqueFileName(ChangeFileExt(oldFile, GetResourceString(kTextStudyExt)),
                                    GetResourceString(kTextUniquePattern));
        claim = access_.Claim(target);
        if (!claim.Valid()) return false;
        const CloseAfter close(scratch);
        scratch.OldFileReader().FileName = oldFile;
        OpenOnFirstTest(scratch, target);
        // One commit: an import that fails leaves no file behind.
        scratch.ImportOldFile();
    } catch (const std::exception& e) {
        claim = PendingLease();
        LogInfo("Older file not imported: " + oldFile + ": " + OneLine(e.what()));
        return false;
    }
    const std::string renamed = oldFile + GetResourceString(kTextImportedSuffix);
    if (!RenameNoReplace(oldFile, renamed)) {
        // Kept, the import would be made again into yet another file at every scan.
        std::error_code error;
        std::filesystem::remove(target, error);
        claim = PendingLease();
        LogInfo("Older file not renamed to " + renamed + ", its import removed: " + target);
        return false;
    }
    return true;
}

}  // namespace quelvin
