#pragma once
// Values derived from the current test of a study file rather than read as one stored value: whether a
// reading falls in the awake period or the first hour, counts by validity and period, extremes, reading
// times and the study's duration. Each call reads the file's shared document as it stands, so a write through
// any object on the file is seen by the next query; the readings come decoded once per version of the file
// (TQuelvinProFile::DecodedReadings), not once per query.
//
// The operations are declared in `TQuelvinProFile` (core/studyfile/QuelvinProFile.h) and defined in
// QuelvinProFileQueries.cpp.
//
// A reading that cannot be read (not stored, wrong checksum, another test's tag) is skipped by every counter
// and extreme: it is neither valid nor measured, neither awake nor asleep. The counters and extremes walk the
// readings the test's section holds, never every number up to a stored count (a count is input).

#include "core/studyfile/BPRec.h"
#include "core/text/DateTime.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace quelvin {

// Kinds of TQuelvinProFile::CountMeasurements and CountValidReadings; any other kind counts nothing.
enum : int { qkAll = 0, qkAwake = 1, qkAsleep = 2, qkFirstHour = 3 };

// The starts of a test's awake and asleep periods, as times of day (TQuelvinProFile::GetPeriodStarts).
struct PeriodStarts {
    TDateTime Wake = 0;
    TDateTime Sleep = 0;
};

// Places readings by a test's period starts, compared as minutes of the day: with awake start w and asleep
// start s, a reading at t is awake when w <= t < s for w < s, otherwise when t < s or t >= w (equal starts:
// always awake). Made once, it answers for any number of readings already read.
class AwakeRule {
public:
    explicit AwakeRule(const PeriodStarts& starts);
    bool IsAwake(const TBPRec& rec) const;

private:
    int awake_;
    int asleep_;
};

// A test's first hour, [first reading time, first-hour end) in whole milliseconds
// (TQuelvinProFile::GetFirstHour). Empty when either end cannot be made: it then holds no reading.
class FirstHourRule {
public:
    FirstHourRule() = default;
    FirstHourRule(int64_t beginMSecs, int64_t endMSecs) : bounds_(std::make_pair(beginMSecs, endMSecs)) {}
    bool Empty() const { return !bounds_; }
    // Whether the reading's date and time lie inside; false for a stored date or time that is none.
    bool Contains(const TBPRec& rec) const;

private:
    std::optional<std::pair<int64_t, int64_t>> bounds_;
};

}  // namespace quelvin
