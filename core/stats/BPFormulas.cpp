/*
 * Plain arithmetic shared by the views: MAP for 120/80 is 280 / 3 = 93.33, rounded to 93; RPP is
 * left unrounded; PP is clamped to 32 bits; rounding to multiples is computed in 64 bits.
 */
#include "core/stats/BPFormulas.h"

#include "core/text/SysUtils.h"

#include <algorithm>
#include <limits>

namespace quelvin {

int32_t CalcMAP(int32_t sys, int32_t dia) {
    return static_cast<int32_t>(RoundHalfEven((static_cast<double>(sys) + 2.0 * dia) / 3.0));
}

double CalcRPP(int32_t sys, int32_t hr) {
    return static_cast<double>(sys) * hr / 1000.0;
}

int32_t CalcPP(int32_t sys, int32_t dia) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{sys} - dia, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t RoundToMultiple(int32_t a, int32_t b) {
    // 64-bit, so -b and a + b cannot overflow.
    const int64_t a64 = a, b64 = b;
    int64_t result = a64;
    if (b64 < 0)
        result = a64 - a64 % -b64;
    else if (b64 > 0)
        result = a64 + b64 - a64 % b64;
    return static_cast<int32_t>(std::clamp<int64_t>(result, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace quelvin
