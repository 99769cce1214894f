/*
 * Keeps the clock as a base date and time plus the caller's moment it belongs to. At adds the
 * whole seconds elapsed since that moment by the chosen calendar. Set, SetHeld and Advance each
 * re-base the clock, so later readings continue from the value then shown.
 */
#include "tools/simcore/DeviceClock.h"

namespace simcore {

bool DeviceClock::IsLeapYear(int year, bool oldRule) {
    // Under the old rule, 2010 gives 0 & 3 = 0, a leap year, while 2012 gives 2 & 3 = 2, not one.
    if (oldRule) return ((year % 10) & 3) == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DeviceClock::DaysInMonth(int year, int month, bool oldRule) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    if (month == 2 && IsLeapYear(year, oldRule)) return 29;
    return days[month - 1];
}

DeviceDateTime DeviceClock::AddSeconds(DeviceDateTime value, int64_t seconds, bool oldRule) {
    // Zero or negative amounts leave the value unchanged; this also covers a time before the base
    // moment in At.
    if (seconds <= 0) return value;
    // Example: 23:59:30 plus 45 seconds gives 86415, which is one day and 15 seconds, so 00:00:15
    // on the next day.
    int64_t total = value.Hour * 3600LL + value.Minute * 60LL + value.Second + seconds;
    int64_t days = total / 86400;
    total %= 86400;
    value.Hour = static_cast<int>(total / 3600);
    value.Minute = static_cast<int>(total / 60 % 60);
    value.Second = static_cast<int>(total % 60);
    // Days are stepped one at a time so that each month end and the leap rule are applied.
    while (days-- > 0) {
        if (value.Day < DaysInMonth(value.Year, value.Month, oldRule)) {
            ++value.Day;
            continue;
        }
        value.Day = 1;
        if (++value.Month > 12) {
            value.Month = 1;
            ++value.Year;
        }
    }
    return value;
}

void DeviceClock::Set(const DeviceDateTime& value, Nanos at) {
    base_ = value;
    baseAt_ = at;
}

DeviceDateTime DeviceClock::At(Nanos time) const {
    if (held_) return base_;
    // Integer division drops any partial second since the base moment.
    const int64_t elapsed = (time - baseAt_).count() / 1'000'000'000LL;
    return AddSeconds(base_, elapsed, oldLeapRule_);
}

void DeviceClock::SetHeld(bool held, Nanos at) {
    base_ = At(at);
    baseAt_ = at;
    held_ = held;
}

void DeviceClock::Advance(Nanos by, Nanos at) {
    base_ = AddSeconds(At(at), by.count() / 1'000'000'000LL, oldLeapRule_);
    baseAt_ = at;
}

}  // namespace simcore
