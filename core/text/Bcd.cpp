#include "core/text/Bcd.h"

namespace quelvin {

int BCDToInt(uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0F);
}

// Computed in 64 bits: values outside 0..99 keep the formula's low 8 bits without overflowing an int.
uint8_t IntToBCD(int value) {
    const int64_t wide = value;
    return static_cast<uint8_t>((wide / 10 * 16 + wide % 10) & 0xFF);
}

}  // namespace quelvin
