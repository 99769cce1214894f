#pragma once
// File-name helpers with "/" as the only path delimiter, for the places that joined folder and name by hand.

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvin {

// Adds a "/" unless the path ends in one. The empty path (the current folder) stays empty, so that it can
// never turn into the root folder.
std::string IncludeTrailingPathDelimiter(std::string_view path);
// The folder part up to and including the last "/"; "" for a bare name.
std::string ExtractFilePath(std::string_view path);
// The folder to open for the file at `path`: the part before the last "/" ("/" for a file in the root),
// or "." for a bare name.
std::string FolderOf(std::string_view path);
// The part after the last "/".
std::string ExtractFileName(std::string_view path);
// The extension of the file name with its dot (".qvp"); "" when the name has none.
std::string ExtractFileExt(std::string_view path);
// Replaces the extension of the file name (or appends `ext` when there is none); `ext` includes its dot.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// True when the file name's extension equals `ext` (with its dot), ignoring ASCII case only.
bool MatchesFileExt(std::string_view path, std::string_view ext);

// The longest file name the folder's file system takes; NAME_MAX when it does not tell.
std::size_t FileNameLimitOf(const std::string& folder);
// The longest cut of `name` to at most `length` bytes that splits no UTF-8 sequence, which file systems that
// check names would refuse.
std::size_t Utf8CutLength(std::string_view name, std::size_t length);

// The absolute path with ".", ".." and the symbolic links of its existing part resolved (weakly_canonical),
// so that every name of one file gives one text: the key of shared documents and of lock files.
std::string CanonicalPathOf(const std::string& path);

}  // namespace quelvin
