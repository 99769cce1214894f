#include "monitor/savers/ReadingDays.h"

namespace quelvin {

std::vector<TDateTime> DaysForward(std::span<const int> minutesOfDay, TDateTime firstDay, int startMinute) {
    std::vector<TDateTime> days;
    days.reserve(minutesOfDay.size());
    TDateTime day = firstDay;
    int previous = startMinute;
    for (const int minute : minutesOfDay) {
        if (minute < previous) day += 1.0;
        previous = minute;
        days.push_back(day);
    }
    return days;
}

std::vector<TDateTime> DaysBackFrom(std::span<const int> minutesOfDay, TDateTime latest) {
    if (minutesOfDay.empty()) return {};
    DateTimeParts parts;
    DecodeDateTime(latest, parts);
    TDateTime lastDay = 0;
    TryEncodeDate(parts.Year, parts.Month, parts.Day, lastDay);
    // A reading at hh:mm is not after hh:mm:ss of the same day.
    if (minutesOfDay.back() > parts.Hour * 60 + parts.Minute) lastDay -= 1.0;
    // The walk forward from day 0 gives each reading's distance from the first; the last one is then put
    // on its day and the others before it by that distance.
    std::vector<TDateTime> days = DaysForward(minutesOfDay, 0.0);
    const TDateTime shift = lastDay - days.back();
    for (TDateTime& day : days) day += shift;
    return days;
}

}  // namespace quelvin
