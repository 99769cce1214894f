#pragma once
// Decimal numbers padded to a width, as the older study format writes them.
#include <string>

namespace quelvin {

// The decimal text with two blanks in front for every character short of `width` (7, 3 gives 4 blanks + "7").
std::string IntToStrPadded(int value, int width);

}  // namespace quelvin
