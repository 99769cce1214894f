// The study a programmed second-generation simulator runs: its schedule entries read as a day of periods
// (written out by hand from the entries), and a monitor programmed through the link engine in virtual time
// holding, a day later, the readings its schedule asks for, at their times of day, after its study start.

#include "monitor_link/TMerlo2.h"
#include "tools/m2sim/M2Device.h"
#include "tools/m2sim/SimStudy.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// Named, not unnamed: the file shares a unity batch with others.
namespace m2study {

using m2sim::SimScheduleSlot;
using Slots = std::array<SimScheduleSlot, 8>;

// Builds a monitor's eight schedule slots: every slot starts as the same filler entry at hour 24,
// and the given entries overwrite the first slots in their order, so each case lists only the
// entries it means.
Slots Entries(std::vector<SimScheduleSlot> given) {
    Slots slots;
    slots.fill(SimScheduleSlot{24, 0, 0x80, 0});
    std::copy(given.begin(), given.end(), slots.begin());
    return slots;
}

// Value-initialises the entry so every field other than these four is zero.
TM2ScheduleEntry Entry(uint8_t hour, uint8_t minute, uint8_t interval, uint8_t kind) {
    TM2ScheduleEntry e{};
    e.Hour = hour;
    e.Minute = minute;
    e.Interval = interval;
    e.Kind = kind;
    return e;
}

}  // namespace m2study

// Each entry closes the stretch since the entry before it, with its own interval code and kind. In
// the first case the 07:00 entry (code 5) closes 00:00-07:00 at 45 minutes. The 22:00 entry (code
// 3, kind 0) closes 07:00-22:00 at 20 minutes of kind 0. The 24:00 entry closes 22:00-24:00 at 45
// of kind 1, which joins the stretch before 07:00 round midnight. Two entries at one time close it
// with the smaller code.
TEST(M2Study, TheEntriesEachCloseAStretchOfTheDay) {
    using m2study::Entries;
    struct Case {
        const char* name;
        m2study::Slots slots;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // What the program writes for awake 07:00 (20 min), asleep 22:00 (45 min).
        {"awake and asleep", Entries({{0, 0, 255, 1}, {7, 0, 5, 1}, {22, 0, 3, 0}, {24, 0, 5, 1}}),
         "07:00/20/0,22:00/45/1"},
        // Awake 00:00 (30 min), asleep 08:00 (60 min).
        {"awake from midnight", Entries({{0, 0, 255, 1}, {8, 0, 4, 0}, {24, 0, 6, 1}}),
         "00:00/30/0,08:00/60/1"},
        {"an empty entry closes the day: no readings after the last time",
         Entries({{6, 0, 2, 1}, {18, 0, 4, 0}}), "00:00/15/1,06:00/30/0,18:00/0/0"},
        {"no entry at the day's end: round the clock to the first",
         Entries({{6, 0, 2, 1},
                  {18, 0, 4, 0},
                  {23, 0, 255, 0},
                  {23, 0, 255, 0},
                  {23, 0, 255, 0},
                  {23, 0, 255, 0},
                  {23, 0, 255, 0},
                  {23, 0, 255, 0}}),
         "06:00/30/0,18:00/0/0,23:00/15/1"},
        {"of one time the smaller code", Entries({{12, 0, 6, 1}, {12, 0, 3, 0}, {24, 0, 3, 0}}),
         "00:00/20/0"},
        {"unsorted as a host may leave them", Entries({{24, 0, 5, 1}, {22, 0, 3, 0}, {7, 0, 5, 1}}),
         "07:00/20/0,22:00/45/1"},
        {"nothing programmed", Entries({}), "00:00/0/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m2sim::ScheduleOfSlots(c.slots).ToText(), c.expected);
    }
    // A code past the table gives 0 minutes, a stretch without readings, as the 255 entries and
    // the fillers give above.
    EXPECT_EQ(m2sim::IntervalMinutes(0), 5);
    EXPECT_EQ(m2sim::IntervalMinutes(8), 120);
    EXPECT_EQ(m2sim::IntervalMinutes(9), 0);
}

TEST(M2Study, AProgrammedMonitorHoldsTheScheduledReadingsADayLater) {
    using namespace std::chrono_literals;
    simcore::VirtualClock clock;
    m2sim::M2Device device;
    device.State().Asleep = false;
    device.State().Readings.resize(5);  // an earlier study's, erased by the programming
    // Holds the monitor's clock at the link's virtual now, so it stands still until AdvanceClock
    // moves it; that is why nothing is due right after the upload.
    device.HoldClock(true, clock.Now());
    m2link::TMerlo2 link(clock);
    link.AttachSerialPort(std::make_unique<simcore::FakeTransport>(clock, &device));

    TM2UploadRecord study{};
    study.SchedulerEnabled = 1;
    study.MaxPressure = 200;
    // The entries of the first case above, so the study reads 07:00/20/0 and 22:00/45/1; slots 4
    // to 7 are further 24:00 entries.
    study.Schedule[0] = m2study::Entry(0, 0, 255, 1);
    study.Schedule[1] = m2study::Entry(7, 0, 5, 1);
    study.Schedule[2] = m2study::Entry(22, 0, 3, 0);
    study.Schedule[3] = m2study::Entry(24, 0, 5, 1);
    for (int i = 4; i < 8; ++i) study.Schedule[i] = m2study::Entry(24, 0, 128, 0);
    // The clock the upload sets, the same moment as `start` below: the study begins at 21:50 on 15
    // June.
    study.Clock = TM2DateTime{0, 21, 50, 0, 6, 15, 2025, 0};
    int16_t count = -1;
    ASSERT_TRUE(link.WakeUp(count));
    ASSERT_TRUE(link.Upload(study));
    ASSERT_TRUE(device.Study().Running());
    EXPECT_TRUE(device.State().Readings.empty()) << "held: no time has passed";

    const simcore::DeviceDateTime start{2025, 6, 15, 21, 50, 0};
    // Moves the held monitor clock a whole day on, past every reading the schedule asks for up to
    // 21:50 on the 16th.
    device.AdvanceClock(24h, clock.Now());
    ASSERT_TRUE(link.WakeUp(count));
    TM2UploadRecord back{};
    ASSERT_TRUE(link.Download(back));

    // Between takes the readings after `start` up to and including the end, as the StudySchedule
    // tests show.
    const auto want =
        simcore::StudySchedule::Parse("07:00/20/0,22:00/45/1").Between(start, {2025, 6, 16, 21, 50, 0});
    // 22:00-06:15 every 45 minutes (12), 07:00-21:40 every 20 (45).
    ASSERT_EQ(want.size(), 57u);
    EXPECT_EQ(count, 57);
    ASSERT_EQ(std::size_t{back.ReadingCount}, want.size());
    // The record's first timestamp is the study start, not a reading time.
    EXPECT_EQ(std::vector<int>({back.Timestamps[0].Day, back.Timestamps[0].Hour, back.Timestamps[0].Minute}),
              std::vector<int>({15, 21, 50}))
        << "the study start";
    EXPECT_EQ(std::vector<int>({back.Clock.Day, back.Clock.Hour, back.Clock.Minute}),
              std::vector<int>({16, 21, 50}));
    // Stored reading i must fall at want[i]'s time of day and carry the values StudyValues gives
    // for index i, so readings come out in order from index 0.
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const TM2DllBPRec r = link.StoredReading(i);
        EXPECT_EQ(r.Valid, 1);
        EXPECT_EQ(r.Hour * 60 + r.Minute, want[i].When.Hour * 60 + want[i].When.Minute);
        const simcore::MeasuredValues v = simcore::StudyValues(i);
        EXPECT_EQ(r.Systolic, v.Systolic);
        EXPECT_EQ(r.Diastolic, v.Diastolic);
        EXPECT_EQ(r.HeartRate, v.HeartRate);
        EXPECT_EQ(r.Code, 0);
    }

    // Switched off, the scheduler takes no more.
    ASSERT_TRUE(link.SetScheduler(0));
    device.AdvanceClock(24h, clock.Now());
    EXPECT_EQ(device.State().Readings.size(), want.size());
}
