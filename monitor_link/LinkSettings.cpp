/*
 * Defines the two atomic library-wide settings with their load-time values.
 */
#include "monitor_link/LinkSettings.h"

namespace m2link {

std::atomic<uint16_t> TargetPressureParam{160};
std::atomic<uint8_t> TimeDitherParam{1};

}  // namespace m2link
