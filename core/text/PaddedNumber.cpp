/*
 * Pads a decimal number on the left with two blanks for every character it falls short of the
 * width.
 */
#include "core/text/PaddedNumber.h"

#include <charconv>

namespace quelvin {

std::string IntToStrPadded(int value, int width) {
    char buffer[16];
    std::string digits(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    // A width of zero or less pads nothing, and "-5" at width 3 counts its sign: one short, two
    // blanks.
    if (width > 0 && digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, 2 * (static_cast<std::size_t>(width) - digits.size()), ' ');
    return digits;
}

}  // namespace quelvin
