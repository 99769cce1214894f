#pragma once
// The folder of the running program, where its settings, language library and help sit.
#include <string>

namespace quelvin {

// The folder of the running program (from /proc/self/exe) with a trailing "/"; "" if it cannot be read.
std::string GetExeDir();

}  // namespace quelvin
