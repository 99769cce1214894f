#pragma once
// Library-wide values that outlive the link object (the parameter exports work after Cleanup).

#include <atomic>
#include <cstdint>

namespace m2link {

// The target (first inflation) pressure limit that Upload applies; 160 at load.
extern std::atomic<uint16_t> TargetPressureParam;
// The time-dither switch that Upload sends at its end; 1 at load.
extern std::atomic<uint8_t> TimeDitherParam;

}  // namespace m2link
