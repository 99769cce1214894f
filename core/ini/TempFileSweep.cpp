/*
 * Finds the atomic writer's temporary files in one folder and deletes those old enough to be
 * abandoned. It first lists the regular files and then pairs each hidden one with a target through
 * IsTemporaryFileFor. Only after that does it check the file's age against kLeftoverTempFileAge.
 * Outcomes go to the optional log callback, and any exception becomes a result of 0.
 */
#include "core/ini/TempFileSweep.h"

#include "core/ini/AtomicFile.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace quelvin {

namespace fs = std::filesystem;

namespace {

bool IsRegularFile(const fs::directory_entry& entry) {
    std::error_code ec;
    // Symlinks are excluded, so a link to a file outside the folder is neither treated as a
    // temporary file nor counted as a target.
    return entry.is_regular_file(ec) && !entry.is_symlink(ec);
}

}  // namespace

int SweepLeftoverTempFiles(const std::string& folder,
                           const std::function<void(const std::string&)>& logLine) {
    try {
        std::vector<std::string> files;
        std::error_code ec;
        // Names are collected before anything is removed, so deleting does not disturb the
        // directory walk. An error part way through leaves `ec` set, and nothing is removed then.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (IsRegularFile(*it)) files.push_back(it->path().filename().string());
        if (ec) return 0;

        // The writer's temporary files are hidden, so only hidden files need asking about each target.
        const auto now = fs::file_time_type::clock::now();
        int removed = 0;
        for (const std::string& name : files) {
            if (name.empty() || name[0] != '.') continue;
            bool ofTarget = false;
            for (const std::string& target : files)
                if (IsTemporaryFileFor(folder, name, target)) {
                    ofTarget = true;
                    break;
                }
            if (!ofTarget) continue;
            const fs::path path = fs::path(folder) / name;
            const auto modified = fs::last_write_time(path, ec);
            // An unreadable time or a file changed within the last ten minutes is left alone,
            // since a writer may still be using it.
            if (ec || now - modified <= kLeftoverTempFileAge) continue;
            if (fs::remove(path, ec) && !ec) {
                ++removed;
                if (logLine) logLine("Removed the leftover temporary file " + path.string());
            } else if (logLine) {
                logLine("Cannot remove the leftover temporary file " + path.string() + ": " + ec.message());
            }
        }
        return removed;
    } catch (...) {
        return 0;
    }
}

}  // namespace quelvin
