#pragma once
// Packed BCD bytes as the monitors store dates and times.
#include <cstdint>

namespace quelvin {

// High nibble * 10 + low nibble, unchecked (0x1A gives 20).
int BCDToInt(uint8_t value);
// (n div 10) * 16 + n mod 10 for n in 0..99.
uint8_t IntToBCD(int value);

}  // namespace quelvin
