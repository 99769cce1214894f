#include "monitor_link/DateTimeMath.h"

#include <chrono>

namespace m2link {

using namespace std::chrono;

namespace {

year_month_day DateOf(const TM2DateTime& t) {
    return year_month_day{year{t.Year}, month{t.Month}, day{t.Day}};
}

}  // namespace

bool IsPossibleDateTime(const TM2DateTime& t) {
    return DateOf(t).ok() && t.Hour < 24 && t.Minute < 60 && t.Second < 60;
}

std::optional<int64_t> ToEpochSeconds(const TM2DateTime& t) {
    if (!IsPossibleDateTime(t)) return std::nullopt;
    const sys_seconds at = sys_days{DateOf(t)} + hours{t.Hour} + minutes{t.Minute} + seconds{t.Second};
    return at.time_since_epoch().count();
}

TM2DateTime AddSeconds(const TM2DateTime& t, int64_t delta) {
    const auto start = ToEpochSeconds(t);
    if (!start) return t;
    const sys_seconds at{seconds{*start + delta}};
    const sys_days dayStart = floor<days>(at);
    const year_month_day date{dayStart};
    const hh_mm_ss<seconds> clock{at - dayStart};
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
