#pragma once
// The folder of the running program (from /proc/self/exe), where its language library, help and settings sit.

#include <string>

namespace quelvin {

// Without a trailing "/"; the current folder when the program's path cannot be read.
std::string ProgramFolder();

}  // namespace quelvin
