/*
 * Converts between the program-study dialog's list item numbers and the times, intervals and
 * pressures they stand for. Each function is a pure mapping, and input outside a list falls back
 * to item 0 or to a zero value rather than failing.
 */
#include "monitor/merlo2/M2ListItems.h"

#include <array>
#include <string>

#include "core/text/SysUtils.h"
#include "monitor/Schedule.h"

namespace quelvin {

namespace {

// Item i's minutes. Item 0 stands for "none", so the reverse lookup below starts at 1.
constexpr std::array<int, IntervalItemCount> kIntervalMinutes = {0, 5, 10, 15, 20, 30, 45, 60, 90, 120};

}  // namespace

int TimeToItem(TDateTime time, int itemCount) {
    const int minute = TSchedule::TimeToMinute(time);
    // For example, 07:30 is minute 450, giving 7 * 2 + 1 + 1 = 16. Both 07:45 and 07:00 give 15.
    const int item = (minute / 60) * 2 + 1 + (minute % 60 == 30 ? 1 : 0);
    return item < itemCount ? item : 0;
}

TDateTime ItemToTime(int item) {
    if (item < 1 || item >= TimeItemCount) return 0.0;
    return TSchedule::MinuteToTime((item - 1) * 30);
}

int MinutesToIntervalItem(int minutes) {
    for (std::size_t i = 1; i < kIntervalMinutes.size(); ++i) {
        if (kIntervalMinutes[i] == minutes) return static_cast<int>(i);
    }
    return 0;
}

int IntervalItemToMinutes(int item) {
    if (item < 0 || item >= IntervalItemCount) return 0;
    return kIntervalMinutes[static_cast<std::size_t>(item)];
}

std::pair<int, int> SpecialPeriodItems(TDateTime start, TDateTime end, int itemCount) {
    // Equal minutes mean there is no special period, so neither time is looked up.
    if (TSchedule::TimeToMinute(start) == TSchedule::TimeToMinute(end)) return {0, 0};
    return {TimeToItem(start, itemCount), TimeToItem(end, itemCount)};
}

int MaxPressureItem(const std::vector<std::string_view>& items, int pressure) {
    const std::string wanted = std::to_string(pressure);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].find(wanted) != std::string_view::npos) return static_cast<int>(i);
    }
    return 0;
}

std::optional<int> MaxPressureOfItem(std::string_view text) {
    int32_t value = 0;
    if (!TryStrToInt(text, value)) return std::nullopt;
    return value;
}

}  // namespace quelvin
