#pragma once
// Removing what a writer killed in the middle of a commit left behind: the atomic writer's temporary file
// beside a target that still exists. Nothing else in the folder is touched.

#include <chrono>
#include <functional>
#include <string>

namespace quelvin {

// Another program may be committing on a shared folder right now: only temporary files this much older than
// the present are taken as left over.
inline constexpr std::chrono::minutes kLeftoverTempFileAge{10};

// In `folder` alone (no subfolders), removes every regular file that the atomic writer names as its
// temporary file for another regular file beside it, when it was last modified more than
// kLeftoverTempFileAge ago. `logLine` gets "Removed the leftover temporary file <path>" for each one
// removed, or "Cannot remove the leftover temporary file <path>: <reason>". A folder that cannot be read is
// skipped silently. Returns the number removed; never raises.
int SweepLeftoverTempFiles(const std::string& folder, const std::function<void(const std::string&)>& logLine);

}  // namespace quelvin
