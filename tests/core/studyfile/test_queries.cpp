#include "core/studyfile/QuelvinProFileQueries.h"
#include "core/studyfile/StudyFileErrors.h"

#include "QueryTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace quelvin;

namespace {

class Queries : public querytest::StudyTest {
protected:
    // The mixed test: statuses 0..3 in both periods (awake 06:00, asleep 23:00), first reading 07:00, and the
    // first hour ending at 08:00.
    void MakeMixedTest() {
        MakeTest({At(7, 0, 0), At(7, 30, 1), At(7, 59, 3), At(8, 0, 2), At(12, 0, 0), At(23, 30, 0),
                  At(23, 45, 1), At(2, 0, 3, 16)},
                 6, 0, 23, 0, Time(7, 0), Time(2, 0, 16));
    }
    void ExpectMixedCounts() {
        using Row = std::tuple<bool, bool, bool, int32_t>;
        for (const auto& [invalid, awake, asleep, expected] :
             {Row{false, false, false, 0}, Row{false, true, false, 2}, Row{false, false, true, 1},
              Row{false, true, true, 3}, Row{true, false, false, 0}, Row{true, true, false, 3},
              Row{true, false, true, 2}, Row{true, true, true, 5}})
            EXPECT_EQ(file.CountReadings(invalid, awake, asleep), expected) << invalid << awake << asleep;

        const int32_t measured[] = {6, 4, 2, 2, 0};  // kinds 0..4
        const int32_t valid[] = {3, 2, 1, 1, 0};
        for (int kind = 0; kind <= 4; ++kind) {
            EXPECT_EQ(file.CountMeasurements(kind), measured[kind]) << kind;
            EXPECT_EQ(file.CountValidReadings(kind), valid[kind]) << kind;
        }
        EXPECT_EQ(file.CountMeasurements(-1), 0);
    }
};

TEST_F(Queries, PeriodsCompareMinutesOfTheDay) {
    struct Case {
        int wakeH, sleepH;
        int hour, minute;
        bool awake;
    };
    const std::vector<Case> cases = {
        {6, 23, 5, 59, false}, {6, 23, 6, 0, true}, {6, 23, 22, 59, true}, {6, 23, 23, 0, false},
        {22, 6, 23, 30, true}, {22, 6, 5, 0, true}, {22, 6, 12, 0, false}, {22, 6, 6, 0, false},
        {22, 6, 22, 0, true},  {8, 8, 0, 0, true},  {8, 8, 7, 59, true},   {8, 8, 8, 0, true},
        {8, 8, 23, 59, true},
    };
    for (const Case& c : cases) {
        MakeTest({At(c.hour, c.minute)}, c.wakeH, 0, c.sleepH, 0, Time(c.hour, c.minute),
                 Time(c.hour, c.minute));
        EXPECT_EQ(file.IsReadingAwake(1), c.awake)
            << c.wakeH << "/" << c.sleepH << " " << c.hour << ":" << c.minute;
        EXPECT_EQ(file.CountReadings(false, true, false), c.awake ? 1 : 0);
        EXPECT_EQ(file.CountReadings(false, false, true), c.awake ? 0 : 1);
    }
    // Half hours count as well.
    MakeTest({At(6, 29), At(6, 30)}, 6, 30, 23, 30, Time(6, 29), Time(6, 30));
    EXPECT_FALSE(file.IsReadingAwake(1));
    EXPECT_TRUE(file.IsReadingAwake(2));
}

TEST_F(Queries, CountsByValidityPeriodAndKind) {
    MakeMixedTest();
    ExpectMixedCounts();
}

TEST_F(Queries, UnreadableReadingsCountNowhereButStillRaiseWhenAskedDirectly) {
    MakeMixedTest();
    {
        auto batch = file.Batch();
        // Reading 9 would be the largest Sys and the smallest Dia and HR if it were taken.
        TBPRec damaged = At(12, 30, 0);
        damaged.Sys = 250;
        damaged.Dia = 20;
        damaged.HR = 20;
        file.WriteReading(9, damaged);
        TNewINIFile& ini = *file.GetIniFile();
        std::string hex = ini.ReadTaggedString("TEST 1", "9", "");
        hex = hex.substr(0, 28) + (hex.substr(28, 2) == "00" ? "01" : "00");  // wrong checksum
        ini.WriteTaggedString("TEST 1", "9", hex);
        file.SetReadingCount(10);  // reading 10 has no key
    }
    ExpectMixedCounts();
    EXPECT_EQ(file.GetMaxSys(), 120);
    EXPECT_EQ(file.GetMinDia(), 80);
    EXPECT_EQ(file.GetMinHR(), 70);
    EXPECT_EQ(file.GetReadingStatus(9), 0);  // the grid still reads it as 0
    EXPECT_THROW(file.IsReadingAwake(9), EChecksumError);
    EXPECT_THROW(file.IsReadingAwake(10), Exception);
    EXPECT_FALSE(file.IsFirstHourReading(9));
    EXPECT_THROW(file.GetReadingTime(10), Exception);
}

TEST_F(Queries, ExtremesTakeOnlyValidReadings) {
    TBPRec high = At(9, 0, 1);
    high.Sys = 200;
    high.Dia = 40;
    high.HR = 40;
    TBPRec a = At(10, 0);
    a.Sys = 130;
    a.Dia = 85;
    a.HR = 66;
    TBPRec b = At(11, 0);
    b.Sys = 125;
    b.Dia = 75;
    b.HR = 72;
    MakeTest({high, a, b}, 6, 0, 23, 0, Time(9, 0), Time(11, 0));
    EXPECT_EQ(file.GetMaxSys(), 130);
    EXPECT_EQ(file.GetMinDia(), 75);
    EXPECT_EQ(file.GetMinHR(), 66);

    MakeTest({high, At(10, 0, 2), At(11, 0, 3)}, 6, 0, 23, 0, Time(9, 0), Time(11, 0));
    EXPECT_EQ(file.GetMaxSys(), 0);
    EXPECT_EQ(file.GetMinDia(), 0);
    EXPECT_EQ(file.GetMinHR(), 0);
}

// A reading stored as valid without a pressure is shown as status 2: it is no valid reading for the extremes
// and the counts either, before the program rewrites its status as after.
TEST_F(Queries, AReadingStoredValidWithoutPressureIsNotValid) {
    TBPRec noPressure = At(9, 0, 0);
    noPressure.Sys = 0;
    noPressure.Dia = 0;
    noPressure.HR = 40;
    TBPRec noDia = At(9, 30, 0);
    noDia.Sys = 210;
    noDia.Dia = 0;
    noDia.HR = 45;
    TBPRec a = At(10, 0);
    a.Sys = 130;
    a.Dia = 85;
    a.HR = 66;
    MakeTest({noPressure, noDia, a}, 6, 0, 23, 0, Time(9, 0), Time(10, 0));
    EXPECT_EQ(file.GetReadingStatus(1), 0);
    EXPECT_EQ(file.GetMaxSys(), 130);
    EXPECT_EQ(file.GetMinDia(), 85);
    EXPECT_EQ(file.GetMinHR(), 66);
    EXPECT_EQ(file.CountValidReadings(0), 1);
    EXPECT_EQ(file.CountMeasurements(0), 3);
    EXPECT_EQ(file.CountReadings(false, true, true), 1);
    EXPECT_EQ(file.CountReadings(true, true, true), 2);
}

TEST_F(Queries, FirstHourEndsAtFirstPlusOneHourOrAtAnEarlierEndDate) {
    const std::vector<TBPRec> within40 = {At(10, 0), At(10, 20), At(10, 40)};
    struct Case {
        const char* what;
        TDateTime end;
        TDateTime hourEnd;
        std::vector<bool> first;
    };
    const std::vector<Case> cases = {
        {"end date after the hour", Time(12, 0), Time(11, 0), {true, true, true}},
        {"no end date", 0, Time(11, 0), {true, true, true}},
        {"end date inside the hour", Time(10, 30), Time(10, 30), {true, true, false}},
    };
    for (const Case& c : cases) {
        MakeTest(within40, 6, 0, 23, 0, Time(10, 0), c.end);
        EXPECT_DOUBLE_EQ(file.GetFirstReadingTime(), Time(10, 0)) << c.what;
        EXPECT_NEAR(file.GetFirstHourEnd(), c.hourEnd, 1e-9) << c.what;
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(file.IsFirstHourReading(n), c.first[static_cast<std::size_t>(n - 1)])
                << c.what << " " << n;
        EXPECT_FALSE(file.IsFirstHourReading(0));
        EXPECT_FALSE(file.IsFirstHourReading(4));
    }
    MakeTest({}, 6, 0, 23, 0, 0, Time(9, 0));
    EXPECT_DOUBLE_EQ(file.GetFirstReadingTime(), Time(9, 0));  // no readings: the end date
}

TEST_F(Queries, TheSixtiethMinuteIsOutsideTheFirstHourWhateverTheStart) {
    // Times of day are not exact in binary; a comparison of doubles puts many of these on either side.
    auto batch = file.Batch();
    std::vector<int32_t> tests;
    for (int start = 0; start < 22 * 60; start += 7) {
        const int h = start / 60, m = start % 60;
        MakeTest(
            {At(h, m), At((start + 59) / 60, (start + 59) % 60), At((start + 60) / 60, (start + 60) % 60)}, 6,
            0, 23, 0, Time(h, m), 0);
        tests.push_back(file.TestNumber());
    }
    for (const int32_t t : tests) {
        file.SetTestNumber(t);
        EXPECT_TRUE(file.IsFirstHourReading(1)) << t;
        EXPECT_TRUE(file.IsFirstHourReading(2)) << t;
        EXPECT_FALSE(file.IsFirstHourReading(3)) << t;
        EXPECT_EQ(file.CountValidReadings(qkFirstHour), 2) << t;
    }
}

TEST_F(Queries, ReadingTimesAndDurations) {
    MakeTest({At(8, 15), At(10, 45, 0, 16)}, 6, 0, 23, 0, Time(8, 0), Time(10, 30, 16));
    EXPECT_DOUBLE_EQ(file.GetReadingTime(2), Time(10, 45, 16));
    EXPECT_DOUBLE_EQ(file.GetTestSpan(), Time(10, 30, 16) - Time(8, 0));
    uint16_t hours = 1, minutes = 1;
    EXPECT_TRUE(file.GetStudyDuration(hours, minutes));
    EXPECT_EQ(hours, 26);
    EXPECT_EQ(minutes, 30);

    file.SetTestEndDate(0);
    EXPECT_EQ(file.GetTestSpan(), 0);
    EXPECT_FALSE(file.GetStudyDuration(hours, minutes));
    EXPECT_EQ(hours, 0);
    EXPECT_EQ(minutes, 0);

    file.SetTestEndDate(Time(7, 0));  // before the begin
    EXPECT_FALSE(file.GetStudyDuration(hours, minutes));

    TBPRec noDate = At(9, 0);
    noDate.Month = 0;
    file.WriteReading(1, noDate);
    EXPECT_THROW(file.GetReadingTime(1), EConvertError);
    EXPECT_FALSE(file.IsFirstHourReading(2));  // the first reading time cannot be made
    EXPECT_EQ(file.CountMeasurements(qkFirstHour), 0);
}

TEST_F(Queries, AWriteThroughAnotherObjectIsSeenAtOnce) {
    MakeMixedTest();
    EXPECT_EQ(file.CountValidReadings(qkAll), 3);
    TQuelvinProFile other;
    other.Open(path);
    other.SetTestNumber(file.TestNumber());
    other.SetReadingStatus(5, 1);
    EXPECT_EQ(file.CountValidReadings(qkAll), 2);
    TKestrelboxConfigRec k = other.GetKestrelboxConfig();
    k[KestrelboxConfigOfs::ToHr] = 13;  // 12:00 is now asleep
    other.SetKestrelboxConfig(k);
    EXPECT_FALSE(file.IsReadingAwake(5));
}

// "[TEST 1]" CR LF "Count=2147483647[0001]" CR LF, written by hand: 34 bytes whose count claims every slot.
// Walking every number up to the count took hours; the walk now goes as far as the file does.
TEST_F(Queries, AHugeCountInATinyFileCountsNothingAtOnce) {
    const std::string text = "[TEST 1]\r\nCount=2147483647[0001]\r\n";
    ASSERT_EQ(text.size(), 34u);
    TQuelvinProFile tiny;
    tiny.Open(dir.write("tiny.qvp", text));
    tiny.SetTestNumber(1);
    ASSERT_EQ(tiny.GetReadingCount(), 2147483647);
    EXPECT_TRUE(tiny.StoredReadingNumbers().empty());
    for (const bool invalid : {false, true})
        for (const bool awake : {false, true})
            for (const bool asleep : {false, true})
                EXPECT_EQ(tiny.CountReadings(invalid, awake, asleep), 0) << invalid << awake << asleep;
    for (int kind = qkAll; kind <= qkFirstHour; ++kind) {
        EXPECT_EQ(tiny.CountMeasurements(kind), 0) << kind;
        EXPECT_EQ(tiny.CountValidReadings(kind), 0) << kind;
    }
    EXPECT_EQ(tiny.GetMaxSys(), 0);
    EXPECT_EQ(tiny.GetMinDia(), 0);
    EXPECT_EQ(tiny.GetMinHR(), 0);
    // Asked directly, a slot the count claims but the file lacks is damage, as before.
    EXPECT_THROW(tiny.IsReadingAwake(1), Exception);
    EXPECT_FALSE(tiny.IsFirstHourReading(2147483647));
}

// The walk takes every reading key the section holds up to the count, wherever it stands: the answers are
// those of walking every number up to the count.
TEST_F(Queries, ReadingsTheSectionHoldsCountAsBeforeWhateverTheCount) {
    MakeMixedTest();
    {
        auto batch = file.Batch();
        file.WriteReading(1000000, At(12, 30, 0));  // valid and awake, far past the readings
        TNewINIFile& ini = *file.GetIniFile();
        // Keys that no reading number looks up stay out: a leading zero or sign, or a number past 32 bits.
        const std::string valid = ini.ReadTaggedString("TEST 1", "5", "");
        for (const char* key : {"012", "+13", "-1", "4294967297", "0"})
            ini.WriteTaggedString("TEST 1", key, valid);
        file.SetReadingCount(2147483647);
    }
    EXPECT_EQ(file.StoredReadingNumbers(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 1000000}));
    EXPECT_EQ(file.CountReadings(false, true, false), 3);
    EXPECT_EQ(file.CountValidReadings(qkAll), 4);
    EXPECT_EQ(file.CountMeasurements(qkAwake), 5);
    EXPECT_EQ(file.CountValidReadings(qkFirstHour), 1);

    file.SetReadingCount(999999);  // the far reading is past the count
    EXPECT_EQ(file.StoredReadingNumbers(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    ExpectMixedCounts();
}

}  // namespace
