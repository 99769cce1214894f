#pragma once
// A study day minute by minute: which reading period (0-7) each minute belongs to, with an interval code and
// a kind (0 awake, 1 asleep, 2 special) per period. The program-study dialogs turn their awake, asleep and
// special periods into the monitor's schedule entries through it.

#include <array>
#include <cstdint>

#include "core/text/DateTime.h"

namespace quelvin {

// A period of the day. Only the time of day of StartTime and EndTime counts.
struct TSchedulePeriod {
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    uint8_t Period = 0;
    uint8_t Kind = 0;
    uint8_t Interval = 0;
};

class TSchedule {
public:
    static constexpr int MinutesPerDay = 1440;
    static constexpr int PeriodCount = 8;

    TSchedule() { Clear(); }

    // Every minute back to period 0; the intervals and kinds stay.
    void Clear();
    // Stores the period's interval code and kind and marks its minutes, start included and end excluded;
    // a period whose end is earlier than its start runs past midnight, one whose start equals its end marks
    // nothing. Later marks overwrite earlier ones.
    void SetPeriod(const TSchedulePeriod& p);
    // The whole unbroken run of minutes around `time`, across midnight included; a day of one period is
    // 00:00 to 00:00.
    void FindPeriod(TSchedulePeriod& p, TDateTime time) const;

    // Minute m of the day as a time (minute 1440 is 00:00 again); m must not be negative.
    static TDateTime MinuteToTime(int m);
    // Hour * 60 + minute of the time of day; seconds are ignored.
    static int TimeToMinute(TDateTime t);
    static bool IsValidPeriod(int n) { return n >= 0 && n < PeriodCount; }

    // Periods outside 0-7 are ignored; reading one gives interval 255 and kind 0.
    void SetInterval(int n, uint8_t code);
    void SetKind(int n, uint8_t kind);
    uint8_t GetInterval(int n) const;
    uint8_t GetKind(int n) const;

    // The period of minute m (0-1439).
    uint8_t PeriodAt(int m) const { return day_.at(static_cast<std::size_t>(m)); }

private:
    std::array<uint8_t, MinutesPerDay> day_{};
    std::array<uint8_t, PeriodCount> intervals_{};
    std::array<uint8_t, PeriodCount> kinds_{};
};

}  // namespace quelvin
