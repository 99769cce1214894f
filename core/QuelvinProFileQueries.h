#pragma once
// Values derived from the current test of a study file rather than read as one stored value: whether a
// reading falls in the awake period or the first hour, counts by validity and period, extremes, reading
// times and the study's duration. Each call reads the file's shared document afresh, so a write through any
// object on the file is seen by the next query.
//
// These are operations of `TQuelvinProFile`; until the class declares them they take the study file as their
// first argument.
//
// A reading that cannot be read (not stored, wrong checksum, another test's tag) is skipped by every counter
// and extreme: it is neither valid nor measured, neither awake nor asleep.

#include "core/DateTime.h"

#include <cstdint>

namespace quelvin {

class TQuelvinProFile;

// Whether reading n lies in the awake period, by minutes of the day: with awake start w and asleep start s,
// w <= t < s when w < s, otherwise t < s or t >= w (equal starts: always awake). Raises what reading it
// raises.
bool IsReadingAwake(TQuelvinProFile& file, int32_t n);

// Readings of status 0 (invalid false) or of any other status (invalid true), counting 1 for each that is
// awake when `awake` is set and 1 for each that is asleep when `asleep` is set.
int32_t CountReadings(TQuelvinProFile& file, bool invalid, bool awake, bool asleep);

// Kinds of CountMeasurements and CountValidReadings; any other kind counts nothing.
enum : int { qkAll = 0, qkAwake = 1, qkAsleep = 2, qkFirstHour = 3 };
// Readings of status 0, 1 or 2 (event markers left out) of the kind.
int32_t CountMeasurements(TQuelvinProFile& file, int kind);
// Readings of status 0 of the kind.
int32_t CountValidReadings(TQuelvinProFile& file, int kind);

// Extremes over the readings of status 0; 0 when there is none.
int32_t GetMaxSys(TQuelvinProFile& file);
int32_t GetMinDia(TQuelvinProFile& file);
int32_t GetMinHR(TQuelvinProFile& file);

// The date and time of reading n. EConvertError for a stored date or time that is none; raises what reading
// it raises.
TDateTime GetReadingTime(TQuelvinProFile& file, int32_t n);
// The time of reading 1; the test's end date when the test has no readings.
TDateTime GetFirstReadingTime(TQuelvinProFile& file);
// The first reading time + 1 hour, or the test's end date when that is earlier. An end date of 0 means the
// test has none.
TDateTime GetFirstHourEnd(TQuelvinProFile& file);
// Whether 1 <= n <= Count and first reading time <= the reading's time < first-hour end, in whole
// milliseconds. Never raises: any failure gives false.
bool IsFirstHourReading(TQuelvinProFile& file, int32_t n) noexcept;

// End date - begin date when both are set, else 0.
TDateTime GetTestSpan(TQuelvinProFile& file);
// The span as whole hours (days * 24 + hours) and minutes, the seconds dropped after rounding to whole
// milliseconds; whether the span is greater than 0. A span of 65536 hours or more gives 0, 0 and false.
bool GetStudyDuration(TQuelvinProFile& file, uint16_t& hours, uint16_t& minutes);

}  // namespace quelvin
