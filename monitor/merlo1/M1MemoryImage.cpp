/*
 * Builds the upload image from the dialog's combo choices and maps combo indices to and from times
 * and intervals. WalkTimetable is the core: it steps from the first reading by the interval in
 * force at each time of day, placing one time-slot record per reading after a date marker at block
 * 8 slot 0 and a second marker at the first month change, and returns the block after the last one
 * used. CheckSchedule and BuildMemoryImage run it without an image to count blocks;
 * BuildMemoryImage then runs it again to write. Both runs take the same path, since the image only
 * decides whether records are written.
 */
#include "monitor/merlo1/M1MemoryImage.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"
#include "monitor/merlo1/M1Codec.h"

#include <array>

namespace quelvin {

namespace {

// Index 0 is 0 minutes; the awake and asleep combos start at 5 because IndexToInterval adds 1 for
// them.
constexpr std::array<int, 10> kIntervalMinutes = {0, 5, 10, 15, 20, 30, 45, 60, 90, 120};
constexpr int kMinutesPerDay = 24 * 60;
// One minute as a fraction of a day, the step of the time arithmetic below.
constexpr double kMinute = 1.0 / kMinutesPerDay;

// Where the timetable's next record goes: slot r (0-2) of block q.
struct SlotCursor {
    int Q = kM1FirstRecordBlock;
    int R = 1;  // slot 0 of block 8 is kept for the first date marker
    void Advance() {
        // Slots run 0, 1, 2, then the next block: after block 8 slot 2 comes block 9 slot 0.
        R = (R + 1) % 3;
        if (R == 0) ++Q;
    }
};

TM1DecodedRecord Marker(uint16_t year, uint16_t month, int linkBlock, int linkOffset) {
    TM1DecodedRecord marker;
    marker.Kind = m1kDateMarker;
    marker.Year = year;
    marker.Month = month;
    // Byte 0 takes the linked block and byte 4 the linked slot's byte offset in it (1, 6 or 11).
    marker.MarkerByte0 = static_cast<uint8_t>(linkBlock);
    marker.MarkerByte4 = static_cast<uint8_t>(linkOffset);
    return marker;
}

DateTimeParts PartsOf(TDateTime time) {
    DateTimeParts parts;
    DecodeDateTime(time, parts);
    return parts;
}

// The timetable of the first stream from `now`. With an image it writes the slots and markers there (never
// outside blocks 0-247); without one it only counts. Gives the block after the last one the stream uses,
// where the closing marker points; the second stream starts one block later.
int WalkTimetable(const TM1UploadValues& values, TDateTime now, TM1Memory* image) {
    const TDateTime first = FirstReadingTime(now);
    const DateTimeParts firstParts = PartsOf(first);
    // Whole 23-hour steps, then the rest, then one minute: the same number of minutes in the end.
    const long endMinute = static_cast<long>(values.TestHours) * 60 + 1;

    const bool special = values.SpecialStartIndex > 0;
    const int specialStart = special ? IndexToTime(values.SpecialStartIndex, true) : 0;
    const int specialEnd = values.SpecialEndIndex > 0 ? IndexToTime(values.SpecialEndIndex, true) : 0;
    int awake = IndexToTime(values.AwakeTimeIndex, false);
    int asleep = IndexToTime(values.AsleepTimeIndex, false);
    // With only asleep set, both times match, InDailySpan then covers the whole day and the asleep
    // interval holds all day; with only awake set, the asleep branch below never runs.
    if (values.AwakeTimeIndex > 0 && values.AsleepTimeIndex <= 0) asleep = awake;
    if (values.AsleepTimeIndex > 0 && values.AwakeTimeIndex <= 0) awake = asleep;

    const auto put = [image](int block, int slot, const TM1DecodedRecord& record) {
        // Markers past block 247 are skipped rather than reaching Block's out_of_range.
        if (image != nullptr && block <= kM1LastBlock) image->EncodeRecordAt(block, slot, record);
    };

    SlotCursor at;
    bool changeSeen = false;
    SlotCursor changeAt;
    DateTimeParts changeParts;
    for (long minute = 0; minute <= endMinute;) {
        const TDateTime t = first + static_cast<double>(minute) * kMinute;
        const DateTimeParts parts = PartsOf(t);
        // Only the first month change gets a marker; a walk crossing two month ends still has two
        // markers in all.
        if (parts.Month != firstParts.Month && !changeSeen) {
            changeSeen = true;
            changeAt = at;
            changeParts = parts;
            // The first marker is written now, linking to the slot kept for the change marker,
            // whose own link is known only at the end.
            put(kM1FirstRecordBlock, 0, Marker(firstParts.Year, firstParts.Month, at.Q, 1 + 5 * at.R));
            at.Advance();
        }
        // Slots past block 247 are not written but still advance the cursor, so the returned block
        // shows the overrun.
        if (image != nullptr && at.Q <= kM1LastBlock) EncodeSlot(*image, at.Q, at.R, t);
        at.Advance();

        const int ofDay = parts.Hour * 60 + parts.Minute;
        int interval = IndexToInterval(values.AwakeIntervalIndex, false);
        // The special period wins over asleep. With asleep 22:00 and awake 07:00, a reading at
        // 23:30 (1410) lies in [1320, 420) on the circle and takes the asleep interval.
        if (special && InDailySpan(ofDay, specialStart, specialEnd)) {
            interval = IndexToInterval(values.SpecialIntervalIndex, true);
        } else if (values.AsleepTimeIndex > 0 && InDailySpan(ofDay, asleep, awake)) {
            interval = IndexToInterval(values.AsleepIntervalIndex, false);
        }
        // An interval of 0 would never advance the minute, so the walk throws text 15 instead of
        // looping.
        if (interval <= 0) throw ResException(15);
        minute += interval;
    }
    // A partly used block counts as used: ending at block 20 slot 1 gives 21.
    if (at.R != 0) ++at.Q;

    if (changeSeen) {
        uint16_t month = changeParts.Month;
        // January of a year divisible by four gets 64 added, month 1 becoming 65.
        if (month == 1 && changeParts.Year % 4 == 0) month = static_cast<uint16_t>(month + 64);
        put(changeAt.Q, changeAt.R, Marker(changeParts.Year, month, at.Q, 1));
    } else {
        // Without a month change, block 8 slot 0 links straight to the block after the stream.
        put(kM1FirstRecordBlock, 0, Marker(firstParts.Year, firstParts.Month, at.Q, 1));
    }
    return at.Q;
}

}  // namespace

int IndexToTime(int index, bool special) {
    if (index <= 0) return 0;
    const int step = special ? index - 1 : index;
    // Awake index 15 is 7:30 (450); special index 15 is step 14, 7:00 (420).
    return (step / 2) * 60 + (step % 2 == 1 ? 30 : 0);
}

int TimeToIndex(int hour, int minute, bool special, int itemCount) {
    // 7:30 gives 15, or 16 when special; minutes other than 30 count as the full hour.
    const int index = (special ? 1 : 0) + hour * 2 + (minute == 30 ? 1 : 0);
    return index >= itemCount ? 0 : index;
}

int IndexToInterval(int index, bool special) {
    // Awake and asleep indices shift by one, so their index 0 is 5 minutes; special index 0 is 0
    // minutes.
    const int at = index + (special ? 0 : 1);
    if (at < 0 || at >= static_cast<int>(kIntervalMinutes.size())) return 0;
    return kIntervalMinutes[static_cast<size_t>(at)];
}

int IntervalToIndex(int minutes, bool special) {
    // Starting at 1 keeps 0 minutes from matching; 30 gives 4, or 5 when special.
    for (size_t i = 1; i < kIntervalMinutes.size(); ++i) {
        if (kIntervalMinutes[i] == minutes) return static_cast<int>(i) - 1 + (special ? 1 : 0);
    }
    return 0;
}

bool InDailySpan(int minuteOfDay, int start, int end) {
    if (start == end) return true;
    if (start < end) return minuteOfDay >= start && minuteOfDay < end;
    // A span across midnight: start 1320, end 420 takes 1320-1439 and 0-419.
    return minuteOfDay >= start || minuteOfDay < end;
}

TDateTime FirstReadingTime(TDateTime now) {
    return now + 10 * kMinute;
}

void EncodeSlot(TM1Memory& image, int block, int slot, TDateTime time) {
    const DateTimeParts parts = PartsOf(time);
    TM1DecodedRecord record;
    record.Kind = m1kTimeSlot;
    record.Day = parts.Day;
    record.Hour = parts.Hour;
    record.Minute = parts.Minute;
    image.EncodeRecordAt(block, slot, record);
}

int CheckSchedule(const TM1UploadValues& values, TDateTime now) {
    // Equal indices are refused, both 0 included.
    if (values.AwakeTimeIndex == values.AsleepTimeIndex) return 394;
    if (values.SpecialStartIndex > 0) {
        if (values.SpecialEndIndex <= 0) return 395;
        if (values.SpecialIntervalIndex <= 0) return 396;
        if (values.SpecialStartIndex == values.SpecialEndIndex) return 397;
    }
    // The +1 keeps a block for the second stream's start: a walk returning 247 is refused, 246 is
    // accepted. May throw text 15 from the walk.
    if (WalkTimetable(values, now, nullptr) + 1 > kM1LastBlock) return 514;
    return 0;
}

void BuildMemoryImage(TM1Memory& image, const TM1UploadValues& values, TDateTime now) {
    const int lastBlock = WalkTimetable(values, now, nullptr);
    // Both checks come before the first write, so either refusal leaves the image as it was.
    if (lastBlock + 1 > kM1LastBlock) throw ResException(514);
    if (values.MaxPressure < kM1MinPressure || values.MaxPressure > kM1MaxPressure) {
        throw Exception(Format("Maximum pressure %d is outside 50-305.", {values.MaxPressure}));
    }

    // Nothing of the last image may come back in the next download: another patient's readings.
    for (int b = kM1FirstRecordBlock; b <= kM1LastBlock; ++b) image.Block(b).Data.fill(0);
    // This walk writes and returns the same block as the counting one.
    const int q = WalkTimetable(values, now, &image);

    const auto hm = [](int minutes) {
        return std::array<uint8_t, 2>{static_cast<uint8_t>(minutes / 60), static_cast<uint8_t>(minutes % 60)};
    };
    int awake = IndexToTime(values.AwakeTimeIndex, false);
    int asleep = IndexToTime(values.AsleepTimeIndex, false);
    // The header words pack hour x 64 + minute from the times before the one-sided fix-up below,
    // 7:30 giving 478.
    const int awakeWord = (awake / 60) * 64 + awake % 60;
    const int asleepWord = (asleep / 60) * 64 + asleep % 60;
    // Block 1's schedule times, unlike the header words, take the fixed-up values.
    if (values.AwakeTimeIndex > 0 && values.AsleepTimeIndex <= 0) asleep = awake;
    if (values.AsleepTimeIndex > 0 && values.AwakeTimeIndex <= 0) awake = asleep;
    const int specialStart = values.SpecialStartIndex > 0 ? IndexToTime(values.SpecialStartIndex, true) : 0;
    const int specialEnd = values.SpecialEndIndex > 0 ? IndexToTime(values.SpecialEndIndex, true) : 0;
    // The special interval fills both the third and the fourth schedule entry.
    const auto specialInterval = static_cast<uint8_t>(IndexToInterval(values.SpecialIntervalIndex, true));

    TM1BlockData& schedule = image.Block(1).Data;
    const std::array<std::array<uint8_t, 2>, 4> times = {hm(awake), hm(asleep), hm(specialStart),
                                                         hm(specialEnd)};
    const std::array<uint8_t, 4> intervals = {
        static_cast<uint8_t>(IndexToInterval(values.AwakeIntervalIndex, false)),
        static_cast<uint8_t>(IndexToInterval(values.AsleepIntervalIndex, false)), specialInterval,
        specialInterval};
    // Four 3-byte entries of hour, minute and interval, for awake, asleep, special start and
    // special end, in bytes 0-11.
    for (size_t i = 0; i < 4; ++i) {
        schedule[3 * i] = times[i][0];
        schedule[3 * i + 1] = times[i][1];
        schedule[3 * i + 2] = intervals[i];
    }
    const int year = PartsOf(FirstReadingTime(now)).Year;
    // The first reading's year: year mod 100 in byte 12, year div 100 in byte 13.
    schedule[12] = static_cast<uint8_t>(year % 100);
    schedule[13] = static_cast<uint8_t>(year / 100);

    image.SetPatientID(values.PatientID);
    image.SetPatientName(values.PatientName);

    image.SetFirstStreamStart(kM1FirstRecordBlock);
    // The second stream starts one block after q, the first stream's end block.
    image.SetSecondStreamStart(static_cast<uint16_t>(q + 1));
    image.SetDisplaySwitch(static_cast<uint8_t>(values.DisplayIndex));
    image.SetHeaderByte6(0);
    // Its false return is ruled out by the range check above.
    image.SetMaxPressure(values.MaxPressure);
    image.SetAwakeWord(static_cast<uint16_t>(awakeWord));
    image.SetAsleepWord(static_cast<uint16_t>(asleepWord));
}

}  // namespace quelvin
