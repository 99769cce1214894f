#pragma once
// The memory image a program-study run writes into the first-generation monitor: the combo mappings of the
// program-study dialog, the schedule check, and the builder of header, schedule, patient texts and the
// precomputed timetable of reading slots. Pure: the present time is passed in.
//
// Time combos hold half-hour steps. The awake and asleep combos lack the list's first item: index i is
// i div 2 hours, plus 30 minutes when i is odd. The special-period combos have every item: index 0 is "no
// special period", index i > 0 is (i - 1) div 2 hours, plus 30 minutes when i - 1 is odd. Interval combos:
// minutes {0, 5, 10, 15, 20, 30, 45, 60, 90, 120}, the awake and asleep combos without the first item.

#include "core/text/DateTime.h"
#include "monitor/merlo1/M1Memory.h"

#include <string>

namespace quelvin {

// The dialog's choices as its combos and edits hold them.
struct TM1UploadValues {
    int AwakeTimeIndex = 0;
    int AsleepTimeIndex = 0;
    int SpecialStartIndex = 0;
    int SpecialEndIndex = 0;
    int AwakeIntervalIndex = 0;
    int AsleepIntervalIndex = 0;
    int SpecialIntervalIndex = 0;
    int DisplayIndex = 0;  // 0 off, 1 on
    int MaxPressure = 0;   // mmHg, 50-305
    int TestHours = 0;
    std::string PatientName;  // Windows-1252 bytes; cut at 32
    std::string PatientID;    // cut at 16
};

// The time of day of a combo index, in minutes after midnight; 0 for index 0.
int IndexToTime(int index, bool special);
// (1 if special) + hour x 2 + (1 if minute = 30); 0 when that is at or beyond `itemCount`.
int TimeToIndex(int hour, int minute, bool special, int itemCount);
// The minutes of an interval combo index; 0 outside the table.
int IndexToInterval(int index, bool special);
// 5, 10, 15, 20, 30, 45, 60, 90, 120 to 0-8 (plus 1 when special); anything else 0.
int IntervalToIndex(int minutes, bool special);

// Whether the minute of the day lies in [start, end) on the 24-hour circle; start = end is the whole day.
bool InDailySpan(int minuteOfDay, int start, int end);
// The first reading: now + 10 minutes.
TDateTime FirstReadingTime(TDateTime now);
// A time-slot record for `time` (day of month, hour, minute) into slot `slot` of `block`.
void EncodeSlot(TM1Memory& image, int block, int slot, TDateTime time);

// 0 when the schedule is accepted, else the number of the text that refuses it: 394 awake = asleep; 395 a
// special start without an end; 396 a special period without an interval; 397 special start = end; 514 the
// timetable (from `now`) would leave no room for the second stream within block 247. Raises text 15 for an
// interval of 0 minutes.
int CheckSchedule(const TM1UploadValues& values, TDateTime now);

// Zeroes blocks 8-247, then writes the timetable of slots from `now` + 10 minutes with its date markers,
// the schedule (block 1), the patient texts (blocks 2-4) and the header (block 0). Blocks 5-7 stay as held.
// Raises text 15 for an interval of 0, text 514 (writing nothing) when the timetable does not fit, and
// "Maximum pressure %d is outside 50-305." for a pressure header byte 7 cannot hold.
void BuildMemoryImage(TM1Memory& image, const TM1UploadValues& values, TDateTime now);

}  // namespace quelvin
