/*
 * Keeps a day as one period number per minute, plus each period's interval code and kind.
 * SetPeriod paints a period's minutes, and FindPeriod recovers the run of equal minutes around a
 * time, wrapping past midnight. Seconds are dropped.
 */
#include "monitor/Schedule.h"

#include <algorithm>

namespace quelvin {

namespace {

constexpr int kLastMinute = TSchedule::MinutesPerDay - 1;

}  // namespace

void TSchedule::Clear() {
    day_.fill(0);
}

void TSchedule::SetPeriod(const TSchedulePeriod& p) {
    SetInterval(p.Period, p.Interval);
    SetKind(p.Period, p.Kind);
    const auto s = static_cast<std::size_t>(TimeToMinute(p.StartTime));
    const auto e = static_cast<std::size_t>(TimeToMinute(p.EndTime));
    if (s < e) {
        std::fill(day_.begin() + static_cast<std::ptrdiff_t>(s),
                  day_.begin() + static_cast<std::ptrdiff_t>(e), p.Period);
    } else if (s > e) {
        std::fill(day_.begin(), day_.begin() + static_cast<std::ptrdiff_t>(e), p.Period);
        std::fill(day_.begin() + static_cast<std::ptrdiff_t>(s), day_.end(), p.Period);
    }
}

void TSchedule::FindPeriod(TSchedulePeriod& p, TDateTime time) const {
    const int m = TimeToMinute(time);
    const uint8_t period = PeriodAt(m);
    p.Period = period;
    p.Interval = GetInterval(period);
    p.Kind = GetKind(period);

    int first = m;
    while (first > 0 && PeriodAt(first - 1) == period) --first;
    // Example: period 22:00–06:00, time 03:00 (m 180). first walks back to 0, the evening scan
    // sets it to 1320, last climbs to 1439 and then wraps to 359, and ++last gives 06:00.
    if (first == 0) {
        // The run reaches midnight: it may have begun in the evening.
        for (int k = kLastMinute; k > m && PeriodAt(k) == period; --k) first = k;
    }
    int last = first;
    while (last < kLastMinute && PeriodAt(last + 1) == period) ++last;
    if (last == kLastMinute) {
        for (int k = 0; k <= first && PeriodAt(k) == period; ++k) last = k;
    }
    const bool wholeDay = std::all_of(day_.begin(), day_.end(), [period](uint8_t v) { return v == period; });
    if (!wholeDay) ++last;  // the end is the first minute after the run
    // A whole-day period ends the scans with first equal to last, so it is reported as
    // 00:00–00:00.
    if (first == last) first = last = 0;
    p.StartTime = MinuteToTime(first);
    p.EndTime = MinuteToTime(last);
}

// Minute 1440, the end of a run that stops at 23:59, wraps through % 24 to 00:00.
TDateTime TSchedule::MinuteToTime(int m) {
    return EncodeTime((m / 60) % 24, m % 60, 0, 0);
}

int TSchedule::TimeToMinute(TDateTime t) {
    uint16_t hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(t, hour, minute, second, msec);
    return hour * 60 + minute;
}

void TSchedule::SetInterval(int n, uint8_t code) {
    if (IsValidPeriod(n)) intervals_[static_cast<std::size_t>(n)] = code;
}

void TSchedule::SetKind(int n, uint8_t kind) {
    if (IsValidPeriod(n)) kinds_[static_cast<std::size_t>(n)] = kind;
}

uint8_t TSchedule::GetInterval(int n) const {
    // An invalid period number reads as interval 255 and kind 0. The setters ignore it.
    return IsValidPeriod(n) ? intervals_[static_cast<std::size_t>(n)] : uint8_t{255};
}

uint8_t TSchedule::GetKind(int n) const {
    return IsValidPeriod(n) ? kinds_[static_cast<std::size_t>(n)] : uint8_t{0};
}

}  // namespace quelvin
