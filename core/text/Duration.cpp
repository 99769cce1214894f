/*
 * Splits a day-count span into whole hours and minutes; it rounds the span to milliseconds first,
 * then rounds the seconds left over into the minutes.
 */
#include "core/text/Duration.h"

#include "core/text/SysUtils.h"

#include <cmath>

namespace quelvin {

bool DurationToHoursMinutes(TDateTime span, uint16_t& hours, uint16_t& minutes) {
    hours = 0;
    minutes = 0;
    // 65536 hours is beyond what the result holds; checked before the multiplication.
    if (!std::isfinite(span) || span > 65536.0 / 24.0 || span < -1.0) return false;
    const int64_t total = RoundHalfEven(span * static_cast<double>(MSecsPerDay));
    if (total < 0) return false;
    const int64_t seconds = total / 1000;
    int64_t h = seconds / 3600;
    // 30 s or more rounds the minute up: 59 min 40 s gives 59 + 1 = 60, which is carried into the
    // hour below.
    int64_t m = seconds / 60 % 60 + (seconds % 60 + 30) / 60;
    if (m == 60) {
        m = 0;
        ++h;
    }
    if (h > 0xFFFF) return false;
    hours = static_cast<uint16_t>(h);
    minutes = static_cast<uint16_t>(m);
    return true;
}

}  // namespace quelvin
