/*
 * Splits and rebuilds "/"-delimited paths by string search alone; only FileNameLimitOf and
 * CanonicalPathOf touch the file system. ExtractFileExt, ChangeFileExt and MatchesFileExt all go
 * through ExtDot, which takes the last '.' or '/' and accepts only a dot, so a dot in a folder
 * name never counts as an extension. CanonicalPathOf tries realpath first, then weakly_canonical,
 * then plain lexical normalisation.
 */
#include "core/fs/Paths.h"

#include "core/text/SameText.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace quelvin {
namespace {

// Position of the extension's dot in the file-name part, or npos.
std::size_t ExtDot(std::string_view path) {
    // "dir.d/name" finds the "/" and gives npos; "/x/.cfg" finds the dot at 3, so a name that
    // starts with a dot is all extension.
    const std::size_t dot = path.find_last_of("./");
    return dot != std::string_view::npos && path[dot] == '.' ? dot : std::string_view::npos;
}

}  // namespace

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string result(path);
    if (!result.empty() && result.back() != '/') result += '/';
    return result;
}

std::size_t FileNameLimitOf(const std::string& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both when the limit is unknown and when the call fails; either way
    // NAME_MAX is used.
    return limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{NAME_MAX};
}

std::size_t Utf8CutLength(std::string_view name, std::size_t length) {
    if (length >= name.size()) return length;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    return length;
}

std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string ExtractFilePath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const std::size_t dot = ExtDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    const std::size_t dot = ExtDot(path);
    std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
    result += ext;
    return result;
}

bool MatchesFileExt(std::string_view path, std::string_view ext) {
    const std::string actual = ExtractFileExt(path);
    if (actual.size() != ext.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (AsciiLower(actual[i]) != AsciiLower(ext[i])) return false;
    return true;
}

std::string CanonicalPathOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec) absolute = fs::path(path);
    // An existing file, the usual case: the C library resolves it in one pass, where weakly_canonical first
    // asks whether it exists (every operation that opens a study came here).
    if (char* resolved = ::realpath(absolute.c_str(), nullptr)) {
        std::string text(resolved);
        std::free(resolved);
        return text;
    }
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    // When even weakly_canonical fails, only ".", ".." and repeated slashes are tidied, with no
    // links resolved.
    if (ec) canonical = absolute.lexically_normal();
    return canonical.string();
}

}  // namespace quelvin
