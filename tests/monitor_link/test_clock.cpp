// The monitor clock written with verification and read with its restarts, timestamps stored without
// losing time, schedule entries verified, and the time dither by firmware.

#include "LinkBench.h"

namespace {

using namespace linktest;

// The braces fill the fields in the order shown, not the parameter order: index 0, hour, minute,
// second, month, day, year, then a valid flag of 0. Year comes first among the parameters but last
// among the date fields.
TM2DateTime Time(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                 uint16_t second) {
    return TM2DateTime{0, hour, minute, second, month, day, year, 0};
}

// Counts host frames in the transcript that equal this exact six-byte frame. A frame differing in
// any byte is not counted, and the cases below read this count as the number of clock-write
// attempts.
size_t ClockWrites(const LinkBench& bench) {
    size_t n = 0;
    for (const auto& f : bench.Transcript.Of(simcore::EntryKind::HostFrame))
        if (f.Frame == B({0x3A, 0x7E, 0x40, 0x00, 0x00, 0x08})) ++n;
    return n;
}

// Same count for the clock-read frame, which differs from the write frame in its third and last
// bytes. Only exact matches are tallied.
size_t ClockReads(const LinkBench& bench) {
    size_t n = 0;
    for (const auto& f : bench.Transcript.Of(simcore::EntryKind::HostFrame))
        if (f.Frame == B({0x3A, 0x7E, 0x48, 0x00, 0x00, 0x00})) ++n;
    return n;
}

class ClockSequences : public LinkTest {};

// SetClock writes the time, reads it back and accepts a clock within 5 s of the wanted one.
// Without "*", the "ignoreclock" rule takes only the first write: 3 s off passes at once, while 6
// s off needs the second write to land. With "*", every write is ignored, so three writes go out
// and the call returns false.
TEST_F(ClockSequences, AReadBackMustBeWithinFiveSecondsEitherWay) {
    const TM2DateTime wanted = Time(2024, 6, 15, 9, 30, 20);
    const struct {
        const char* name;
        int clockOffset;  // where the monitor's clock stands when a write is ignored
        const char* fault;
        bool result;
        size_t writes;
    } cases[] = {
        {"3 s ahead passes at once", 3, "cmd 7E40 : ignoreclock", true, 1},
        {"6 s ahead needs a second try", 6, "cmd 7E40 : ignoreclock", true, 2},
        {"10 s behind fails after three tries", -10, "cmd 7E40 * : ignoreclock", false, 3},
        {"a day behind fails after three tries", -86400, "cmd 7E40 * : ignoreclock", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench bench;
        const simcore::DeviceDateTime base{2024, 6, 15, 9, 30, 20};
        // A negative offset is built from the day before plus 86400 + offset, so the seconds count
        // passed stays non-negative. For -10 that is 2024-06-14 09:30:20 plus 86390 s, which gives
        // 09:30:10 on the 15th. For -86400 it adds 0 s and the clock stays a full day behind.
        bench.Device.Clock().Set(
            c.clockOffset >= 0
                ? simcore::DeviceClock::AddSeconds(base, c.clockOffset, false)
                : simcore::DeviceClock::AddSeconds({2024, 6, 14, 9, 30, 20}, 86400 + c.clockOffset, false),
            bench.Clock.Now());
        bench.AddFault(c.fault);
        EXPECT_EQ(bench.Link.SetClock(wanted), c.result);
        EXPECT_EQ(ClockWrites(bench), c.writes);
    }
}

// Each time is impossible: 31 February, hour 24, 29 February in the non-leap year 2023, and minute
// 60. The year 1999 is refused as well. Each must fail before any byte is sent, so HostFrames
// stays 0.
TEST_F(ClockSequences, AnImpossibleTimeIsRefusedWithoutSending) {
    const TM2DateTime cases[] = {Time(2024, 2, 31, 10, 0, 0), Time(2024, 6, 15, 24, 0, 0),
                                 Time(2023, 2, 29, 10, 0, 0), Time(2024, 6, 15, 10, 60, 0),
                                 Time(1999, 12, 31, 10, 0, 0)};
    for (const auto& t : cases) {
        LinkBench bench;
        EXPECT_FALSE(bench.Link.SetClock(t));
        EXPECT_EQ(bench.HostFrames(), 0u);
    }
}

// The 8 frames for one read and three restarts mean each read pass sends two clock-read frames.
// One roll therefore gives two passes and 4 frames. The result is the time after the roll,
// 09:31:00, rather than a mix of the old minute and the new second.
TEST_F(ClockSequences, AMinutePassingDuringTheReadRestartsItAtMostThreeTimes) {
    {
        SCOPED_TRACE("once");
        LinkBench bench;
        bench.Device.Clock().Set({2024, 6, 15, 9, 30, 20}, bench.Clock.Now());
        bench.AddFault("cmd 7E48 : rollminute");
        TM2DateTime t{};
        ASSERT_TRUE(bench.Link.ReadClock(false, t));
        EXPECT_EQ(ClockReads(bench), 4u);
        EXPECT_EQ(+t.Hour, 9);
        EXPECT_EQ(+t.Minute, 31);
        EXPECT_EQ(+t.Second, 0);
        EXPECT_EQ(t.Valid, 1);
    }
    {
        SCOPED_TRACE("every time");
        LinkBench bench;
        // The clock is not set here, so the read runs against the simulator's default clock. The
        // rule rolls the minute on every pass, which uses up all the restarts.
        bench.AddFault("cmd 7E48 * : rollminute");
        TM2DateTime t{};
        EXPECT_FALSE(bench.Link.ReadClock(false, t));
        EXPECT_EQ(ClockReads(bench), 8u) << "one read and three restarts";
    }
}

TEST_F(ClockSequences, StoringATimestampPutsTheClockBackWhereItWouldBe) {
    for (const int64_t startNs : {0LL, 300'000'000LL, 700'000'000LL}) {
        SCOPED_TRACE(startNs);
        LinkBench bench;
        bench.Clock.AdvanceTo(Nanos(startNs));
        const simcore::DeviceDateTime before{2024, 6, 15, 9, 30, 20};
        bench.Device.Clock().Set(before, Nanos(0));
        bench.AddFault("cmd 7E40 @1 : ignoreclock");  // a second try of the clock write
        bench.AddFault("cmd 3702 : late 2500ms");     // and a slow latch: the steps take seconds
        ASSERT_TRUE(bench.Link.SetTimestamp(2, Time(2024, 6, 1, 8, 0, 0)));

        // Slot 2 must hold the stamp's own time with its valid flag set, independent of where the
        // clock was put back.
        const auto& stamp = bench.Device.State().Timestamps[2];
        EXPECT_TRUE(stamp.Valid);
        EXPECT_EQ(stamp.Time, (simcore::DeviceDateTime{2024, 6, 1, 8, 0, 0}));
        const Nanos now = bench.Clock.Now();
        // Undisturbed time is the starting time plus whole seconds since bench time zero. For
        // example, now = 5.7e9 ns adds 5 s, giving 09:30:25.
        const auto undisturbed =
            simcore::DeviceClock::AddSeconds(before, now.count() / 1'000'000'000LL, false);
        const auto shown = bench.Device.Clock().At(now);
        // Only minute and second are compared, as seconds past the hour, so the run has to stay
        // within one hour. A tolerance of 1 absorbs the sub-second start offsets.
        const int diff = (shown.Minute * 60 + shown.Second) - (undisturbed.Minute * 60 + undisturbed.Second);
        EXPECT_LE(std::abs(diff), 1) << "the steps took " << now.count() << " ns";
    }
}

TEST_F(ClockSequences, ATimestampIsNotStoredWhenTheClockCannotBeRead) {
    // A failed clock read must stop SetTimestamp before anything is written. The slot stays
    // invalid and no clock-write frame appears, which shows the read comes before the write.
    auto& bench = Bench();
    bench.AddFault("cmd 7E48 : status E");
    EXPECT_FALSE(bench.Link.SetTimestamp(1, Time(2024, 6, 1, 8, 0, 0)));
    EXPECT_FALSE(bench.Device.State().Timestamps[1].Valid);
    EXPECT_EQ(ClockWrites(bench), 0u);
}

TEST_F(ClockSequences, ScheduleEntriesAreVerifiedWithThreeTries) {
    auto& bench = Bench();
    // Fields are index 3, hour 14, minute 45, interval 0x82, kind 1, valid 0. "@1" corrupts only
    // the first read-back, so the entry is rewritten once and then matches.
    TM2ScheduleEntry e{3, 14, 45, 0x82, 1, 0};
    bench.AddFault("cmd 3603 @1 : corrupt");  // the first read-back differs
    EXPECT_TRUE(bench.Link.SetSchedule(e));
    EXPECT_EQ(bench.Device.State().Schedule[3], (m2sim::SimScheduleSlot{14, 45, 0x82, 1}));

    // With every read-back of entry 4 corrupted, the write is tried three times and the call
    // returns false.
    bench.AddFault("cmd 3604 * : corrupt");
    e.Index = 4;
    EXPECT_FALSE(bench.Link.SetSchedule(e));
    size_t writes = 0;
    for (const auto& f : bench.Transcript.Of(simcore::EntryKind::HostFrame))
        if (f.Frame.size() > 2 && f.Frame[1] == '5' && f.Frame[2] == 4) ++writes;
    EXPECT_EQ(writes, 3u);

    TM2ScheduleEntry read{3, 0, 0, 0, 0, 0};
    // Only the first read fails with status E. GetSchedule retries and returns slot 3 as stored,
    // with hour 14.
    bench.AddFault("cmd 3603 @1 : status E");
    EXPECT_TRUE(bench.Link.GetSchedule(read));
    EXPECT_EQ(read.Hour, 14);
    EXPECT_EQ(read.Valid, 1);
}

// On 2.51 SetTimeDither returns false and sends no frame whose second byte is 0xB4. GetTimeDither
// still succeeds and reports 1. On 2.52 one such frame goes out and the read gives back the 0 that
// was set.
TEST_F(ClockSequences, TheTimeDitherIsSetOnlyFromFirmware252) {
    for (const char* firmware : {"M2 2.51", "M2 2.52"}) {
        SCOPED_TRACE(firmware);
        LinkBench bench;
        bench.Device.State().Firmware = firmware;
        const bool recent = std::string(firmware) == "M2 2.52";
        EXPECT_EQ(bench.Link.SetTimeDither(0), recent);
        size_t ditherCommands = 0;
        for (const auto& f : bench.Transcript.Of(simcore::EntryKind::HostFrame))
            if (f.Frame[1] == 0xB4) ++ditherCommands;
        EXPECT_EQ(ditherCommands, recent ? 1u : 0u);
        // Starting at 9 shows whether GetTimeDither wrote a value at all.
        uint8_t on = 9;
        EXPECT_TRUE(bench.Link.GetTimeDither(on));
        EXPECT_EQ(on, recent ? 0 : 1);
    }
}

}  // namespace
