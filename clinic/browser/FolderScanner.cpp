#include "clinic/browser/FolderScanner.h"

#include "clinic/study/StudyAccess.h"
#include "core/crypto/QuelEncoder.h"
#include "core/fs/Paths.h"
#include "core/fs/UniqueFileName.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/PatientFileList.h"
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

bool HasExtension(const std::string& name, int text) {
    const std::string ext = GetResourceString(text);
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

std::vector<std::string> FolderScanner::ListFolder(const std::string& folder) {
    const std::vector<std::string> masks = Masks();
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        // Hidden files are the atomic writer's temporaries and the like, never study files.
        if (name.empty() || name.front() == '.') continue;
        std::error_code statError;
        if (!it->is_regular_file(statError)) continue;
        if (std::none_of(masks.begin(), masks.end(),
                         [&](const std::string& mask) { return MaskMatch(name, mask); }))
            continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), ListedBefore);
    return names;
}

std::vector<FolderScanner::ListedFile> FolderScanner::Snapshot(const std::string& folder) {
    std::vector<ListedFile> files;
    for (std::string& name : ListFolder(folder)) {
        ListedFile file;
        std::error_code error;
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        file.Size = std::filesystem::file_size(path, error);
        const auto time = std::filesystem::last_write_time(path, error);
        if (!error)
            file.Modified =
                std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
        file.Name = std::move(name);
        files.push_back(std::move(file));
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
    lastListing_ = Snapshot(folder);
    return rows;
}

void FolderScanner::PointIndex(const std::string& folder) {
    if (!OnOwnerThread) {
        PatientFileList().SetFolder(folder);
        return;
    }
    // The index reads every file: that is done here, and only its lists change hands on the owner's thread.
    TPatientFileList index;
    OnOwnerThread([&index] { index.SetExtension(PatientFileList().Extension); });
    if (Stopped()) return;
    index.SetFolder(folder);
    if (Stopped()) return;
    OnOwnerThread([&index] { PatientFileList().TakeListsFrom(index); });
}

std::vector<FolderRow> FolderScanner::ScanOnce(const std::string& folder) {
    std::vector<FolderRow> rows;
    TQuelvinProFile scratch;
    scratch.OldFileReader().SetSignatureLines(GetResourceString(kTextSignatures));
    const std::vector<std::string> names = ListFolder(folder);

    bool asked = false;
    bool convert = false;
    bool progressShown = false;
    for (std::size_t index = 0; index < names.size() && !Stopped(); ++index) {
        std::string path = folder + names[index];
        if (!Exists(path)) continue;  // gone since the listing (a copy decrypted into it, a rename)
        PendingLease claim;
        std::string copyToDelete;
        if (HasExtension(path, kTextCopyExt)) {
            if (MultiPick) continue;
            std::string target;
            if (!DecryptCopy(path, claim, target)) continue;
            copyToDelete = path;
            path = target;
        } else if (HasExtension(path, kTextOldExt)) {
            std::string target;
            if (!ImportOlder(scratch, path, claim, target)) continue;
            path = target;
        }
        if (!HasExtension(path, kTextStudyExt)) continue;
        // The lock comes before any write: a file another program holds is never converted.
        if (claim.FileName() != path) claim = access_.Claim(path);

        FolderRow row;
        try {
            const CloseAfter close(scratch);
            IniSnapshot look = OpenOnFirstTest(scratch, path);
            TQuelvinProSparsePatientData data = scratch.GetSparsePatientData();
            row.Format2 = scratch.IsFormat2();
            if (OfferUpgrade && !row.Format2 && claim.Valid()) {
                if (!asked) {
                    asked = true;
                    convert = Prompts.AskConvert && Prompts.AskConvert(Format(GetResourceString(kTextConvert),
                                                                              {Shown(folder)})) == kYes;
                    if (convert && Progress != nullptr) {
                        Progress->Begin(0, static_cast<int>(names.size()) - 1, 0);
                        progressShown = true;
                    }
                }
                if (convert) {
                    if (progressShown) Progress->Step(static_cast<int>(index), path);
                    look = IniSnapshot();
                    scratch.ConvertToFormat2();
                    look = OpenOnFirstTest(scratch, path);
                    data = scratch.GetSparsePatientData();
                    row.Format2 = scratch.IsFormat2();
                }
            }
            row.Name = std::move(data.Name);
            row.ID = std::move(data.ID);
            row.Tests = data.TestCount;
        } catch (const std::exception& e) {
            // Damaged or unreadable: left out of the list, and on disk as it is. A study file this scan just
            // decrypted goes again (the copy stays): kept, every later scan would add yet another beside it.
            if (!copyToDelete.empty()) {
                std::error_code error;
                std::filesystem::remove(path, error);
                LogInfo("Encrypted copy kept, its study file does not open: " + copyToDelete + ": " +
                        OneLine(e.what()));
            }
            continue;
        }
        row.FileName = ExtractFileName(path);
        row.Path = path;
        row.Free = claim.Valid();
        if (row.Tests > 0) {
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
