#pragma once
// What a programmed study asks a simulated monitor to measure: a day of periods, each with its start, the
// minutes between its readings and the kind the monitor stores with them (awake, asleep, as the model
// counts them), and the moments of the readings it asks for between two times of the monitor's clock. Every
// simulated monitor takes its readings by this schedule, so a test checks a download against it.

#include "tools/simcore/DeviceClock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace simcore {

struct SchedulePeriod {
    int Start = 0;     // minute of the day, 0-1439
    int Interval = 0;  // minutes between readings; 0: none in this period
    int Kind = 0;      // stored with each reading of the period (the model's own numbers)
    bool operator==(const SchedulePeriod&) const = default;
};

struct ScheduledReading {
    DeviceDateTime When;
    int Kind = 0;
    bool operator==(const ScheduledReading&) const = default;
};

class StudySchedule {
public:
    // No periods: no readings.
    StudySchedule() = default;
    // Each period runs from its start to the next one's (the last over midnight to the first's); a single
    // period runs the whole day from its start. Of two periods with one start the later given counts, and
    // neighbours with the same interval and kind are one period (the earlier's start). Raises
    // std::invalid_argument for a start outside 0-1439 or an interval below 0.
    explicit StudySchedule(std::vector<SchedulePeriod> periods);

    // "07:00/20,22:00/30": periods as start/interval, each optionally "/kind" ("07:00/20/1"; kind 0 when
    // absent). Raises std::invalid_argument naming what is wrong.
    static StudySchedule Parse(std::string_view text);
    // The form Parse reads, kinds always written.
    std::string ToText() const;

    // In order of their starts.
    const std::vector<SchedulePeriod>& Periods() const { return periods_; }
    bool Empty() const { return periods_.empty(); }

    // The readings after `from` up to and including `to`, in time order. A period reads at its start and
    // every interval after it while before its end, so its times are fixed by the clock, not by when the
    // study began. The calendar is the Gregorian one.
    std::vector<ScheduledReading> Between(const DeviceDateTime& from, const DeviceDateTime& to) const;

private:
    std::vector<SchedulePeriod> periods_;
};

// Seconds from 0001-01-01 00:00:00 of the Gregorian calendar, and back: a linear time for comparing and
// stepping moments of a monitor's clock.
int64_t SecondsOf(const DeviceDateTime& value);
DeviceDateTime DateTimeOfSeconds(int64_t seconds);

}  // namespace simcore
