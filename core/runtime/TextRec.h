#pragma once
// One item of a text layout from the language library: a text placed at (X, Y) in relative units.

#include <cstdint>
#include <string>

namespace quelvin {

struct TTextRec {
    std::string Text;
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Style = 0;      // bit 0 bold, bit 1 italic
    uint8_t Alignment = 0;  // 0 left, 1 centre, 2 right
};

}  // namespace quelvin
