// Waking the monitor: attempts, break pulses, what makes an attempt fail, and aborts.

#include "LinkBench.h"

#include "monitor_link/FixDate.h"

namespace {

using namespace linktest;

// Each test here gets a fresh bench; Asleep() puts its device to sleep before the link tries to
// wake it.
class Wake : public LinkTest {
protected:
    // Sets up 42 readings so that a successful wake can be checked by the count it reports.
    LinkBench& Asleep() {
        auto& bench = Bench();
        bench.Device.State().Asleep = true;
        bench.Device.State().Readings = m2sim::GenerateReadings(42);
        return bench;
    }
};

TEST_F(Wake, WakesInTheThirdAttemptAfterFivePulsesEach) {
    auto& bench = Asleep();
    // One entry per attempt: -1 never wakes, and 5 wakes after five break pulses. The first two
    // attempts therefore fail and the third succeeds.
    bench.Device.State().WakePulses = {-1, -1, 5};
    int16_t count = 0;
    EXPECT_TRUE(bench.Link.WakeUp(count));
    // Matches the 42 readings that Asleep() generated.
    EXPECT_EQ(count, 42);
    // The host is told each attempt's number, starting at 1.
    EXPECT_EQ(bench.Host.Values(mnWakeAttempt), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(bench.Host.Count(mnTimeout), 0u);
    // A wake that succeeds before the last attempt leaves time-out reporting off.
    EXPECT_FALSE(bench.Link.GetReportTimeouts());
    // This controller version comes from the bench's device; it is not set here.
    EXPECT_EQ(bench.Link.GetToshVersion(), 0x0140);

    // Three groups of five pulses, each 25 ms on and 25 ms off.
    const auto edges = bench.Transcript.Of(simcore::EntryKind::LineEdge);
    // 3 attempts × 5 pulses × 2 edges (on, off) = 30.
    ASSERT_EQ(edges.size(), 30u);
    for (size_t group = 0; group < 3; ++group) {
        for (size_t pulse = 0; pulse < 5; ++pulse) {
            // Each group takes ten edges and each pulse two. For example, group 1, pulse 2 has its
            // on edge at 14 and its off edge at 15.
            const auto& on = edges[group * 10 + pulse * 2];
            const auto& off = edges[group * 10 + pulse * 2 + 1];
            EXPECT_EQ(on.Text, "BRK");
            EXPECT_TRUE(on.On);
            EXPECT_FALSE(off.On);
            EXPECT_EQ(off.Time - on.Time, 25ms);
            // Only gaps inside a group are checked; the pause between groups is left open.
            if (pulse < 4) {
                EXPECT_EQ(edges[group * 10 + pulse * 2 + 2].Time - off.Time, 25ms);
            }
        }
    }
}

TEST_F(Wake, AMonitorThatNeverWakesGetsFiveAttemptsAndOneTimeOut) {
    auto& bench = Asleep();
    // A single entry serves every attempt, as the 50 edges below show.
    bench.Device.State().WakePulses = {-1};
    int16_t count = 7;
    EXPECT_FALSE(bench.Link.WakeUp(count));
    EXPECT_EQ(bench.Host.Values(mnWakeAttempt), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    const auto codes = bench.Host.Codes();
    ASSERT_EQ(bench.Host.Count(mnTimeout), 1u);
    // The time-out is reported only in the fifth attempt, and reporting stays on afterwards.
    EXPECT_GT(std::find(codes.begin(), codes.end(), mnTimeout) - codes.begin(),
              std::find(codes.begin(), codes.end(), mnWakeAttempt) - codes.begin() + 3);
    EXPECT_TRUE(bench.Link.GetReportTimeouts());
    // 5 attempts × 5 pulses × 2 edges = 50.
    EXPECT_EQ(bench.Transcript.Of(simcore::EntryKind::LineEdge).size(), 50u);
}

// Each case gives a firmware string, a controller version and an optional fault, then the expected
// wake result and number of attempts.
TEST_F(Wake, WhatMakesAnAttemptFail) {
    struct Case {
        const char* name;
        std::string firmware;
        uint16_t controller;
        std::string fault;
        bool woken;
        size_t attempts;
    };
    const std::vector<Case> cases = {
        {"firmware 2.00 does not count as awake", "M2 2.00", 0x0140, "", false, 5},
        {"firmware 2.01 does", "M2 2.01", 0x0140, "", true, 1},
        {"secondary-controller version 0", "M2 2.52", 0x0000, "", false, 5},
        {"a count that does not come once", "M2 2.52", 0x0140, "cmd 340400 : silent", true, 2},
        {"a count that never comes", "M2 2.52", 0x0140, "cmd 340400 * : silent", false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A bench of its own per case, so that faults and device state don't carry over. The
        // device is not put to sleep here.
        LinkBench bench;
        bench.Device.State().Firmware = c.firmware;
        bench.Device.State().ToshVersion = c.controller;
        // The "*" form keeps the fault for every attempt; without it, only the first attempt is
        // silenced and the second succeeds.
        if (!c.fault.empty()) bench.AddFault(c.fault);
        int16_t count = 0;
        EXPECT_EQ(bench.Link.WakeUp(count), c.woken);
        EXPECT_EQ(bench.Host.Count(mnWakeAttempt), c.attempts);
        // No readings are generated on these benches, so a wake reports zero.
        if (c.woken) {
            EXPECT_EQ(count, 0);
        }
    }
}

TEST_F(Wake, KeepsTheStudyStartOrMarksItUnknown) {
    auto& bench = Bench();
    // 0x011E is an old controller, so the date correction depends on the study start.
    bench.Device.State().ToshVersion = 0x011E;  // an old controller: the correction depends on the start
    // Timestamp 0 becomes the study start, as the next checks expect.
    bench.Device.State().Timestamps[0] = {true, {2010, 2, 10, 9, 15, 0}};
    int16_t count = 0;
    ASSERT_TRUE(bench.Link.WakeUp(count));
    EXPECT_EQ(bench.Link.GetStudyStart().Index, 0);
    // The unary + prints the month and day as numbers.
    EXPECT_EQ(+bench.Link.GetStudyStart().Month, 2);
    EXPECT_EQ(+bench.Link.GetStudyStart().Day, 10);
    uint16_t y = 2010, m = 3, d = 5;
    // 2010 is not a leap year, and 5 March lies after February, so this falls in the false-leap
    // case.
    EXPECT_EQ(bench.Link.FixDate(y, m, d), m2link::fdFalseLeapAfterFebruary);

    // A failed status on this command leaves the start unknown, marked by index 255.
    bench.AddFault("cmd 3800 : status E");
    ASSERT_TRUE(bench.Link.WakeUp(count));
    EXPECT_EQ(bench.Link.GetStudyStart().Index, 255);
    y = 2010, m = 3, d = 5;
    EXPECT_EQ(bench.Link.FixDate(y, m, d), m2link::fdNoStudyStart);
    // Without a study start, the day is left unchanged.
    EXPECT_EQ(d, 5);
}

TEST_F(Wake, AnAbortStopsTheAttempts) {
    {
        SCOPED_TRACE("answered to the first attempt");
        LinkBench bench;
        // Aborting on the very first attempt report means no break pulses are sent.
        bench.Host.Answer = [](uint32_t code, int32_t) {
            return code == mnWakeAttempt ? M2_ABORT_ANSWER : 0;
        };
        int16_t count = 0;
        EXPECT_FALSE(bench.Link.WakeUp(count));
        EXPECT_EQ(bench.Host.Codes(), (std::vector<uint32_t>{mnWakeAttempt, mnAborted}));
        EXPECT_TRUE(bench.Transcript.Of(simcore::EntryKind::LineEdge).empty());
    }
    {
        SCOPED_TRACE("answered to the first streamed frame of attempt 1");
        LinkBench bench;
        // Stream debugging makes the link report each frame to the host as mnStreamLength.
        m2link::SetDebugMode(m2link::kDebugStream, &bench.Link);
        bool answered = false;
        bench.Host.Answer = [&](uint32_t code, int32_t) {
            // Only the first streamed frame is answered with an abort; later frames get 0.
            if (code != mnStreamLength || answered) return 0;
            answered = true;
            return M2_ABORT_ANSWER;
        };
        int16_t count = 0;
        EXPECT_FALSE(bench.Link.WakeUp(count));
        EXPECT_EQ(bench.Host.Count(mnWakeAttempt), 1u);
        EXPECT_EQ(bench.Host.Count(mnAborted), 1u);
        EXPECT_LE(bench.HostFrames(), 1u) << "nothing is sent after the abort";
    }
}

}  // namespace
