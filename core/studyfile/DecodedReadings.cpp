#include "core/studyfile/DecodedReadings.h"

#include <algorithm>

namespace quelvin {

const TDecodedReading* TDecodedReadings::Find(int32_t n) const {
    if (n < 1) return nullptr;
    // Readings are nearly always stored 1..Count without gaps: entry n - 1 is reading n.
    const auto at = static_cast<std::size_t>(n - 1);
    if (at < Stored.size() && Stored[at].Number == n) return &Stored[at];
    const auto it =
        std::lower_bound(Stored.begin(), Stored.end(), n,
                         [](const TDecodedReading& e, int32_t number) { return e.Number < number; });
    return it != Stored.end() && it->Number == n ? &*it : nullptr;
}

}  // namespace quelvin
