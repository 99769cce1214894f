// Readings, their periods and counts, the study times, and the test selection that persists.
#include "QvpFixture.h"

#include <array>

namespace qvptest {
namespace {

using ReadingsTest = QvpTest;

// The first assertion ties the fixture's default reading to its stored hex, so the field values
// expected below belong to exactly that record, and the C1 comment comes back through GetBP for
// reading 1.
TEST_F(ReadingsTest, GetBPUnpacksTheStoredRecord) {
    ASSERT_EQ("007850465D0A1E060F050000000052", Reading().hex());
    StudyText text;
    text.Test(1, {Reading()}).Comment(1, 1, "after lunch");
    const std::string path = Write("r.qvp", text);
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));

    const BP bp = GetBP(0, 1, 1);
    ASSERT_EQ(1, bp.result);
    EXPECT_EQ(0, bp.rec.Spare);
    EXPECT_EQ(0, bp.rec.Flags);
    EXPECT_EQ(120, bp.rec.Sys);
    EXPECT_EQ(80, bp.rec.Dia);
    EXPECT_EQ(70, bp.rec.HR);
    EXPECT_EQ(93, bp.rec.MAP);
    EXPECT_EQ(10, bp.rec.Hour);
    EXPECT_EQ(30, bp.rec.Minute);
    EXPECT_EQ(6, bp.rec.Month);
    EXPECT_EQ(15, bp.rec.Day);
    EXPECT_EQ(5, bp.rec.Year);
    EXPECT_EQ(0, bp.rec.Status);
    EXPECT_EQ(0x52, bp.rec.Checksum);
    EXPECT_EQ("after lunch", bp.comment);
}

TEST_F(ReadingsTest, HighSystolicAndComputedMap) {
    Reading high;  // Sys byte 4 below Dia 100: 260
    high.Sys = 4;
    high.Dia = 100;
    Reading odd;  // the stored MAP byte (93) is not used
    odd.Sys = 121;
    const std::string path = Write("r.qvp", StudyText().Test(1, {high, odd}));
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    const BP first = GetBP(0, 1, 1);
    EXPECT_EQ(260, first.rec.Sys);
    // MAP is worked out as (Sys + 2·Dia)/3 rounded to nearest: (260 + 200)/3 = 153.3 gives 153,
    // and the second reading with the default Dia of 80 gives (121 + 160)/3 = 93.7, so 94.
    EXPECT_EQ(153, first.rec.MAP);
    EXPECT_EQ(94, GetBP(0, 1, 2).rec.MAP);
}

TEST_F(ReadingsTest, ReadingAboveTheCountOrWithABadChecksumFails) {
    Reading bad;
    bad.Spoil = 1;
    StudyText text;
    text.Test(1, {Reading(), bad}).Key("3", Tagged(Reading().hex(), 1));  // a leftover above the count
    const std::string path = Write("r.qvp", text);
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    // Only reading 1 succeeds: reading 2 fails its checksum, key 3 exists but lies above the count
    // of two, and reading 4 has no key at all.
    EXPECT_EQ(1, GetBP(0, 1, 1).result);
    EXPECT_EQ(0, GetBP(0, 1, 2).result);
    EXPECT_EQ(0, GetBP(0, 1, 3).result);
    EXPECT_EQ(0, GetBP(0, 1, 4).result);
}

TEST_F(ReadingsTest, AwakeBetweenTheDefaultStartsWithoutAMonitorRecord) {
    const std::string path =
        Write("r.qvp", StudyText().Test(1, {At(5, 59), At(6, 0), At(22, 59), At(23, 0)}));
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    // The awake period runs from 6:00 up to but not including 23:00, so 5:59 and 23:00 are asleep
    // while 6:00 and 22:59 are awake.
    const uint16_t expected[] = {0, 1, 1, 0};
    for (uint16_t n = 1; n <= 4; ++n) {
        // Preset to 7 so that a value the call leaves unwritten cannot pass as 0 or 1.
        uint16_t awake = 7;
        ASSERT_EQ(1, lib.BPIsAwake(0, 1, n, &awake)) << n;
        EXPECT_EQ(expected[n - 1], awake) << n;
    }
    uint16_t awake = 7;
    EXPECT_EQ(0, lib.BPIsAwake(0, 1, 5, &awake));
}

TEST_F(ReadingsTest, CountsByValidityAndPeriod) {
    // Valid (status 0): two awake, one asleep. The others (excluded, no pressure, event): two of each.
    const std::string path =
        Write("r.qvp", StudyText().Test(1, {At(10, 0), At(23, 30), At(1, 0, 1), At(12, 0, 1), At(2, 0, 2),
                                            At(14, 0, 3), At(15, 0)}));
    ASSERT_EQ(1, lib.OpenQVPFile(0, path.c_str()));
    struct Row {
        uint16_t invalid, awake, asleep, count;
    };
    // The first switch chooses valid or invalid readings instead of adding them, while the two
    // period switches add up. {1,1,1,4} counts the four readings with a non-zero status (1:00,
    // 12:00, 2:00, 14:00), and {1,1,0,2} counts only 12:00 and 14:00. With both periods off,
    // nothing is counted.
    const Row rows[] = {{0, 1, 1, 3}, {1, 1, 1, 4}, {0, 0, 0, 0}, {1, 0, 0, 0},
                        {0, 1, 0, 2}, {0, 0, 1, 1}, {1, 1, 0, 2}, {1, 0, 1, 2}};
    for (const Row& r : rows)
        EXPECT_EQ(r.count, lib.GetBPCount(0, 1, r.invalid, r.awake, r.asleep))
            << r.invalid << r.awake << r.asleep;
    EXPECT_EQ(lib.GetBPCount(0, 1, 0, 1, 1), lib.GetBPCount(0, 1, 0, 1, 0) + lib.GetBPCount(0, 1, 0, 0, 1));
    // Switches 2, 5 and 9 act as 1, 1, 1, giving the same four invalid readings.
    EXPECT_EQ(4, lib.GetBPCount(0, 1, 2, 5, 9)) << "any non-zero switch is on";
}

TEST_F(ReadingsTest, StudyTimes) {
    const std::string path =
        Write("r.qvp", StudyText().Test(1, {Reading()}).Test(2, {Reading()}, "06/15/2005 10:30", ""));
    ASSERT_EQ(2, lib.OpenQVPFile(0, path.c_str()));
    std::array<uint16_t, 12> times{};
    // Twelve values: month, day, year, hour and minute of the start, the same five for the end,
    // then the span in hours and minutes. From 10:30 on 6/15 to 13:00 on 6/16 is 26 h 30 min.
    ASSERT_EQ(1, lib.GetStudyTimes(0, 1, times.data()));
    EXPECT_EQ((std::array<uint16_t, 12>{6, 15, 2005, 10, 30, 6, 16, 2005, 13, 0, 26, 30}), times);
    ASSERT_EQ(1, lib.GetStudyTimes(0, 2, times.data()));
    // An empty end time is not a failure: the end reads back as 12/30/1899 00:00 and the span as
    // zero.
    EXPECT_EQ((std::array<uint16_t, 12>{6, 15, 2005, 10, 30, 12, 30, 1899, 0, 0, 0, 0}), times);
}

TEST_F(ReadingsTest, ANonZeroTestStaysCurrent) {
    Reading second;
    second.Sys = 150;
    const std::string path = Write("r.qvp", StudyText().Test(1, {Reading()}).Test(2, {second}).Test(3, {}));
    ASSERT_EQ(3, lib.OpenQVPFile(0, path.c_str()));
    // Opening makes test 1 current. A call naming a non-zero test selects it, and test 0 then
    // means whichever test is current.
    EXPECT_EQ(1, CurrentTest(0));
    EXPECT_EQ(1, lib.GetBPCount(0, 2, 0, 1, 1));
    EXPECT_EQ(2, CurrentTest(0));
    EXPECT_EQ(150, GetBP(0, 0, 1).rec.Sys) << "test 0 keeps test 2";
    EXPECT_EQ(3, lib.GetStudyCount(0, nullptr));
    // GetStudyCount with a null out-pointer leaves the selection as it was.
    EXPECT_EQ(2, CurrentTest(0));
    EXPECT_EQ(0, GetBP(0, 3, 1).result);
    EXPECT_EQ(3, CurrentTest(0)) << "a failing call still selects its test";
    EXPECT_EQ(0, lib.GetBPCount(0, 10000, 0, 1, 1));
    EXPECT_EQ(3, CurrentTest(0)) << "a test above 9999 is refused";
}

}  // namespace
}  // namespace qvptest
