#include "graphs/model/TimeSteps.h"

#include <cmath>

namespace quelvin {

namespace {

constexpr double kHoursPerDay = 24.0;
// Under a millisecond, in hours: a start on the hour that the date-time's binary fraction puts a hair
// below it still counts as that hour.
constexpr double kHourSlack = 1e-7;

// The marks of a step of `hours` from the mark at or before `first` up to `last`.
int64_t MarksBetween(int64_t first, int64_t last, int32_t hours) {
    const int64_t from = first - ((first % hours) + hours) % hours;
    return last < from ? 0 : (last - from) / hours + 1;
}

}  // namespace

int64_t HourNumber(TDateTime t) {
    return static_cast<int64_t>(std::llround(t * kHoursPerDay));
}

bool IsStepMark(int64_t hourNumber, int32_t hours) {
    return hours > 0 && hourNumber % hours == 0;
}

int32_t GridStepHours(TDateTime start, TDateTime end) {
    if (!std::isfinite(start) || !std::isfinite(end) || !(end > start)) return TimeStepHours.front();
    // The first column is the whole hour at or before the start, the last the one at or before the end.
    const auto first = static_cast<int64_t>(std::floor(start * kHoursPerDay + kHourSlack));
    const auto last = static_cast<int64_t>(std::floor(end * kHoursPerDay + kHourSlack));
    for (const int32_t hours : TimeStepHours)
        if (MarksBetween(first, last, hours) <= MaxGridColumns) return hours;
    return TimeStepHours.back();
}

int32_t MinorStepHours(int32_t hours) {
    int32_t minor = 0;
    for (const int32_t step : TimeStepHours)
        if (step < hours && hours % step == 0) minor = step;
    return minor;
}

}  // namespace quelvin
