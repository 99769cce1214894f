#include "core/text/DateTime.h"

#include "core/text/Exceptions.h"
#include "core/text/SysUtils.h"

#include <cmath>
#include <ctime>

namespace quelvin {
namespace {

// 1970-01-01 as a day number.
constexpr int64_t UnixEpochDay = 25569;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    value = static_cast<double>(DaysFromCivil(year, month, day) + UnixEpochDay);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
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
    if (!TryEncodeTime(hour, minute, second, msec, value)) throw EConvertError("Invalid argument to time encode");
    return value;
}

bool DecodeDateTime(TDateTime value, DateTimeParts& parts) {
    parts = DateTimeParts{};
    // Checked before the multiplication so that the rounding never sees a value it cannot hold.
    if (!std::isfinite(value) || value <= MinDateTime - 1.0 || value >= MaxDateTime + 1.0) return false;
    const int64_t total = RoundHalfEven(value * static_cast<double>(MSecsPerDay));
    const int64_t days = total / MSecsPerDay;  // truncates towards zero, as the day part of a negative value does
    int64_t ms = total % MSecsPerDay;
    if (ms < 0) ms = -ms;
    if (days < static_cast<int64_t>(MinDateTime) || days > static_cast<int64_t>(MaxDateTime)) return false;
    int64_t y = 0, m = 0, d = 0;
    CivilFromDays(days - UnixEpochDay, y, m, d);
    parts.Year = static_cast<uint16_t>(y);
    parts.Month = static_cast<uint16_t>(m);
    parts.Day = static_cast<uint16_t>(d);
    parts.Hour = static_cast<uint16_t>(ms / 3600000);
    parts.Minute = static_cast<uint16_t>(ms / 60000 % 60);
    parts.Second = static_cast<uint16_t>(ms / 1000 % 60);
    parts.MSec = static_cast<uint16_t>(ms % 1000);
    // Day 0 (1899-12-30) was a Saturday.
    parts.DayOfWeek = static_cast<uint16_t>(((days % 7) + 7 + 6) % 7 + 1);
    return true;
}

bool DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& minute, uint16_t& second, uint16_t& msec) {
    DateTimeParts p;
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
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    TDateTime date = 0, time = 0;
    // A leap second (tm_sec 60) is shown as the last second of its minute.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date)) return 0;
    TryEncodeTime(local.tm_hour, local.tm_min, second, static_cast<int>(ts.tv_nsec / 1000000), time);
    return date + time;
}

std::string DateTimeToIniText(TDateTime value) {
    DateTimeParts p;
    if (!DecodeDateTime(value, p)) return {};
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
