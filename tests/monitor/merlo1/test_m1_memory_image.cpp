// The memory image of a program-study run: timetable, date markers, schedule, header and the refusals.
#include "monitor/merlo1/M1Codec.h"
#include "monitor/merlo1/M1Memory.h"
#include "monitor/merlo1/M1MemoryImage.h"

#include "core/runtime/ResourceDLL.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace quelvin;
using testsupport::ToHex;

namespace {

// Every interval 20 minutes, no special period, awake 07:00, asleep 22:00.
TM1UploadValues Every20Minutes(int hours) {
    TM1UploadValues v;
    v.AwakeTimeIndex = 14;   // 07:00
    v.AsleepTimeIndex = 44;  // 22:00
    v.AwakeIntervalIndex = IntervalToIndex(20, false);
    v.AsleepIntervalIndex = IntervalToIndex(20, false);
    v.SpecialIntervalIndex = IntervalToIndex(20, true);
    v.DisplayIndex = 1;
    v.MaxPressure = 220;
    v.TestHours = hours;
    v.PatientName = "Jane Doe";
    v.PatientID = "P-17";
    return v;
}

TDateTime At(int year, int month, int day, int hour, int minute) {
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, 0, 0);
}

std::string Record(const TM1Memory& image, int block, int slot) {
    return ToHex(image.RecordBytes(block, slot));
}

// A memory full of 0xEE, as if another patient's study had been read or written last.
TM1Memory Stale() {
    TM1Memory image;
    for (int b = 0; b < kM1BlockCount; ++b) image.Block(b).Data.fill(0xEE);
    return image;
}

uint16_t SlotWord(int day, int hour, int minute) {
    return static_cast<uint16_t>(day * 2048 + hour * 64 + minute);
}

std::string SlotHex(int day, int hour, int minute) {
    const uint16_t w = SlotWord(day, hour, minute);
    const std::array<uint8_t, 5> bytes = {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w & 0xFF), 0, 0,
                                          0};
    return ToHex(bytes);
}

// Every record of blocks 8-247 that is not in `used` is zero, and so is every flag byte.
void ExpectRestZero(const TM1Memory& image, const std::set<std::pair<int, int>>& used) {
    for (int b = kM1FirstRecordBlock; b <= kM1LastBlock; ++b) {
        ASSERT_EQ(image.Block(b).Data[0], 0) << "flags of block " << b;
        for (int s = 0; s < 3; ++s) {
            if (used.count({b, s}) != 0) continue;
            ASSERT_EQ(Record(image, b, s), "0000000000") << "block " << b << " slot " << s;
        }
    }
}

}  // namespace

TEST(M1MemoryImage, ComboMappings) {
    EXPECT_EQ(IndexToTime(0, false), 0);
    EXPECT_EQ(IndexToTime(15, false), 7 * 60 + 30);
    EXPECT_EQ(IndexToTime(0, true), 0);
    EXPECT_EQ(IndexToTime(1, true), 0);
    EXPECT_EQ(IndexToTime(16, true), 7 * 60 + 30);
    EXPECT_EQ(TimeToIndex(7, 30, false, 47), 15);
    EXPECT_EQ(TimeToIndex(7, 30, true, 49), 16);
    EXPECT_EQ(TimeToIndex(7, 45, false, 47), 14);  // other minutes count as the whole hour
    EXPECT_EQ(TimeToIndex(23, 30, false, 47), 0);  // index 47 is past the list
    EXPECT_EQ(IndexToInterval(0, false), 5);
    EXPECT_EQ(IndexToInterval(8, false), 120);
    EXPECT_EQ(IndexToInterval(9, false), 0);
    EXPECT_EQ(IndexToInterval(0, true), 0);
    EXPECT_EQ(IndexToInterval(9, true), 120);
    EXPECT_EQ(IntervalToIndex(5, false), 0);
    EXPECT_EQ(IntervalToIndex(120, true), 9);
    EXPECT_EQ(IntervalToIndex(25, false), 0);
}

TEST(M1MemoryImage, DailySpansWrapOverMidnight) {
    EXPECT_TRUE(InDailySpan(23 * 60, 22 * 60, 7 * 60));
    EXPECT_TRUE(InDailySpan(0, 22 * 60, 7 * 60));
    EXPECT_FALSE(InDailySpan(7 * 60, 22 * 60, 7 * 60));
    EXPECT_TRUE(InDailySpan(7 * 60, 7 * 60, 22 * 60));
    EXPECT_FALSE(InDailySpan(22 * 60, 7 * 60, 22 * 60));
    EXPECT_TRUE(InDailySpan(12 * 60, 9 * 60, 9 * 60));  // start = end: the whole day
}

TEST(M1MemoryImage, OneDayWithinAMonth) {
    TM1Memory image = Stale();
    BuildMemoryImage(image, Every20Minutes(24), At(2025, 3, 10, 8, 0));

    // 73 slots: 08:10 on the 10th to 08:10 on the 11th (the end is 24 hours and 1 minute after the first).
    std::set<std::pair<int, int>> used = {{8, 0}};
    int block = 8;
    int slot = 1;
    for (int i = 0; i < 73; ++i) {
        const int minutes = 8 * 60 + 10 + 20 * i;
        const int day = 10 + minutes / (24 * 60);
        ASSERT_EQ(Record(image, block, slot), SlotHex(day, minutes / 60 % 24, minutes % 60)) << i;
        used.insert({block, slot});
        if (++slot == 3) slot = 0, ++block;
    }
    EXPECT_EQ(block, 32);
    EXPECT_EQ(slot, 2);  // the last slot was block 32 slot 1
    // March 2025 (2025 mod 4 = 1), linked to block 33 offset 1.
    EXPECT_EQ(Record(image, 8, 0), "0021001301");
    EXPECT_EQ(image.FirstStreamStart(), 8);
    EXPECT_EQ(image.SecondStreamStart(), 34);
    ExpectRestZero(image, used);

    // Header: display on, byte 6 zero, 220 - 50, awake 07:00 and asleep 22:00 as hour x 64 + minute.
    EXPECT_EQ(ToHex(image.Block(0).Data),
              "0008"
              "0022"
              "01"
              "EE"
              "00"
              "AA"
              "01C0"
              "0580"
              "EEEEEEEE");
    // Schedule: awake, asleep, special start and end with their intervals, year 2025 as 25, 20.
    EXPECT_EQ(ToHex(image.Block(1).Data),
              "070014"
              "160014"
              "000014"
              "000014"
              "1914"
              "EEEE");
    EXPECT_EQ(image.GetPatientID(), "P-17");
    EXPECT_EQ(image.GetPatientName(), "Jane Doe");
    // Blocks 5-7 are sent as held.
    for (int b = 5; b <= 7; ++b) EXPECT_EQ(image.Block(b).Data[0], 0xEE);
}

TEST(M1MemoryImage, MonthChangeLinksTheFirstMarkerToASecond) {
    TM1Memory image = Stale();
    BuildMemoryImage(image, Every20Minutes(24), At(2025, 3, 31, 20, 0));
    // 20:10 to 23:50 on the 31st: 12 slots, block 8 slot 1 to block 12 slot 0; the change slot is block 12
    // slot 1 (offset 6).
    EXPECT_EQ(Record(image, 8, 0), "000C001306");
    EXPECT_EQ(Record(image, 8, 1), SlotHex(31, 20, 10));
    EXPECT_EQ(Record(image, 12, 0), SlotHex(31, 23, 50));
    EXPECT_EQ(Record(image, 12, 1), "0021001401");  // April 2025, linked to block 33 offset 1
    EXPECT_EQ(Record(image, 12, 2), SlotHex(1, 0, 10));
    EXPECT_EQ(Record(image, 32, 2), SlotHex(1, 20, 10));  // the 73rd slot
    EXPECT_EQ(Record(image, 33, 0), "0000000000");
    EXPECT_EQ(image.SecondStreamStart(), 34);
}

TEST(M1MemoryImage, JanuaryOfALeapYearCarriesTheFlag) {
    TM1Memory image;
    BuildMemoryImage(image, Every20Minutes(24), At(2027, 12, 31, 20, 0));
    EXPECT_EQ(image.RecordBytes(12, 1)[3], 0x41);
    EXPECT_EQ(image.RecordBytes(8, 0)[3], 0x3C);                  // December 2027
    EXPECT_EQ(ToHex(image.Block(1).Data).substr(24, 4), "1B14");  // 2027
}

TEST(M1MemoryImage, AwakeAloneStandsForBoth) {
    TM1UploadValues v = Every20Minutes(24);
    v.AsleepTimeIndex = 0;
    v.AsleepIntervalIndex = IntervalToIndex(60, false);
    TM1Memory image;
    BuildMemoryImage(image, v, At(2025, 3, 10, 8, 0));
    // Without an asleep time its interval never applies; the schedule shows asleep = awake.
    EXPECT_EQ(Record(image, 8, 2), SlotHex(10, 8, 30));
    EXPECT_EQ(ToHex(image.Block(1).Data).substr(0, 12), "07001407003C");
    EXPECT_EQ(image.ReadWordBE(0, 10), 0);  // the header keeps the combo's time, 00:00
}

TEST(M1MemoryImage, SpecialPeriodTakesItsInterval) {
    TM1UploadValues v = Every20Minutes(24);
    v.SpecialStartIndex = 1 + 2 * 9;  // 09:00
    v.SpecialEndIndex = 1 + 2 * 10;   // 10:00
    v.SpecialIntervalIndex = IntervalToIndex(5, true);
    TM1Memory image;
    BuildMemoryImage(image, v, At(2025, 3, 10, 8, 30));
    // 08:40, 09:00, then every 5 minutes up to 10:00, then 20 again.
    EXPECT_EQ(Record(image, 8, 1), SlotHex(10, 8, 40));
    EXPECT_EQ(Record(image, 8, 2), SlotHex(10, 9, 0));
    EXPECT_EQ(Record(image, 9, 0), SlotHex(10, 9, 5));
    EXPECT_EQ(Record(image, 12, 1), SlotHex(10, 9, 55));
    EXPECT_EQ(Record(image, 12, 2), SlotHex(10, 10, 0));
    EXPECT_EQ(Record(image, 13, 0), SlotHex(10, 10, 20));
    EXPECT_EQ(ToHex(image.Block(1).Data).substr(12, 12),
              "090005"
              "0A0005");
}

TEST(M1MemoryImage, LongStudiesMustLeaveRoomForTheSecondStream) {
    TM1UploadValues v = Every20Minutes(59);
    v.AwakeIntervalIndex = IntervalToIndex(5, false);
    v.AsleepIntervalIndex = IntervalToIndex(5, false);
    const TDateTime now = At(2025, 3, 10, 8, 0);
    EXPECT_EQ(CheckSchedule(v, now), 0);
    TM1Memory image = Stale();
    BuildMemoryImage(image, v, now);
    EXPECT_EQ(image.SecondStreamStart(), 246);

    v.TestHours = 60;
    EXPECT_EQ(CheckSchedule(v, now), 514);
    TM1Memory untouched = Stale();
    EXPECT_THROW(BuildMemoryImage(untouched, v, now), Exception);
    EXPECT_EQ(untouched.Bytes(), Stale().Bytes());
}

TEST(M1MemoryImage, ScheduleChecks) {
    struct Case {
        int Awake, Asleep, SpecialStart, SpecialEnd, SpecialInterval;
        int Expected;
    };
    const Case cases[] = {
        {14, 14, 0, 0, 0, 394}, {14, 44, 19, 0, 2, 395}, {14, 44, 19, 21, 0, 396}, {14, 44, 19, 19, 2, 397},
        {14, 44, 19, 21, 2, 0}, {14, 44, 0, 21, 0, 0},  // no special start: the rest is not looked at
    };
    for (const Case& c : cases) {
        TM1UploadValues v = Every20Minutes(24);
        v.AwakeTimeIndex = c.Awake;
        v.AsleepTimeIndex = c.Asleep;
        v.SpecialStartIndex = c.SpecialStart;
        v.SpecialEndIndex = c.SpecialEnd;
        v.SpecialIntervalIndex = c.SpecialInterval;
        EXPECT_EQ(CheckSchedule(v, At(2025, 3, 10, 8, 0)), c.Expected) << c.Expected;
    }
}

TEST(M1MemoryImage, RefusesWhatTheHeaderCannotHoldOrAnIntervalOfZero) {
    TM1UploadValues v = Every20Minutes(24);
    v.MaxPressure = 306;
    TM1Memory image;
    EXPECT_THROW(BuildMemoryImage(image, v, At(2025, 3, 10, 8, 0)), Exception);
    v.MaxPressure = 305;
    EXPECT_NO_THROW(BuildMemoryImage(image, v, At(2025, 3, 10, 8, 0)));
    EXPECT_EQ(image.Block(0).Data[7], 255);
    v.AwakeIntervalIndex = 9;  // past the table: 0 minutes
    EXPECT_THROW(BuildMemoryImage(image, v, At(2025, 3, 10, 8, 0)), Exception);
}

TEST(M1Memory, PatientTextsStayInTheirBlocks) {
    TM1Memory image = Stale();
    const std::string forty(40, 'N');
    image.SetPatientID(forty);
    image.SetPatientName(forty);
    EXPECT_EQ(image.GetPatientID(), std::string(16, 'N'));
    EXPECT_EQ(image.GetPatientName(), std::string(32, 'N'));
    for (int b = 5; b <= 7; ++b) EXPECT_EQ(ToHex(image.Block(b).Data), std::string(32, 'E')) << b;
    image.SetPatientName("Jo");
    EXPECT_EQ(ToHex(image.Block(3).Data), "4A6F" + std::string(28, '0'));
    EXPECT_EQ(ToHex(image.Block(4).Data), std::string(32, '0'));
}

TEST(M1Memory, MaxPressureOutsideTheByteIsRefused) {
    TM1Memory image;
    EXPECT_TRUE(image.SetMaxPressure(50));
    EXPECT_EQ(image.Block(0).Data[7], 0);
    EXPECT_FALSE(image.SetMaxPressure(49));
    EXPECT_FALSE(image.SetMaxPressure(306));
    EXPECT_EQ(image.Block(0).Data[7], 0);
}
