// What the simulated monitors share for a study: the schedule's periods and the reading times they ask
// for (written out by hand), the run that hands out what came due, the clock that a test holds and moves
// on, and the control lines that move it in monitor-sim.

#include "tools/simcore/ClockControl.h"
#include "tools/simcore/DeviceClock.h"
#include "tools/simcore/StudyRun.h"
#include "tools/simcore/StudySchedule.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// Named, not unnamed: the file shares a unity batch with others.
namespace studysched {

using simcore::DeviceDateTime;
using simcore::StudySchedule;
using namespace std::chrono_literals;

// "hh:mm/kind" of each reading after `from` up to `to`, with the day when it is not `from`'s.
std::vector<std::string> Times(const StudySchedule& schedule, const DeviceDateTime& from,
                               const DeviceDateTime& to) {
    // The "+" marks a day of the month other than `from`'s, which is enough for the spans of under
    // a month the cases use.
    std::vector<std::string> out;
    for (const simcore::ScheduledReading& r : schedule.Between(from, to)) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%02d:%02d/%d", r.When.Day == from.Day ? "" : "+", r.When.Hour,
                      r.When.Minute, r.Kind);
        out.push_back(text);
    }
    return out;
}

}  // namespace studysched

// A period is hh:mm/interval/kind, kind 0 when left out, and reads from its start every interval
// minutes until the next period starts, round midnight to the first. In the first case 21:00 falls
// in 07:00/20, giving 21:20 and 21:40; 22:00/45 then runs 22:00, 22:45 ... 06:15, and 07:00 opens
// the first period again.
TEST(StudySchedule, PeriodsReadFromTheirStartEveryIntervalUntilTheNextPeriod) {
    using studysched::Times;
    const simcore::DeviceDateTime evening{2025, 6, 15, 21, 0, 0};
    const simcore::DeviceDateTime morning{2025, 6, 16, 7, 30, 0};
    struct Case {
        const char* name;
        const char* schedule;
        simcore::DeviceDateTime from, to;
        std::vector<std::string> expected;
    };
    // With 08:00/45 the reading after 08:45 would be 09:30, past 09:00, so 09:00/20 takes over;
    // with 06:10/240 the 22:10 reading is followed by 02:10 the next day. `from` itself is never a
    // reading, `to` is.
    const std::vector<Case> cases = {
        {"awake then asleep over midnight",
         "07:00/20/1,22:00/45/2",
         evening,
         morning,
         {"21:20/1", "21:40/1", "22:00/2", "22:45/2", "23:30/2", "+00:15/2", "+01:00/2", "+01:45/2",
          "+02:30/2", "+03:15/2", "+04:00/2", "+04:45/2", "+05:30/2", "+06:15/2", "+07:00/1", "+07:20/1"}},
        {"the first moment is not taken, the last one is",
         "00:00/30",
         {2025, 6, 15, 10, 0, 0},
         {2025, 6, 15, 11, 0, 0},
         {"10:30/0", "11:00/0"}},
        {"seconds count: a reading a second after the start",
         "00:00/30",
         {2025, 6, 15, 9, 59, 59},
         {2025, 6, 15, 10, 0, 0},
         {"10:00/0"}},
        {"one period runs the whole day from its start",
         "06:10/240",
         {2025, 6, 15, 0, 0, 0},
         {2025, 6, 16, 0, 0, 0},
         {"02:10/0", "06:10/0", "10:10/0", "14:10/0", "18:10/0", "22:10/0"}},
        {"a period without readings",
         "08:00/0,12:00/60",
         {2025, 6, 15, 7, 0, 0},
         {2025, 6, 15, 14, 0, 0},
         {"12:00/0", "13:00/0", "14:00/0"}},
        {"a reading that would reach the next period is not taken",
         "08:00/45,09:00/20",
         {2025, 6, 15, 7, 59, 0},
         {2025, 6, 15, 9, 30, 0},
         {"08:00/0", "08:45/0", "09:00/0", "09:20/0"}},
        {"to before from", "00:00/5", {2025, 6, 15, 10, 0, 0}, {2025, 6, 15, 9, 0, 0}, {}},
        {"no periods", "", {2025, 6, 15, 10, 0, 0}, {2025, 6, 16, 10, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const simcore::StudySchedule schedule =
            *c.schedule ? simcore::StudySchedule::Parse(c.schedule) : simcore::StudySchedule();
        EXPECT_EQ(Times(schedule, c.from, c.to), c.expected);
    }
}

// Reading times cross year and month ends by the calendar: a daily 1440-minute period lands on 29
// February in 2024.
TEST(StudySchedule, ReadingsOverMonthAndYearEnds) {
    const auto readings =
        simcore::StudySchedule::Parse("00:00/60").Between({2024, 12, 31, 22, 30, 0}, {2025, 1, 1, 1, 0, 0});
    // The start 22:30 is left out and the end 01:00 taken, so 23:00, 00:00 and 01:00.
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].When, (simcore::DeviceDateTime{2024, 12, 31, 23, 0, 0}));
    EXPECT_EQ(readings[1].When, (simcore::DeviceDateTime{2025, 1, 1, 0, 0, 0}));
    EXPECT_EQ(readings[2].When, (simcore::DeviceDateTime{2025, 1, 1, 1, 0, 0}));
    const auto leap =
        simcore::StudySchedule::Parse("00:00/1440").Between({2024, 2, 28, 12, 0, 0}, {2024, 3, 1, 12, 0, 0});
    ASSERT_EQ(leap.size(), 2u);
    EXPECT_EQ(leap[0].When, (simcore::DeviceDateTime{2024, 2, 29, 0, 0, 0}));
    EXPECT_EQ(leap[1].When, (simcore::DeviceDateTime{2024, 3, 1, 0, 0, 0}));
    // A week of 30-minute readings.
    EXPECT_EQ(simcore::StudySchedule::Parse("00:00/30")
                  .Between({2025, 6, 1, 0, 0, 0}, {2025, 6, 8, 0, 0, 0})
                  .size(),
              7u * 48u);
}

// SchedulePeriod is start in minutes after midnight, interval, kind, so 420 is 07:00 and 1320 is
// 22:00. Of two periods at one start the later given wins. A period with the interval and kind of
// the one before it is dropped, checked round midnight, so 22:00/45/1 absorbs 00:00/45/1; when all
// are alike the earliest stays.
TEST(StudySchedule, PeriodsAreSortedAndLikeNeighboursMerged) {
    struct Case {
        const char* name;
        std::vector<simcore::SchedulePeriod> given;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"sorted by start", {{1320, 30, 2}, {420, 20, 1}}, "07:00/20/1,22:00/30/2"},
        {"the later of one start counts", {{420, 20, 1}, {420, 15, 1}}, "07:00/15/1"},
        {"like neighbours", {{0, 45, 1}, {420, 20, 0}, {600, 20, 0}, {1320, 45, 1}}, "07:00/20/0,22:00/45/1"},
        {"the same interval of another kind stays", {{420, 20, 0}, {600, 20, 1}}, "07:00/20/0,10:00/20/1"},
        {"all alike: one from the earliest start", {{60, 10, 0}, {120, 10, 0}}, "01:00/10/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(simcore::StudySchedule(c.given).ToText(), c.expected);
    }
    EXPECT_EQ(simcore::StudySchedule::Parse("22:00/30/2,07:00/20/1").ToText(), "07:00/20/1,22:00/30/2");
    // Parse turns 07:05 into 425 minutes and gives kind 0 when none is written.
    EXPECT_EQ(simcore::StudySchedule::Parse("07:05/5").Periods(),
              (std::vector<simcore::SchedulePeriod>{{425, 5, 0}}));
}

TEST(StudySchedule, TextsThatAreNoScheduleAreRefused) {
    // Refused: an hour without minutes, 24:00, minute 60, no interval, a negative interval, a kind
    // that is not a number, a fourth field, an empty period at either end, and letters.
    for (const char* text : {"7/20", "24:00/20", "07:60/20", "07:00", "07:00/-5", "07:00/20/x",
                             "07:00/20/1/2", "07:00/20,", ",07:00/20", "a:b/c"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(simcore::StudySchedule::Parse(text), std::invalid_argument);
    }
    // A start of 1440 minutes, one past 23:59, is refused by the constructor as well.
    EXPECT_THROW(simcore::StudySchedule({{1440, 10, 0}}), std::invalid_argument);
}

TEST(StudySchedule, SecondsOfADateAndTimeGoBothWays) {
    for (const simcore::DeviceDateTime v :
         {simcore::DeviceDateTime{1, 1, 1, 0, 0, 0}, simcore::DeviceDateTime{2000, 2, 29, 23, 59, 59},
          simcore::DeviceDateTime{2024, 12, 31, 12, 0, 1}, simcore::DeviceDateTime{2100, 3, 1, 0, 0, 0}}) {
        // SecondsOf and DateTimeOfSeconds undo each other from year 1 to 2100, across 29 February
        // 2000.
        EXPECT_EQ(simcore::DateTimeOfSeconds(simcore::SecondsOf(v)), v) << simcore::DateTimeText(v);
    }
    // Day two of year 1 is 86400 seconds, so the count starts at 0001-01-01 00:00:00. The February
    // checks show 2025 is not a leap year and 2024 is.
    EXPECT_EQ(simcore::SecondsOf({1, 1, 2, 0, 0, 0}), 86400);
    EXPECT_EQ(simcore::SecondsOf({2025, 3, 1, 0, 0, 0}) - simcore::SecondsOf({2025, 2, 28, 0, 0, 0}), 86400);
    EXPECT_EQ(simcore::SecondsOf({2024, 3, 1, 0, 0, 0}) - simcore::SecondsOf({2024, 2, 28, 0, 0, 0}),
              2 * 86400);
}

// TakeDue hands out the readings due after the last take up to the given time, each once. Begun at
// 10:10, a take at 11:00 gives 10:30 and 11:00, and a later take at an earlier time gives nothing.
// End stops the handing out, and Begin starts a new study with Taken back at 0.
TEST(StudyRun, HandsOutWhatCameDueOnceAndNothingBeforeItBeganOrAfterItEnded) {
    simcore::StudyRun run;
    EXPECT_TRUE(run.TakeDue({2025, 6, 15, 12, 0, 0}).empty()) << "not begun";
    run.Begin(simcore::StudySchedule::Parse("00:00/30"), {2025, 6, 15, 10, 10, 0});
    EXPECT_EQ(run.TakeDue({2025, 6, 15, 10, 29, 59}).size(), 0u);
    EXPECT_EQ(run.TakeDue({2025, 6, 15, 11, 0, 0}).size(), 2u);  // 10:30, 11:00
    EXPECT_EQ(run.TakeDue({2025, 6, 15, 11, 0, 0}).size(), 0u) << "once";
    EXPECT_EQ(run.TakeDue({2025, 6, 15, 10, 0, 0}).size(), 0u) << "a clock set back takes nothing again";
    EXPECT_EQ(run.Taken(), 2u);
    run.End();
    EXPECT_TRUE(run.TakeDue({2025, 6, 16, 11, 0, 0}).empty());
    run.Begin(simcore::StudySchedule::Parse("00:00/30"), {2025, 6, 16, 11, 0, 0});
    EXPECT_EQ(run.Taken(), 0u) << "a new study counts again";
}

TEST(StudyRun, ValuesArePlausibleAndTheSameForTheSameReading) {
    // The values are a function of the index alone: diastolic 60-99, systolic at least 30 above it
    // and at most 164, heart rate 55-94.
    for (size_t n = 0; n < 500; ++n) {
        const simcore::MeasuredValues v = simcore::StudyValues(n);
        EXPECT_GE(v.Diastolic, 60);
        EXPECT_LE(v.Diastolic, 99);
        EXPECT_GE(v.Systolic - v.Diastolic, 30);
        EXPECT_LE(v.Systolic, 164);
        EXPECT_GE(v.HeartRate, 55);
        EXPECT_LE(v.HeartRate, 94);
        EXPECT_EQ(simcore::StudyValues(n).Systolic, v.Systolic);
    }
    EXPECT_NE(simcore::StudyValues(0).Systolic * 1000 + simcore::StudyValues(0).Diastolic,
              simcore::StudyValues(1).Systolic * 1000 + simcore::StudyValues(1).Diastolic);
}

TEST(DeviceClock, HeldItStandsStillAndMovesOnlyWhenAdvanced) {
    using namespace std::chrono_literals;
    // Set fixes the time shown at a virtual moment and the clock runs from there. SetHeld freezes
    // it at the time it shows at that moment, and Advance adds to what it shows. Set at 23:30:00
    // at 0s and held at 10s, it shows 23:30:10; 24h30m on gives 00:00:10 on the 17th.
    simcore::DeviceClock clock;
    clock.Set({2025, 6, 15, 23, 30, 0}, 0s);
    EXPECT_EQ(clock.At(10s), (simcore::DeviceDateTime{2025, 6, 15, 23, 30, 10})) << "runs";
    clock.SetHeld(true, 10s);
    EXPECT_EQ(clock.At(3600s), (simcore::DeviceDateTime{2025, 6, 15, 23, 30, 10})) << "held where it was";
    clock.Advance(24h + 30min, 3600s);
    EXPECT_EQ(clock.At(7200s), (simcore::DeviceDateTime{2025, 6, 17, 0, 0, 10}));
    clock.SetHeld(false, 7200s);
    EXPECT_EQ(clock.At(7205s), (simcore::DeviceDateTime{2025, 6, 17, 0, 0, 15})) << "runs on from there";
    // Advancing a running clock adds the hour at once, on top of its running.
    clock.Advance(1h, 7205s);
    EXPECT_EQ(clock.At(7205s), (simcore::DeviceDateTime{2025, 6, 17, 1, 0, 15}));
}

TEST(ClockControl, LinesAndAnswers) {
    using namespace std::chrono_literals;
    std::string error;
    struct Case {
        const char* line;
        bool ok;
        simcore::Nanos by;
    };
    // Only lower-case "clock" and "advance <n>" with d, h, m or s are taken, and spaces and a
    // trailing carriage return around the line are ignored. Weeks, negative or missing numbers and
    // 3651 days are refused.
    for (const Case& c :
         {Case{"clock", true, 0s}, Case{"advance 1d", true, 24h}, Case{" advance 36h\r", true, 36h},
          Case{"advance 90m", true, 90min}, Case{"advance 45s", true, 45s}, Case{"advance 0s", true, 0s},
          Case{"advance 1w", false, 0s}, Case{"advance -1d", false, 0s}, Case{"advance d", false, 0s},
          Case{"advance 3651d", false, 0s}, Case{"Clock", false, 0s}, Case{"", false, 0s}}) {
        SCOPED_TRACE(c.line);
        const auto command = simcore::ParseClockCommand(c.line, error);
        ASSERT_EQ(command.has_value(), c.ok) << error;
        if (command) {
            EXPECT_EQ(command->Advance, c.by);
        }
    }
    // AdvanceCommand writes the span in seconds, 25 hours as 90000.
    EXPECT_EQ(simcore::AdvanceCommand(25h), "advance 90000s");
    const simcore::DeviceDateTime t{2025, 6, 5, 7, 8, 9};
    // The answer is "clock YYYY-MM-DD hh:mm:ss" with two-digit fields; ParseClockAnswer refuses a
    // one-digit month and any other line, such as an error.
    EXPECT_EQ(simcore::ClockAnswer(t), "clock 2025-06-05 07:08:09");
    EXPECT_EQ(simcore::ParseClockAnswer("clock 2025-06-05 07:08:09"), t);
    EXPECT_FALSE(simcore::ParseClockAnswer("clock 2025-6-05 07:08:09"));
    EXPECT_FALSE(simcore::ParseClockAnswer("error this monitor has no clock"));
}
