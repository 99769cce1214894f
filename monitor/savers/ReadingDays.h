#pragma once
// The day of each second-generation reading. The monitor keeps only a reading's time of day, in the order
// it took them: a reading earlier in the day than the one before it was taken on a later day, and one in the
// same minute on the same day.

#include "core/text/DateTime.h"

#include <span>
#include <vector>

namespace quelvin {

// Forward from a known start: the first reading is on `firstDay` (a whole day) unless its minute of the day
// is below `startMinute` (the study start's), and each later reading moves one day on whenever its minute is
// below the one before it. Minutes past 1439 (a damaged record's hour) count as they are.
std::vector<TDateTime> DaysForward(std::span<const int> minutesOfDay, TDateTime firstDay,
                                   int startMinute = 0);

// Without a known start: the latest days that keep the readings in that order and put the last one not
// after `latest` (a date and time, to the minute). Each reading keeps its time of day; the last one falls on
// `latest`'s day when its minute is not after `latest`'s, else on the day before.
std::vector<TDateTime> DaysBackFrom(std::span<const int> minutesOfDay, TDateTime latest);

}  // namespace quelvin
