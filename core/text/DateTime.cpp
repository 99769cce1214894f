/*
 * Converts between calendar parts and the day-count double, using std::chrono::sys_days as the
 * calendar shifted by the day number of 1970-01-01. Encoding checks the ranges before any chrono
 * type is built; the Encode forms throw EConvertError where the Try forms return false. Each
 * decode goes through DecodeDateTime with DateTimeParts, which rounds to whole milliseconds and
 * splits days from time of day; the narrower decodes copy out its fields. Now reads the realtime
 * clock through localtime_r, and DateTimeToIniText writes the ini form from the decoded parts.
 */
#include "core/text/DateTime.h"

#include "core/text/Exceptions.h"
#include "core/text/SysUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace quelvin {
namespace {

// 1970-01-01 (the epoch of std::chrono::sys_days) as a day number.
constexpr int64_t UnixEpochDay = 25569;

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    // Checked before the calendar types see them: they keep month and day in one byte.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // ok() rejects days past the end of their month, such as 2023-02-29 or April 31.
    if (!date.ok()) return false;
    // sys_days counts from 1970-01-01, so adding 25569 moves the count to the 1899-12-30 origin:
    // 1970-01-02 is 1 + 25569 = 25570, and earlier dates than 1899-12-30 come out negative.
    value = static_cast<double>(std::chrono::sys_days{date}.time_since_epoch().count() + UnixEpochDay);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    // 06:00:00.000 is 21,600,000 ms, which is 0.25 of the 86,400,000 ms day.
    const int64_t ms = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    value = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value)) throw EConvertError("Invalid argument to date encode");
    return value;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime value = 0;
    if (!TryEncodeTime(hour, minute, second, msec, value))
        throw EConvertError("Invalid argument to time encode");
    return value;
}

bool DecodeDateTime(TDateTime value, DateTimeParts& parts) {
    parts = DateTimeParts{};
    // Checked before the multiplication so that the rounding never sees a value it cannot hold.
    if (!std::isfinite(value) || value <= MinDateTime - 1.0 || value >= MaxDateTime + 1.0) return false;
    // -1.25 becomes -108,000,000 ms; the division below gives -1 day and a remainder of
    // -21,600,000, whose size is 06:00.
    const int64_t total = RoundHalfEven(value * static_cast<double>(MSecsPerDay));
    const int64_t days =
        total / MSecsPerDay;  // truncates towards zero, as the day part of a negative value does
    int64_t ms = total % MSecsPerDay;
    // The fraction of a negative value counts forward from midnight, so only its size matters.
    if (ms < 0) ms = -ms;
    // The earlier check leaves a day of slack on each side, and rounding can carry 9999-12-31
    // 23:59:59.9996 into the next day, so the day count is checked again here.
    if (days < static_cast<int64_t>(MinDateTime) || days > static_cast<int64_t>(MaxDateTime)) return false;
    const std::chrono::sys_days date{std::chrono::days{days - UnixEpochDay}};
    const std::chrono::year_month_day ymd{date};
    parts.Year = static_cast<uint16_t>(static_cast<int>(ymd.year()));
    parts.Month = static_cast<uint16_t>(static_cast<unsigned>(ymd.month()));
    parts.Day = static_cast<uint16_t>(static_cast<unsigned>(ymd.day()));
    parts.Hour = static_cast<uint16_t>(ms / 3600000);
    parts.Minute = static_cast<uint16_t>(ms / 60000 % 60);
    parts.Second = static_cast<uint16_t>(ms / 1000 % 60);
    parts.MSec = static_cast<uint16_t>(ms % 1000);
    // c_encoding gives 0 for Sunday, so adding 1 yields the 1..7 numbering.
    parts.DayOfWeek = static_cast<uint16_t>(std::chrono::weekday{date}.c_encoding() + 1);
    return true;
}

bool DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& minute, uint16_t& second, uint16_t& msec) {
    DateTimeParts p;
    // On failure the parts are all 0, and those zeros are still copied out.
    const bool ok = DecodeDateTime(value, p);
    year = p.Year;
    month = p.Month;
    day = p.Day;
    hour = p.Hour;
    minute = p.Minute;
    second = p.Second;
    msec = p.MSec;
    return ok;
}

bool DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day) {
    DateTimeParts p;
    const bool ok = DecodeDateTime(value, p);
    year = p.Year;
    month = p.Month;
    day = p.Day;
    return ok;
}

bool DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec) {
    DateTimeParts p;
    const bool ok = DecodeDateTime(value, p);
    hour = p.Hour;
    minute = p.Minute;
    second = p.Second;
    msec = p.MSec;
    return ok;
}

TDateTime Now() {
    // localtime_r splits the whole seconds in the local zone; the milliseconds come from tv_nsec.
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    TDateTime date = 0, time = 0;
    // A leap second (tm_sec 60) is shown as the last second of its minute.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    // tm_year counts from 1900 and tm_mon from 0.
    if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date)) return 0;
    // With the second clamped to 59 and tv_nsec below one second, giving at most 999 ms, the time
    // parts stay in range.
    TryEncodeTime(local.tm_hour, local.tm_min, second, static_cast<int>(ts.tv_nsec / 1000000), time);
    return date + time;
}

std::string DateTimeToIniText(TDateTime value) {
    DateTimeParts p;
    // A value that cannot be decoded gives the empty text, not a zero date.
    if (!DecodeDateTime(value, p)) return {};
    // Writes exactly two digits for 0..99, which is why the year is split into century and last
    // two digits: 2024 as "20" then "24".
    auto two = [](std::string& out, int n) {
        out += static_cast<char>('0' + n / 10);
        out += static_cast<char>('0' + n % 10);
    };
    std::string text;
    text.reserve(16);
    two(text, p.Month);
    text += '/';
    two(text, p.Day);
    text += '/';
    two(text, p.Year / 100);
    two(text, p.Year % 100);
    text += ' ';
    two(text, p.Hour);
    text += ':';
    two(text, p.Minute);
    return text;
}

}  // namespace quelvin
