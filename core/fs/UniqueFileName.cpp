#include "core/fs/UniqueFileName.h"

#include "core/fs/Paths.h"
#include "core/text/Exceptions.h"
#include "core/text/Format.h"

#include <filesystem>

namespace quelvin {

std::string MakeUniqueFileName(std::string_view path, std::string_view pattern) {
    auto exists = [](const std::string& candidate) {
        std::error_code ec;
        // A dangling link or an unreadable entry counts as taken: only a clean "not found" is free.
        return std::filesystem::symlink_status(candidate, ec).type() != std::filesystem::file_type::not_found;
    };
    const std::string folder = ExtractFilePath(path);
    const std::string name = ExtractFileName(path);
    if (!exists(folder + name)) return folder + name;
    for (int n = 2; n <= 100000; ++n) {
        std::string candidate = Format(pattern, {n, name});
        for (char& c : candidate)
            if (c == '/') c = '_';
        if (!exists(folder + candidate)) return folder + candidate;
    }
    throw Exception("No unique file name for " + std::string(path));
}

}  // namespace quelvin
