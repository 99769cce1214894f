#pragma once
// Date-times as the stored files know them: a double counting days since 1899-12-30, the fraction being the
// time of day. Every decode rounds the whole value to integer milliseconds (half to even) before it splits
// it, so 23:59:59.9996 becomes midnight of the next day instead of showing hour 24.

#include <cstdint>
#include <string>

namespace quelvin {

using TDateTime = double;

// Day number of 0001-01-01 and the last millisecond of 9999-12-31: the range every routine here accepts.
inline constexpr double MinDateTime = -693593.0;
inline constexpr double MaxDateTime = 2958465.99999999;

inline constexpr int64_t MSecsPerDay = 86400000;

// Proleptic Gregorian calendar, years 1..9999. False (and `value` untouched) for an impossible date or time.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value);
// As above, raising EConvertError "Invalid argument to date encode" / "... time encode" instead.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);

// The parts of a date-time after rounding to whole milliseconds. A negative value counts its days back
// from 1899-12-30 and its fraction forward from midnight, as the runtime library did (-1.25 is 12/29 06:00).
struct DateTimeParts {
    uint16_t Year = 0, Month = 0, Day = 0;
    uint16_t Hour = 0, Minute = 0, Second = 0, MSec = 0;
    uint16_t DayOfWeek = 0;  // 1 = Sunday .. 7 = Saturday
};

// False for NaN, infinities and values outside years 1..9999; every part is then 0.
bool DecodeDateTime(TDateTime value, DateTimeParts& parts);
bool DecodeDateTime(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& hour,
                    uint16_t& minute, uint16_t& second, uint16_t& msec);
bool DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day);
bool DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec);

// The local wall-clock time to the millisecond.
TDateTime Now();

// The fixed text form of date-times in the ini files: "mm/dd/yyyy hh:nn", always with "/" and ":", seconds
// dropped after the millisecond rounding; a time of day alone shows as "12/30/1899 hh:nn". The empty text
// for a value that cannot be formatted (NaN, year outside 1..9999). StrToDateTimeFmt reads it back.
std::string DateTimeToIniText(TDateTime value);
inline constexpr const char* IniDateTimeFormat = "mm/dd/yyyy hh:nn";

}  // namespace quelvin
