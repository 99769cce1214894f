#pragma once
// The memory a loaded shared object occupies, as the ranges its resource table may point into.

#include "core/runtime/ResourceTableCheck.h"

#include <vector>

namespace quelvin {

// The readable PT_LOAD segments of the object behind a dlopen handle, each as the loader mapped it (address
// plus size in memory); empty when the handle's object cannot be found.
std::vector<ReadableRange> LoadedSegments(void* handle);

}  // namespace quelvin
