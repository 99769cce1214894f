#pragma once
// Which delimiter code the export page stores: a stored 0 would make the export write NUL bytes between
// cells.

#include <cstdint>

namespace quelvin {

inline constexpr int32_t TabDelimiter = 9;

// `checkedCode` is the checked delimiter button's character, 0 when none is checked. With none checked the
// code that was loaded stays, a 0 becoming Tab.
constexpr int32_t DelimiterToStore(int32_t checkedCode, int32_t loadedCode) {
    if (checkedCode != 0) return checkedCode;
    return loadedCode != 0 ? loadedCode : TabDelimiter;
}

}  // namespace quelvin
