#pragma once
// The item conventions of the program-study dialog's lists. Time lists: item 0 "none", item i the half hour
// (i - 1) * 30 minutes after midnight (1 = 00:00 ... 48 = 23:30). Interval lists: item 0 "none", items 1-9
// the minutes 5, 10, 15, 20, 30, 45, 60, 90, 120.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/DateTime.h"

namespace quelvin {

inline constexpr int TimeItemCount = 49;
inline constexpr int IntervalItemCount = 10;

// hour * 2 + 1, plus 1 at minute 30 (other minutes count as :00); 0 when that is not below `itemCount`.
int TimeToItem(TDateTime time, int itemCount = TimeItemCount);
// The time of item 1-48; item 0 ("none") and items outside the list give 00:00.
TDateTime ItemToTime(int item);

// Items 1-9 for 5, 10, 15, 20, 30, 45, 60, 90, 120 minutes; any other value 0.
int MinutesToIntervalItem(int minutes);
// The minutes of items 0-9 (item 0: 0); any other item 0.
int IntervalItemToMinutes(int item);

// The items of the special start and end lists: both 0 when the start equals the end (no special period).
std::pair<int, int> SpecialPeriodItems(TDateTime start, TDateTime end, int itemCount = TimeItemCount);

// The pressure list: the first item whose text contains the pressure written in decimal, else item 0.
int MaxPressureItem(const std::vector<std::string_view>& items, int pressure);
// The pressure an item's text stands for; nothing when the text is not a number.
std::optional<int> MaxPressureOfItem(std::string_view text);

}  // namespace quelvin
