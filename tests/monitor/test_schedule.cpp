// The minute map of a study day and the eight schedule entries built from the awake, asleep and special
// periods.
#include "monitor/Schedule.h"
#include "monitor/merlo2/M2Schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

// At gives a time of day with zero seconds and milliseconds.
TDateTime At(int hour, int minute) {
    return EncodeTime(hour, minute, 0, 0);
}

// HhMm goes through TimeToMinute, so seconds and any date drop out; minute 435 gives 435 / 60 = 7
// and 435 % 60 = 15, that is "07:15".
std::string HhMm(TDateTime t) {
    const int m = TSchedule::TimeToMinute(t);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", m / 60, m % 60);
    return text;
}

// An entry as "hh:mm code kind", or "24 code kind" for a free one; index and valid bytes are left out
// because the monitor link rewrites them.
std::string Shown(const TM2ScheduleEntry& e) {
    char text[32];
    // Hour 24 marks a free entry, and its minute is not shown.
    if (e.Hour == 24) {
        std::snprintf(text, sizeof text, "24 %d %d", e.Interval, e.Kind);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d %d %d", e.Hour, e.Minute, e.Interval, e.Kind);
    }
    return text;
}

std::vector<std::string> Shown(const M2Schedule& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(Shown(e));
    return out;
}

}  // namespace

// The expected entries show that each entry carries the interval code and kind of the stretch that
// ends at its time. The entry at 00:00 carries 255, and the first "24" entry closes the day. The
// remaining entries are "24 128 0". In "day and night", 00:00-07:00 runs at 45 minutes (code 5,
// kind 1), 07:00-22:00 at 20 (code 3, kind 0), and 22:00-24:00 at 45 again.
TEST(BuildSchedule, TurnsThePeriodsIntoEightEntries) {
    struct Case {
        const char* name;
        M2ScheduleValues values;
        std::vector<std::string> entries;
    };
    const std::vector<Case> cases = {
        {"day and night",
         {At(7, 0), At(22, 0), 0, 0, 20, 45, 0},
         {"00:00 255 1", "07:00 5 1", "22:00 3 0", "24 5 1", "24 128 0", "24 128 0", "24 128 0", "24 128 0"}},
        {"awake from midnight",
         {At(0, 0), At(8, 0), 0, 0, 20, 45, 0},
         {"00:00 255 0", "08:00 3 0", "24 5 1", "24 128 0", "24 128 0", "24 128 0", "24 128 0", "24 128 0"}},
        {"special period at noon",
         {At(7, 0), At(22, 0), At(12, 0), At(13, 0), 20, 45, 10},
         {"00:00 255 1", "07:00 5 1", "12:00 3 0", "13:00 1 0", "22:00 3 0", "24 5 1", "24 128 0",
          "24 128 0"}},
        {"awake across midnight",
         {At(22, 0), At(6, 0), 0, 0, 20, 45, 0},
         {"00:00 255 0", "06:00 3 0", "22:00 5 1", "24 3 0", "24 128 0", "24 128 0", "24 128 0", "24 128 0"}},
        // A special period whose start equals its end is not programmed, whatever its interval.
        {"empty special period",
         {At(7, 0), At(22, 0), At(12, 0), At(12, 0), 20, 45, 10},
         {"00:00 255 1", "07:00 5 1", "22:00 3 0", "24 5 1", "24 128 0", "24 128 0", "24 128 0", "24 128 0"}},
        // Across midnight the special period's kind comes from the asleep entry before it, and its end
        // splits the asleep period.
        {"special period across midnight",
         {At(7, 0), At(22, 0), At(23, 0), At(1, 0), 20, 45, 60},
         {"00:00 255 1", "01:00 6 1", "07:00 5 1", "22:00 3 0", "23:00 5 1", "24 6 1", "24 128 0",
          "24 128 0"}},
    };
    // Each entry's interval code comes from IntervalCode, so 20, 45, 10 and 60 appear as 3, 5, 1
    // and 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const M2Schedule entries = BuildSchedule(c.values);
        EXPECT_EQ(Shown(entries), c.entries);
        for (const auto& e : entries) {
            // A special stretch takes the kind of the stretch it lies in: 0 in the noon case and 1
            // across midnight.
            EXPECT_NE(e.Kind, 2) << "no special kind reaches the monitor";
            EXPECT_EQ(e.Valid, 0);
        }
    }
}

// Code 2 is 15 minutes. The single stretch runs from 00:00 to the closing "24" entry.
TEST(BuildSchedule, OnePeriodAllDay) {
    // Awake equal to asleep: the whole day is the awake period.
    const M2Schedule entries = BuildSchedule({At(8, 0), At(8, 0), 0, 0, 15, 45, 0});
    EXPECT_EQ(Shown(entries), (std::vector<std::string>{"00:00 255 0", "24 2 0", "24 128 0", "24 128 0",
                                                        "24 128 0", "24 128 0", "24 128 0", "24 128 0"}));
}

// Only the nine listed intervals map, to codes 0 to 8 in that order. Any other value, including
// 25, 0 and negatives, gives 255.
TEST(IntervalCode, MapsTheMonitorsIntervals) {
    const std::vector<std::pair<int, int>> codes = {{5, 0},   {10, 1},   {15, 2},  {20, 3},
                                                    {30, 4},  {45, 5},   {60, 6},  {90, 7},
                                                    {120, 8}, {25, 255}, {0, 255}, {-5, 255}};
    for (const auto& [minutes, code] : codes) EXPECT_EQ(IntervalCode(minutes), code) << minutes;
}

// With nothing marked, every minute belongs to period 0, so its run is the whole day and starts
// and ends at 00:00. The preset Period 5 shows that FindPeriod overwrites it.
TEST(Schedule, FindPeriodOnADayOfOnePeriod) {
    TSchedule day;
    day.SetInterval(0, 4);
    for (int minute : {0, 1, 719, 1439}) {
        TSchedulePeriod p;
        p.Period = 5;
        day.FindPeriod(p, TSchedule::MinuteToTime(minute));
        EXPECT_EQ(HhMm(p.StartTime), "00:00") << minute;
        EXPECT_EQ(HhMm(p.EndTime), "00:00") << minute;
        EXPECT_EQ(p.Period, 0);
        EXPECT_EQ(p.Interval, 4);
    }
}

// The 23:30 period overwrites the tail of the 22:00 period. Period 1 is therefore found as two
// runs, 22:00-23:30 and 00:00-07:00, which do not join across midnight.
TEST(Schedule, FindPeriodFindsARunWholeFromAnyMinuteInside) {
    TSchedule day;
    day.SetPeriod({At(7, 0), At(22, 0), 0, 0, 3});
    day.SetPeriod({At(22, 0), At(7, 0), 1, 1, 5});
    day.SetPeriod({At(23, 30), At(0, 0), 2, 2, 6});  // up to midnight, not past it
    struct Case {
        int from, to;  // minutes, `to` exclusive
        const char* start;
        const char* end;
        int period;
    };
    const std::vector<Case> cases = {
        {420, 1320, "07:00", "22:00", 0},
        {1320, 1410, "22:00", "23:30", 1},
        {1410, 1440, "23:30", "00:00", 2},
        {0, 420, "00:00", "07:00", 1},
    };
    for (const Case& c : cases) {
        for (int minute = c.from; minute < c.to; ++minute) {
            TSchedulePeriod p;
            // Thirty seconds into each minute still finds the same run.
            day.FindPeriod(p, TSchedule::MinuteToTime(minute) + 30.0 / 86400.0);  // seconds do not count
            ASSERT_EQ(HhMm(p.StartTime), c.start) << minute;
            ASSERT_EQ(HhMm(p.EndTime), c.end) << minute;
            ASSERT_EQ(p.Period, c.period) << minute;
            // Kind equals the period here only because each SetPeriod above passed the same number
            // for both.
            ASSERT_EQ(p.Kind, c.period) << minute;
        }
    }

    // A run across midnight is found whole from both sides of it.
    TSchedule night;
    night.SetPeriod({At(7, 0), At(22, 0), 0, 0, 3});
    night.SetPeriod({At(22, 0), At(7, 0), 1, 1, 5});
    // Here the 22:00 period reaches midnight unbroken, so every minute outside 07:00-22:00 gives
    // the one run 22:00-07:00.
    for (int minute = 0; minute < 1440; ++minute) {
        if (minute >= 420 && minute < 1320) continue;
        TSchedulePeriod p;
        night.FindPeriod(p, TSchedule::MinuteToTime(minute));
        ASSERT_EQ(HhMm(p.StartTime), "22:00") << minute;
        ASSERT_EQ(HhMm(p.EndTime), "07:00") << minute;
        ASSERT_EQ(p.Interval, 5) << minute;
        ASSERT_EQ(p.Kind, 1) << minute;
    }
}

// The end is exclusive and a later period overwrites an earlier one. Period 3 covers minutes 600
// to 659, and period 5 covers 660 to 779. At 780 (13:00) the minute is unmarked and gives period
// 0.
TEST(Schedule, MarksLaterPeriodsOverEarlierOnesAndClears) {
    TSchedule day;
    day.SetPeriod({At(10, 0), At(12, 0), 3, 0, 1});
    day.SetPeriod({At(11, 0), At(11, 0), 4, 0, 1});  // start equal to end marks nothing
    day.SetPeriod({At(11, 0), At(13, 0), 5, 0, 1});
    EXPECT_EQ(day.PeriodAt(599), 0);
    EXPECT_EQ(day.PeriodAt(600), 3);
    EXPECT_EQ(day.PeriodAt(659), 3);
    EXPECT_EQ(day.PeriodAt(660), 5);
    EXPECT_EQ(day.PeriodAt(779), 5);
    EXPECT_EQ(day.PeriodAt(780), 0);
    day.Clear();
    for (int m = 0; m < TSchedule::MinutesPerDay; ++m) ASSERT_EQ(day.PeriodAt(m), 0) << m;
}

// Periods 0 to 7 are kept, and the setters ignore period 8. Its getters then give 255 for the
// interval and 0 for the kind.
TEST(Schedule, PeriodNumbersBeyondSevenAreIgnored) {
    TSchedule day;
    day.SetInterval(7, 8);
    day.SetKind(7, 1);
    day.SetInterval(8, 3);
    day.SetKind(8, 1);
    EXPECT_EQ(day.GetInterval(7), 8);
    EXPECT_EQ(day.GetKind(7), 1);
    EXPECT_EQ(day.GetInterval(8), 255);
    EXPECT_EQ(day.GetKind(8), 0);
    EXPECT_TRUE(TSchedule::IsValidPeriod(7));
    EXPECT_FALSE(TSchedule::IsValidPeriod(8));
}

TEST(Schedule, MinutesAndTimes) {
    // TimeToMinute drops the seconds and any date, so 07:15:59.999 is minute 435.
    // MinuteToTime(1440) comes back as 0.0, that is midnight.
    EXPECT_EQ(TSchedule::TimeToMinute(EncodeTime(7, 15, 59, 999)), 435);
    EXPECT_EQ(TSchedule::TimeToMinute(EncodeDate(2026, 12, 13) + At(23, 59)), 1439);
    EXPECT_EQ(HhMm(TSchedule::MinuteToTime(1439)), "23:59");
    EXPECT_EQ(TSchedule::MinuteToTime(1440), 0.0);
    EXPECT_EQ(TSchedule::MinuteToTime(435), At(7, 15));
}
