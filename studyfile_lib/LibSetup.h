#pragma once
// What the library does once in its host and beside every export: the installation's keys from the
// settings file in the library's own folder, and the optional failure log named by QVP_DLL_LOG. The library
// writes nothing else outside the study files: no standard output or error, no other log.

#include <string_view>

namespace quelvin::qvp {

// The first call reads section "Keys" of "quelcfg32.ini" beside the library, when that file is there, and
// installs "Field Key", "Field IV" and "Exchange Pass Phrase" (absent or empty: the compiled default).
// Later calls do nothing. Call it with the library's lock held.
void StartLibrary();

// Appends "hh:mm:ss <export>: <message>" to the file QVP_DLL_LOG names; nothing when it is unset, empty or
// cannot be written. Never raises.
void LogFailure(std::string_view exportName, std::string_view message) noexcept;

}  // namespace quelvin::qvp
