#pragma once
// Counts the ini engine's key lookups (IniDocument::Read) of the whole process, for tests and benchmarks that
// check how many lookups a piece of work makes. The engine has no such counter of its own, so the count is
// taken by wrapping the engine's read at link time: link with quelvin_count_ini_lookups(target)
// (cmake/IniLookupCounter.cmake) and add tests/support/IniLookupCounter.cpp to the target.

#include <cstdint>

namespace testsupport {

uint64_t IniLookups();

}  // namespace testsupport
