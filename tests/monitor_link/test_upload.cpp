// Programming a study: the monitor ends up holding the record, step by step, and stops at the first
// failure or abort.

#include "LinkBench.h"

#include "monitor_link/LinkSettings.h"
#include "monitor_link/ScheduleOrder.h"

#include <numeric>

namespace {

using namespace linktest;

TM2ScheduleEntry Entry(uint8_t hour, uint8_t minute, uint8_t interval, uint8_t kind) {
    TM2ScheduleEntry e{};
    e.Index = 9;  // rewritten by the upload
    e.Hour = hour;
    e.Minute = minute;
    e.Interval = interval;
    e.Kind = kind;
    return e;
}

TM2UploadRecord Study(uint8_t scheduler = 0, uint16_t maxPressure = 200) {
    TM2UploadRecord r{};
    // The 64 HostData bytes are later split into eight 8-byte pages on the monitor.
    const std::string host = "DOE JANE                        ID-4711     ";
    std::copy(host.begin(), host.end(), r.HostData);
    r.HostData[48] = 22;  // asleep at 22:30, awake at 07:00
    r.HostData[49] = 30;
    r.HostData[50] = 7;
    r.StartKeyEnabled = 0;
    r.DisplayEnabled = 1;
    r.SchedulerEnabled = scheduler;
    r.ConfigByte = 0x21;
    r.MaxPressure = maxPressure;
    // The schedule is deliberately left unsorted. An hour of 24 marks an empty slot.
    r.Schedule[0] = Entry(22, 0, 0x84, 1);
    r.Schedule[1] = Entry(24, 0, 0, 0);
    r.Schedule[2] = Entry(7, 0, 0x82, 0);
    r.Schedule[3] = Entry(12, 0, 0x83, 0);
    for (int i = 4; i < 8; ++i) r.Schedule[i] = Entry(24, 0, 0, 0);
    // The first test reads this clock as 2024-06-15 09:30:00.
    r.Clock = TM2DateTime{0, 9, 30, 0, 6, 15, 2024, 0};
    return r;
}

bool SentCommand(const LinkBench& bench, Bytes prefix) {
    for (const auto& f : bench.Transcript.Of(simcore::EntryKind::HostFrame)) {
        // The frame's first byte is skipped so the prefix is compared from the command byte. The
        // size check leaves room for that first byte and the checksum.
        if (f.Frame.size() >= prefix.size() + 2 &&
            std::equal(prefix.begin(), prefix.end(), f.Frame.begin() + 1)) {
            return true;
        }
    }
    return false;
}

class UploadSequence : public LinkTest {
protected:
    void TearDown() override {
        // The parameters are process-wide values that tests change. They are reset to 160 and 1,
        // which the first test expects as the defaults.
        m2link::TargetPressureParam.store(160);
        m2link::TimeDitherParam.store(1);
        LinkTest::TearDown();
    }
};

TEST_F(UploadSequence, TheMonitorHoldsTheStudyAfterwards) {
    auto& bench = Bench();
    auto& state = bench.Device.State();
    state.Readings = m2sim::GenerateReadings(12);
    state.Config1[1] = state.Config2[1] = 0x10;  // dither off before
    TM2UploadRecord r = Study();
    const Nanos start = bench.Clock.Now();

    ASSERT_TRUE(bench.Link.Upload(r));

    std::vector<int32_t> steps;
    for (const auto& n : bench.Host.Notifications)
        if (n.Code == mnUploadStep) steps.push_back(n.Value);
    std::vector<int32_t> expected(27);
    std::iota(expected.begin(), expected.end(), 1);
    // Steps 1 to 27 are each reported once and in order, and the done notification comes last.
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(bench.Host.Codes().back(), mnUploadDone);
    EXPECT_EQ(bench.Link.GetStepCounter(), 0);

    // Clock: set at the start, so it now shows the record's clock plus the time the upload took.
    const auto shown = bench.Device.Clock().At(bench.Clock.Now());
    // Only whole seconds count. Comparing day, hour, minute and second within 5 s is enough,
    // because the upload does not cross a month.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(bench.Clock.Now() - start).count();
    const auto expectedClock = simcore::DeviceClock::AddSeconds({2024, 6, 15, 9, 30, 0}, elapsed, false);
    const auto seconds = [](const simcore::DeviceDateTime& t) {
        return t.Day * 86400 + t.Hour * 3600 + t.Minute * 60 + t.Second;
    };
    EXPECT_LT(std::abs(seconds(shown) - seconds(expectedClock)), 5);

    // Each of the eight 8-byte pages must hold the matching 8 bytes of HostData.
    for (size_t page = 0; page < 8; ++page) {
        EXPECT_TRUE(std::equal(state.Pages[page].begin(), state.Pages[page].end(), r.HostData + 8 * page))
            << page;
    }
    EXPECT_FALSE(state.StartKey);
    EXPECT_TRUE(state.Display);
    EXPECT_FALSE(state.Scheduler);
    EXPECT_EQ(state.Config1[0], 0x21);
    EXPECT_EQ(state.MaxPressure, 200);
    // The target is 160, the smaller of the maximum of 200 and the parameter of 160.
    EXPECT_EQ(state.TargetPressure, 160);
    EXPECT_EQ(state.Config1[1] & 0x10, 0) << "the time dither switched on (TimeDitherParam 1)";
    EXPECT_TRUE(state.Readings.empty()) << "erased before programming";
    EXPECT_TRUE(state.Timestamps[0].Valid);
    EXPECT_EQ(state.Timestamps[0].Time.Day, 15);
    EXPECT_EQ(state.ProgramStepD05Count, 1);
    EXPECT_EQ(state.ProgramStepC00Count, 1);
    EXPECT_TRUE(state.Asleep) << "a monitor without a schedule is sent to sleep";

    // The schedule, sorted in the monitor and in the caller's record alike.
    const std::vector<m2sim::SimScheduleSlot> slots = {{7, 0, 0x82, 0}, {12, 0, 0x83, 0}, {22, 0, 0x84, 1}};
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const m2sim::SimScheduleSlot want = i < slots.size() ? slots[i] : m2sim::SimScheduleSlot{24, 0, 0, 0};
        EXPECT_EQ(state.Schedule[i], want);
        EXPECT_EQ(r.Schedule[i].Index, i);
        EXPECT_EQ(r.Schedule[i].Hour, want.Hour);
        EXPECT_EQ(r.Schedule[i].Interval, want.Interval);
    }
}

TEST_F(UploadSequence, SchedulerOnLeavesTheMonitorAwakeAndRereadsTheStudyStart) {
    auto& bench = Bench();
    TM2UploadRecord r = Study(1);
    ASSERT_TRUE(bench.Link.Upload(r));
    // With the scheduler on, the sleep command is never sent.
    EXPECT_FALSE(SentCommand(bench, B({0x10, 'D', 0x07})));
    EXPECT_FALSE(bench.Device.State().Asleep);
    EXPECT_TRUE(bench.Device.State().Scheduler);
    EXPECT_EQ(bench.Link.GetStudyStart().Index, 0);
    // The unary + prints the uint8_t as a number.
    EXPECT_EQ(+bench.Link.GetStudyStart().Day, 15);
    EXPECT_EQ(+bench.Link.GetStudyStart().Hour, 9);
}

TEST_F(UploadSequence, TargetPressureIsTheSmallerOfMaximumAndParameter) {
    const struct {
        uint16_t maxPressure;
        uint16_t param;
        uint16_t target;
    } cases[] = {{200, 160, 160}, {140, 160, 140}, {260, 180, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxPressure);
        LinkBench bench;
        m2link::TargetPressureParam.store(c.param);
        TM2UploadRecord r = Study(1, c.maxPressure);
        EXPECT_TRUE(bench.Link.Upload(r));
        EXPECT_EQ(bench.Device.State().MaxPressure, c.maxPressure);
        EXPECT_EQ(bench.Device.State().TargetPressure, c.target);
    }
}

TEST_F(UploadSequence, OldFirmwareSkipsThePressureReadBackAndTheDither) {
    auto& bench = Bench();
    bench.Device.State().Firmware = "M2 2.51";
    TM2UploadRecord r = Study();
    ASSERT_TRUE(bench.Link.Upload(r));
    EXPECT_EQ(bench.Host.Count(mnUploadStep), 27u);
    EXPECT_FALSE(SentCommand(bench, B({0x10, '6', 0x00})));
    EXPECT_FALSE(SentCommand(bench, B({0xB4})));
    // The maximum of 200 is still sent, as the 0x16 command with 200 and 0, even though the
    // read-back and the 0xB4 command are skipped.
    EXPECT_TRUE(SentCommand(bench, B({0x16, 200, 0})));
}

TEST_F(UploadSequence, EqualTimesKeepTheSmallerIntervalFirst) {
    TM2UploadRecord r{};
    r.Schedule[0] = Entry(8, 0, 0x85, 0);
    r.Schedule[1] = Entry(8, 0, 0x81, 0);
    r.Schedule[2] = Entry(8, 0, 0x81, 1);
    r.Schedule[3] = Entry(6, 30, 0x90, 1);
    for (int i = 4; i < 8; ++i) r.Schedule[i] = Entry(24, 0, 0, 0);
    // At equal times the entry with the smaller interval goes first. Between the two equal 0x81
    // entries, the earlier one, of kind 0, keeps its place, and 06:30 comes ahead of all of them.
    m2link::SortScheduleEntries(r);
    EXPECT_EQ(r.Schedule[0].Hour, 6);
    EXPECT_EQ(r.Schedule[1].Interval, 0x81);
    EXPECT_EQ(r.Schedule[1].Kind, 0)
        << "a later equal entry replaces the choice only with a smaller interval";
    EXPECT_EQ(r.Schedule[2].Kind, 1);
    EXPECT_EQ(r.Schedule[3].Interval, 0x85);
    EXPECT_EQ(r.Schedule[4].Hour, 24);
}

TEST_F(UploadSequence, AFailedStepEndsTheUploadAtOnce) {
    auto& bench = Bench();
    bench.AddFault("cmd 3B03 : corrupt");  // the read-back of page 3 differs
    TM2UploadRecord r = Study();
    EXPECT_FALSE(bench.Link.Upload(r));
    // The read-back of page 3 fails, so step 8 never reports and the done notification never
    // comes.
    EXPECT_EQ(bench.Host.Count(mnUploadStep), 7u) << "steps 1-7 done, step 8 (page 3) failed";
    EXPECT_EQ(bench.Host.Count(mnUploadDone), 0u);
    const auto frames = bench.Transcript.Of(simcore::EntryKind::HostFrame);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].Frame, B({0x3A, ';', 0x03, 0x88}));
    // Page 4 is never written.
    EXPECT_FALSE(SentCommand(bench, B({':', 4})));
}

TEST_F(UploadSequence, AnAbortAnsweredToAStepStopsAndRereadsTheStudyStart) {
    auto& bench = Bench();
    bench.Host.Answer = [](uint32_t code, int32_t value) {
        // Answering abort to step 5 stops the upload before the first page write.
        return code == mnUploadStep && value == 5 ? M2_ABORT_ANSWER : 0;
    };
    TM2UploadRecord r = Study();
    const size_t framesBefore = bench.HostFrames();
    EXPECT_FALSE(bench.Link.Upload(r));
    EXPECT_EQ(bench.Host.Count(mnUploadStep), 5u);
    EXPECT_EQ(bench.Host.Count(mnAborted), 1u);
    EXPECT_FALSE(SentCommand(bench, B({':', 1})));
    // The step counter is back at 0 after the abort.
    EXPECT_EQ(bench.Link.GetStepCounter(), 0);
    // The last exchange is the re-read of timestamp 0, which the cleared abort lets through.
    const auto frames = bench.Transcript.Of(simcore::EntryKind::HostFrame);
    ASSERT_GT(frames.size(), framesBefore + 2);
    EXPECT_EQ(frames[frames.size() - 2].Frame, B({0x3A, '8', 0x00, 0x8E}));
    EXPECT_EQ(bench.Link.GetStudyStart().Index, 0);
}

}  // namespace
