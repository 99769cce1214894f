#pragma once
// The second-generation monitor's reading schedule: the awake, asleep and optional special period of the
// program-study dialog turned into the monitor's eight schedule entries.

#include <array>

#include "core/text/DateTime.h"
#include "monitor_link/include/m2dllprj.h"

namespace quelvin {

using M2Schedule = std::array<TM2ScheduleEntry, 8>;

// The seven schedule values of a study, as the settings "M2UPL Awake Time" ... "M2UPL Special Interval"
// hold them: times of day and intervals in minutes.
struct M2ScheduleValues {
    TDateTime AwakeTime = 0;
    TDateTime AsleepTime = 0;
    TDateTime SpecialStart = 0;
    TDateTime SpecialEnd = 0;
    int AwakeInterval = 0;
    int AsleepInterval = 0;
    int SpecialInterval = 0;
};

// The monitor's code of a reading interval in minutes (5:0, 10:1, 15:2, 20:3, 30:4, 45:5, 60:6, 90:7,
// 120:8); any other value 255.
uint8_t IntervalCode(int minutes);

// The eight entries, free ones with hour 24 and interval code 128. Each entry holds the start of one period
// with the interval code and kind of the period that ends there; the first is 00:00 with code 255 whenever an
// entry is free. A special period whose start equals its end is not programmed, and no entry carries kind 2
// (special): it takes the kind of the entry before it. The index bytes count 0-7; the monitor link sorts the
// entries and rewrites them when it programs them.
M2Schedule BuildSchedule(const M2ScheduleValues& values);

}  // namespace quelvin
