/*
 * Turns a study's awake, asleep and optional special period into the monitor's eight start-time
 * entries. The periods are laid into a TSchedule and walked from a chosen starting period. The
 * entries are then shifted so that a free slot yields a leading 00:00 entry, and special kinds are
 * folded into their neighbours.
 */
#include "monitor/merlo2/M2Schedule.h"

#include "monitor/Schedule.h"

namespace quelvin {

namespace {

// Hour 24 and interval 128 mark a free entry; 255 means no interval code.
constexpr uint8_t kFreeHour = 24;
constexpr uint8_t kFreeInterval = 128;
constexpr uint8_t kNoInterval = 255;
constexpr uint8_t kAwake = 0, kAsleep = 1, kSpecial = 2;

void SetStart(TM2ScheduleEntry& entry, int minute) {
    entry.Hour = static_cast<uint8_t>(minute / 60);
    entry.Minute = static_cast<uint8_t>(minute % 60);
}

}  // namespace

uint8_t IntervalCode(int minutes) {
    // The code is the interval's position in the monitor's list.
    static constexpr std::array<int, 9> kMinutes = {5, 10, 15, 20, 30, 45, 60, 90, 120};
    for (std::size_t code = 0; code < kMinutes.size(); ++code) {
        if (kMinutes[code] == minutes) return static_cast<uint8_t>(code);
    }
    return kNoInterval;
}

M2Schedule BuildSchedule(const M2ScheduleValues& v) {
    M2Schedule entries{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = TM2ScheduleEntry{static_cast<uint8_t>(i), kFreeHour, 0, kFreeInterval, kAwake, 0};
    }

    TSchedule day;
    day.SetPeriod({v.AwakeTime, v.AsleepTime, 0, kAwake, IntervalCode(v.AwakeInterval)});
    day.SetPeriod({v.AsleepTime, v.AwakeTime, 1, kAsleep, IntervalCode(v.AsleepInterval)});
    if (TSchedule::TimeToMinute(v.SpecialStart) != TSchedule::TimeToMinute(v.SpecialEnd)) {
        day.SetPeriod({v.SpecialStart, v.SpecialEnd, 2, kSpecial, IntervalCode(v.SpecialInterval)});
    }

    // Walk the periods from the first one that starts today, each entry taking a period's start.
    TSchedulePeriod p;
    day.FindPeriod(p, 0.0);
    // A period running across midnight has a start minute above its end minute (22:00 to 07:00
    // gives 1320 > 420). In that case the walk begins with the period found at its end.
    if (TSchedule::TimeToMinute(p.StartTime) > TSchedule::TimeToMinute(p.EndTime)) {
        day.FindPeriod(p, p.EndTime);
    }
    const int first = TSchedule::TimeToMinute(p.StartTime);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SetStart(entries[i], TSchedule::TimeToMinute(p.StartTime));
        TM2ScheduleEntry& next = entries[(i + 1) % entries.size()];
        next.Interval = p.Interval;
        next.Kind = p.Kind;
        // Back at the first start: the period ending there belongs to entry 0, and the walk stops.
        // Otherwise the loop bound ends it after eight entries.
        if (TSchedule::TimeToMinute(p.EndTime) == first) {
            entries[0].Interval = p.Interval;
            entries[0].Kind = p.Kind;
            break;
        }
        day.FindPeriod(p, p.EndTime);
    }

    // A period starting at midnight gives way to the 00:00 entry put first below.
    if (entries[0].Hour == 0 && entries[0].Minute == 0) {
        // The left shift drops the midnight entry and frees the last slot, so the right shift
        // below always follows and renumbers the indices.
        for (std::size_t i = 0; i + 1 < entries.size(); ++i) entries[i] = entries[i + 1];
        entries[7].Index = 7;
        entries[7].Hour = kFreeHour;
        entries[7].Interval = kFreeInterval;
    }

    // The monitor knows awake and asleep only.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Kind == kSpecial) entries[i].Kind = i == 0 ? kAsleep : entries[i - 1].Kind;
    }

    // Only a free last entry can be pushed off without losing a period.
    if (entries[7].Interval == kFreeInterval) {
        for (std::size_t i = entries.size() - 1; i > 0; --i) {
            entries[i] = entries[i - 1];
            entries[i].Index = static_cast<uint8_t>(i);
        }
        entries[0].Index = 0;
        entries[0].Hour = 0;
        entries[0].Minute = 0;
        entries[0].Interval = kNoInterval;
    }
    return entries;
}

}  // namespace quelvin
