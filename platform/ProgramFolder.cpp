/*
 * Returns the folder of the running executable, read from the /proc/self/exe link, or the current
 * folder when the link cannot be read.
 */
#include "platform/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace quelvin {

std::string ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

}  // namespace quelvin
