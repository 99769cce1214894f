#include "core/crypto/ConstantTime.h"

#include <cstddef>

namespace quelvin {

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    unsigned diff = a.size() == b.size() ? 0U : 1U;
    for (std::size_t i = 0; i < n; ++i) {
        // Past the end of the shorter text compare against 0; the length difference already counts.
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    // Keep the compiler from cutting the loop short.
    volatile unsigned result = diff;
    return result == 0;
}

}  // namespace quelvin
