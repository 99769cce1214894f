#pragma once
// Free file names beside an existing one.
#include <string>
#include <string_view>

namespace quelvin {

// `path` itself when no such file exists; otherwise the folder of `path` plus the first name, for n = 2, 3,
// ..., formatted from `pattern` with n and the file name (in that order) that does not exist. A "/" in a
// formatted name becomes "_", so a pattern cannot point into another folder. Raises Exception "No unique file
// name for %s" once n = 100000 is taken too.
std::string MakeUniqueFileName(std::string_view path, std::string_view pattern);

}  // namespace quelvin
