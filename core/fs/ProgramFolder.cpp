/*
 * Finds the running program's folder by reading the /proc/self/exe link, with a trailing "/", or
 * "" on failure.
 */
#include "core/fs/ProgramFolder.h"

#include "core/fs/Paths.h"

#include <filesystem>

namespace quelvin {

std::string GetExeDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return IncludeTrailingPathDelimiter(ExtractFilePath(exe.string()));
}

}  // namespace quelvin
