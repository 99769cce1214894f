#pragma once
// Loads a language library file and hands its checked resource table to a TResourceDLL.

#include "core/runtime/ResourceDLL.h"

#include <memory>
#include <string>

namespace quelvin {

// The path a library name stands for: a name with "/" as it is; a bare name in the program folder when it
// is there, else in the current folder when it is there, else in the program folder. The system's library
// search path is never used.
std::string ResolveResourceLibrary(const std::string& fileName);

// Loads the library (which becomes ResourceObject). Raises Exception
// "Failed to load resource DLL: <name> error <n>" (n 2 when the file is missing, else 0) and logs the reason;
// a damaged library (its table pointing outside its own loaded segments, or not matching its checksum) is
// refused the same way, never used.
std::unique_ptr<TResourceDLL> LoadResourceDLL(const std::string& fileName);

}  // namespace quelvin
