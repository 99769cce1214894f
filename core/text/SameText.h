#pragma once
// Comparing texts without regard to ASCII case.
#include <string_view>

namespace quelvin {

// Equal after ASCII upper-casing; other bytes compare as they are.
bool SameTextNoCase(std::string_view a, std::string_view b);

}  // namespace quelvin
