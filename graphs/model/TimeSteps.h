#pragma once
// The steps of the time axis's labels and of the dot grid's columns, chosen from the span so that a graph of
// hours and one of weeks both read: hours first, then days. A step of h hours marks the whole hours whose
// number since the date-time origin is a multiple of h, so the marks of a step below a day fall on the hours
// of the day that are multiples of it, and those of a step of days on midnights.

#include "core/text/DateTime.h"

#include <array>
#include <cstdint>

namespace quelvin {

// Every step the axis and the grid may take, in hours, shortest first.
inline constexpr std::array<int32_t, 11> TimeStepHours = {1, 2, 3, 4, 6, 12, 24, 48, 72, 168, 336};

// Up to this span the grid keeps a column every hour; longer spans take the shortest step that fits the
// span into this many columns.
inline constexpr int32_t MaxGridColumns = 81;

// The whole hours since the date-time origin of `t`, rounded to the nearest hour.
int64_t HourNumber(TDateTime t);

// True when the whole hour `hourNumber` is a mark of a step of `hours`.
bool IsStepMark(int64_t hourNumber, int32_t hours);

// The grid's column step: one hour while StartTime..EndTime needs at most MaxGridColumns hour columns, else
// the shortest step of TimeStepHours whose marks in the span are at most that many.
int32_t GridStepHours(TDateTime start, TDateTime end);

// The longest step of TimeStepHours below `hours` that divides it; 0 for the shortest step.
int32_t MinorStepHours(int32_t hours);

}  // namespace quelvin
