#include "studyfile_lib/ConvertOldFile.h"

#include "core/text/Exceptions.h"
#include "studyfile_lib/LibSetup.h"

#include <sys/stat.h>

#include <cerrno>

namespace quelvin::qvp {

namespace {

// The candidates are counted like the core's unique names; past this many the folder is not sane.
constexpr int kMaxCandidates = 100000;

// Anything that cannot be examined counts as taken, so that it is never written over; a dangling link too.
bool NameIsTaken(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return true;
    return errno != ENOENT;
}

// A candidate name that is taken is passed over; one whose file cannot be opened as a study (a wrong CRC,
// an unreadable file) is said in the failure log, so that a damaged study beside the old file is noticed.
void PassOver(QuelvinProLibFile& file, const std::string& candidate) {
    try {
        file.Open(candidate);
    } catch (const std::exception& error) {
        LogFailure("OpenQZWFile", "candidate " + candidate + " skipped: " + error.what());
    }
}

}  // namespace

void ConvertOldFile(QuelvinProLibFile& file, const std::string& oldPath) {
    if (oldPath.empty()) throw Exception("No older file named");
    file.OldFileReader().FileName = oldPath;
    std::string candidate = oldPath + ".qvp";
    for (int n = 1; NameIsTaken(candidate); ++n) {
        if (n > kMaxCandidates) throw Exception("No free study file name for " + oldPath);
        PassOver(file, candidate);
        candidate = oldPath + "." + std::to_string(n) + ".qvp";
    }
    file.Open(candidate);
    IniBatch batch = file.Batch();
    file.ImportOldFile();
    file.WriteFileCRC();
}

}  // namespace quelvin::qvp
