#pragma once
// A monitor's real-time clock: set to a date and time at some moment, then running. The second generation's
// old secondary controllers treat a year as a leap year when (year mod 10) and 3 is 0, and so count days
// like 29 February 2010; the clock can keep that rule. Held, it stands still in the caller's time and moves
// only when a test moves it on (Advance): a virtual clock for studies that take a day to run.

#include "tools/simcore/SimTypes.h"

namespace simcore {

struct DeviceDateTime {
    int Year = 2024;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    bool operator==(const DeviceDateTime&) const = default;
};

class DeviceClock {
public:
    void SetOldLeapRule(bool on) { oldLeapRule_ = on; }
    bool OldLeapRule() const { return oldLeapRule_; }

    // Held from time `at` on: the clock does not run with the caller's time and shows what it showed then;
    // it changes only by Set and Advance. Not held, it runs on from there.
    void SetHeld(bool held, Nanos at);
    bool Held() const { return held_; }

    // The clock shows `value` at time `at` and runs from there.
    void Set(const DeviceDateTime& value, Nanos at);
    DeviceDateTime At(Nanos time) const;
    // At time `at` the clock jumps `by` (whole seconds, not below 0) forward, as if that much time had
    // passed.
    void Advance(Nanos by, Nanos at);

    static bool IsLeapYear(int year, bool oldRule);
    static int DaysInMonth(int year, int month, bool oldRule);
    // Whole seconds forward by the clock's calendar.
    static DeviceDateTime AddSeconds(DeviceDateTime value, int64_t seconds, bool oldRule);

private:
    bool oldLeapRule_ = false;
    bool held_ = false;
    DeviceDateTime base_{};
    Nanos baseAt_{};
};

}  // namespace simcore
