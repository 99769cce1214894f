#pragma once
// Packed BCD, one decimal digit per half byte, as the monitor stores times and dates.

#include <cstdint>

namespace m2link {

// (n div 10) * 16 + n mod 10; n is taken modulo 100.
uint8_t ToBcd(unsigned n);
// High half * 10 + low half, digits above 9 taken as they come.
uint8_t FromBcd(uint8_t bcd);

}  // namespace m2link
