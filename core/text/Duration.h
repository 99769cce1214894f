#pragma once
// A span of time as whole hours and minutes.
#include <cstdint>
#include "core/text/DateTime.h"

namespace quelvin {

// Whole hours (days * 24 + hours) and minutes of a span, the seconds rounded into the minutes with a carry
// into the hours (59 min 40 s gives the next hour, 0 min). False, with both 0, for a negative, NaN or too
// long span.
bool DurationToHoursMinutes(TDateTime span, uint16_t& hours, uint16_t& minutes);

}  // namespace quelvin
