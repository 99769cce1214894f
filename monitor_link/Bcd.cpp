/*
 * Converts between numbers 0-99 and packed BCD bytes.
 */
#include "monitor_link/Bcd.h"

namespace m2link {

// Example: 142 becomes 42, then 0x42.
uint8_t ToBcd(unsigned n) {
    n %= 100;
    return static_cast<uint8_t>((n / 10) * 16 + n % 10);
}

uint8_t FromBcd(uint8_t bcd) {
    return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F));
}

}  // namespace m2link
