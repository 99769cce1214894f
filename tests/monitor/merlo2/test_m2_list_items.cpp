// The item conventions of the program-study dialog's time, interval and pressure lists.
#include "monitor/merlo2/M2ListItems.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace quelvin;

namespace {

// A time of day with no date part, as the list items use.
TDateTime At(int hour, int minute) {
    return EncodeTime(hour, minute, 0, 0);
}

}  // namespace

TEST(M2ListItems, TimesToItemsAndBack) {
    struct Case {
        int hour, minute, item;
    };
    // Item 1 is 00:00 and each item adds half an hour, so 12:30 is 12 * 2 + 1 + 1 = 26.
    for (const Case c : {Case{0, 0, 1}, Case{0, 30, 2}, Case{7, 0, 15}, Case{12, 30, 26}, Case{23, 30, 48}}) {
        EXPECT_EQ(TimeToItem(At(c.hour, c.minute)), c.item) << c.hour << ":" << c.minute;
        EXPECT_EQ(ItemToTime(c.item), At(c.hour, c.minute)) << c.item;
    }
    // Minutes other than :30 count as :00; seconds and the date do not count.
    EXPECT_EQ(TimeToItem(At(7, 15)), 15);
    // 07:45 falls to 07:00, item 15, rather than rounding up.
    EXPECT_EQ(TimeToItem(At(7, 45)), 15);
    // The date and the 59 seconds are ignored, so 07:30 gives 15 + 1 = 16.
    EXPECT_EQ(TimeToItem(EncodeDate(2026, 12, 13) + EncodeTime(7, 30, 59, 0)), 16);
    // Item 0 ("none") and items outside the list stand for 00:00.
    EXPECT_EQ(ItemToTime(0), 0.0);
    EXPECT_EQ(ItemToTime(49), 0.0);
    EXPECT_EQ(ItemToTime(-1), 0.0);
}

TEST(M2ListItems, ATimePastTheListGivesItemZero) {
    // The second argument is the list's item count. A list of 48 items ends with item 47 at 23:00,
    // so 23:30 has no item and gives 0.
    EXPECT_EQ(TimeToItem(At(23, 30), 48), 0);  // a list that ends at 23:00
    EXPECT_EQ(TimeToItem(At(23, 0), 48), 47);
    // A list holding only the "none" item, or no items at all, maps every time to 0.
    EXPECT_EQ(TimeToItem(At(0, 0), 1), 0);  // "none" only
    EXPECT_EQ(TimeToItem(At(0, 0), 0), 0);  // an empty list
}

TEST(M2ListItems, IntervalsToItemsAndBack) {
    const std::vector<int> minutes = {0, 5, 10, 15, 20, 30, 45, 60, 90, 120};
    for (int item = 0; item < static_cast<int>(minutes.size()); ++item) {
        // Item n is the nth entry of this minutes table, in both directions.
        EXPECT_EQ(IntervalItemToMinutes(item), minutes[static_cast<std::size_t>(item)]) << item;
        EXPECT_EQ(MinutesToIntervalItem(minutes[static_cast<std::size_t>(item)]), item) << item;
    }
    // Minute values not in the table, including negatives, fall back to item 0.
    for (int other : {1, 25, 999, -5}) EXPECT_EQ(MinutesToIntervalItem(other), 0) << other;
    for (int outside : {-1, 10, 11}) EXPECT_EQ(IntervalItemToMinutes(outside), 0) << outside;
}

TEST(M2ListItems, SpecialStartEqualToEndShowsNoPeriod) {
    EXPECT_EQ(SpecialPeriodItems(At(12, 0), At(12, 0)), std::make_pair(0, 0));
    EXPECT_EQ(SpecialPeriodItems(0.0, 0.0), std::make_pair(0, 0));
    // Start and end map to their own items: 12:00 is 25 and 13:30 is 28, while 23:00 to 01:00
    // gives 47 and 3.
    EXPECT_EQ(SpecialPeriodItems(At(12, 0), At(13, 30)), std::make_pair(25, 28));
    EXPECT_EQ(SpecialPeriodItems(At(23, 0), At(1, 0)), std::make_pair(47, 3));
}

TEST(M2ListItems, PressureItems) {
    const std::vector<std::string_view> items = {"160", "180", "200", "220", "240", "260", "280", "300"};
    // The item is the index of the entry equal to the pressure's text, so 170, which falls between
    // entries, gives 0.
    EXPECT_EQ(MaxPressureItem(items, 220), 3);
    EXPECT_EQ(MaxPressureItem(items, 300), 7);
    EXPECT_EQ(MaxPressureItem(items, 170), 0);  // not in the list
    EXPECT_EQ(MaxPressureItem({}, 220), 0);
    EXPECT_EQ(MaxPressureOfItem("220"), 220);
    // Only a string that is the number alone parses; a unit suffix or empty text gives no value.
    EXPECT_EQ(MaxPressureOfItem("220 mmHg"), std::nullopt);
    EXPECT_EQ(MaxPressureOfItem(""), std::nullopt);
}
