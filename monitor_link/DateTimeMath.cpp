/*
 * Bridges the library's date-time record and std::chrono, so validation, epoch seconds and
 * shifting by seconds all use the standard civil calendar with no time zone. AddSeconds goes
 * through ToEpochSeconds, which goes through IsPossibleDateTime, so an invalid record is caught
 * before any arithmetic.
 */
#include "monitor_link/DateTimeMath.h"

#include <chrono>

namespace m2link {

using namespace std::chrono;

namespace {

// The record is packed: its fields are copied out, never bound to references.
year_month_day DateOf(const TM2DateTime& t) {
    const int y = t.Year;
    const unsigned m = t.Month;
    const unsigned d = t.Day;
    return year_month_day{year{y}, month{m}, day{d}};
}

}  // namespace

bool IsPossibleDateTime(const TM2DateTime& t) {
    // ok() rejects months outside 1-12 and days past the month's end, such as 30 February or 29
    // February 2023.
    return DateOf(t).ok() && t.Hour < 24 && t.Minute < 60 && t.Second < 60;
}

std::optional<int64_t> ToEpochSeconds(const TM2DateTime& t) {
    if (!IsPossibleDateTime(t)) return std::nullopt;
    const int64_t h = t.Hour;
    const int64_t m = t.Minute;
    const int64_t s = t.Second;
    const sys_seconds at = sys_days{DateOf(t)} + hours{h} + minutes{m} + seconds{s};
    return at.time_since_epoch().count();
}

TM2DateTime AddSeconds(const TM2DateTime& t, int64_t delta) {
    const auto start = ToEpochSeconds(t);
    // An impossible input is returned unchanged rather than moved.
    if (!start) return t;
    const sys_seconds at{seconds{*start + delta}};
    // floor, not a truncating cast, keeps times before 1970 on the right day: epoch second -1
    // gives 31 December 1969, 23:59:59.
    const sys_days dayStart = floor<days>(at);
    const year_month_day date{dayStart};
    const hh_mm_ss<seconds> clock{at - dayStart};
    // Starting from a copy of t keeps every field that is not overwritten below.
    TM2DateTime out = t;
    out.Year = static_cast<uint16_t>(static_cast<int>(date.year()));
    out.Month = static_cast<uint16_t>(static_cast<unsigned>(date.month()));
    out.Day = static_cast<uint16_t>(static_cast<unsigned>(date.day()));
    out.Hour = static_cast<uint16_t>(clock.hours().count());
    out.Minute = static_cast<uint16_t>(clock.minutes().count());
    out.Second = static_cast<uint16_t>(clock.seconds().count());
    return out;
}

}  // namespace m2link
