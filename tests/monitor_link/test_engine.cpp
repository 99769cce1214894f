// The protocol engine against the simulated monitor, in virtual time: status waits, retries, replies,
// time-outs, streaming, the abort answer and the one wait loop.

#include "LinkBench.h"

#include "monitor_link/WireFrame.h"

#include <atomic>

namespace {

using namespace linktest;

class Engine : public LinkTest {};

// Counts host frames in the transcript whose first bytes equal prefix, which counts one command
// together with its resends, since a resend repeats the same bytes. The size check comes first so
// std::equal never reads past the end of a shorter frame.
size_t FramesStartingWith(const LinkBench& bench, const Bytes& prefix) {
    size_t n = 0;
    for (const auto& e : bench.Transcript.Of(simcore::EntryKind::HostFrame)) {
        if (e.Frame.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), e.Frame.begin())) ++n;
    }
    return n;
}

// Four busy answers give five sends and success. Five busy answers stop at five sends and fail. A
// status E is not sent again. So five sends in all is the limit, and only busy brings a resend.
TEST_F(Engine, ResendsOnlyWhileTheMonitorIsBusy) {
    auto& bench = Bench();
    // Debug notifications let the host receive each mnBusy, which is counted below.
    m2link::SetDebugMode(m2link::kDebugNotify, &bench.Link);
    bench.AddFault("cmd 3701 : busy 4");
    EXPECT_TRUE(bench.Link.LatchTimestamp(1));
    // One first send plus one resend after each of the four busy answers.
    EXPECT_EQ(FramesStartingWith(bench, B({0x3A, '7', 1})), 5u);
    EXPECT_EQ(bench.Host.Count(mnBusy), 4u);
    EXPECT_TRUE(bench.Device.State().Timestamps[1].Valid);

    bench.AddFault("cmd 3702 : busy 5");
    // The fifth send also gets busy and no sixth send follows, so the device never marks timestamp
    // 2 valid.
    EXPECT_FALSE(bench.Link.LatchTimestamp(2));
    EXPECT_EQ(FramesStartingWith(bench, B({0x3A, '7', 2})), 5u);
    EXPECT_FALSE(bench.Device.State().Timestamps[2].Valid);

    bench.AddFault("cmd 3703 : status E");
    EXPECT_FALSE(bench.Link.LatchTimestamp(3));
    EXPECT_EQ(FramesStartingWith(bench, B({0x3A, '7', 3})), 1u) << "only busy is sent again";
}

// Keepalive answers with status O every 2.5 s for 20 s. Each O restarts the 3 s wait, so the
// command succeeds just after 20 s rather than failing at 3 s. With 3.5 s between O answers, the
// first gap already exceeds the wait.
TEST_F(Engine, StatusOKeepsACommandWaitingForTheFullWaitEachTime) {
    auto& bench = Bench();
    bench.AddFault("cmd 3701 : keepalive 20s every 2500ms");
    const Nanos start = bench.Clock.Now();
    EXPECT_TRUE(bench.Link.LatchTimestamp(1));
    EXPECT_GE(bench.Clock.Now() - start, 20s);
    EXPECT_LT(bench.Clock.Now() - start, 21s);

    bench.AddFault("cmd 3702 : keepalive 20s every 3500ms");
    EXPECT_FALSE(bench.Link.LatchTimestamp(2)) << "a gap beyond the 3 s wait times out";
}

// Each status letter other than the awaited one fails the command at once, and the table gives the
// notifications it raises. S raises none. An unknown letter raises mnUnexpectedStatus with its
// character code as value: 0x78 for 'x'.
TEST_F(Engine, StatusAnswersGiveTheirNotifications) {
    struct Case {
        const char* status;
        std::vector<uint32_t> codes;
        int32_t value;
    } cases[] = {
        {"?", {mnWakeupDetected}, 0}, {"E", {mnStatusE}, 0}, {"N", {mnStatusN}, 0},
        {"T", {mnStatusT}, 0},        {"S", {}, 0},          {"x", {mnUnexpectedStatus}, 0x78},
    };
    for (const auto& c : cases) {
        // A fresh bench per case, so notifications and virtual time start from zero for every
        // letter.
        LinkBench bench;
        bench.AddFault(std::string("cmd 3701 : status ") + c.status);
        EXPECT_FALSE(bench.Link.LatchTimestamp(1)) << c.status;
        EXPECT_EQ(bench.Host.Codes(), c.codes) << c.status;
        // S expects no notification, so Notifications[0] is read only when one is expected.
        if (!c.codes.empty()) {
            EXPECT_EQ(bench.Host.Notifications[0].Value, c.value) << c.status;
        }
        EXPECT_LT(bench.Clock.Now(), 1s) << "a status ends the wait at once: " << c.status;
    }
}

// With the port closed, the two calls together take exactly 3 s of virtual time, write no byte and
// stay silent toward the host.
TEST_F(Engine, NoPortFailsAfterTheWaitWithoutWriting) {
    auto& bench = Bench();
    bench.Port->SetOpen(false);
    EXPECT_FALSE(bench.Link.SendFrame(B({0x00})));
    EXPECT_FALSE(bench.Link.LatchTimestamp(1));
    EXPECT_EQ(bench.Clock.Now(), 3s);
    EXPECT_EQ(bench.Port->BytesWritten(), 0u);
    EXPECT_TRUE(bench.Host.Notifications.empty());

    // Once time-outs are reported, the second failure sends one mnTimeout. Its value is the step
    // counter, 7, and its time is 6 s: the earlier 3 s plus this wait.
    bench.Link.SetReportTimeouts(true);
    bench.Link.SetStepCounter(7);
    EXPECT_FALSE(bench.Link.LatchTimestamp(1));
    ASSERT_EQ(bench.Host.Notifications.size(), 1u);
    EXPECT_EQ(bench.Host.Notifications[0].Code, mnTimeout);
    EXPECT_EQ(bench.Host.Notifications[0].Value, 7);
    EXPECT_EQ(bench.Host.Notifications[0].Time, 6s);
}

TEST_F(Engine, AMissingReplyTimesOutAfterFiveSeconds) {
    auto& bench = Bench();
    bench.AddFault("cmd 790207 : silent");
    EXPECT_EQ(bench.Link.FirmwareVersion(), 0);
    // The firmware fetch is the last host frame, so the time-out is measured from it.
    const auto fetch = bench.Transcript.Of(simcore::EntryKind::HostFrame).back();
    ASSERT_EQ(fetch.Frame, B({0x3A, 'y', 0x02, 0x07, 0x44}));
    ASSERT_EQ(bench.Host.Notifications.size(), 1u);
    EXPECT_EQ(bench.Host.Notifications[0].Code, mnTimeout);
    EXPECT_EQ(bench.Host.Notifications[0].Value, 0);
    // Elapsed virtual time from the logged fetch frame to the time-out notification.
    const Nanos waited = bench.Host.Notifications[0].Time - fetch.Time;
    EXPECT_GE(waited, 5s - 10ms);  // the frame is logged when its last byte reached the monitor
    EXPECT_LE(waited, 5s);
}

// A shortened reply never completes and times out. A lengthened one arrives in time but still
// fails the query, so the time-out count stays at 1. Once both faulty replies have been used, a
// plain fetch succeeds again.
TEST_F(Engine, ARepliesOfTheWrongLengthFailTheQuery) {
    auto& bench = Bench();
    std::string text;
    EXPECT_TRUE(bench.Link.ReadFirmwareText(text));
    EXPECT_EQ(text, "M2 2.52");
    bench.AddFault("cmd 790207 : short 1");
    EXPECT_FALSE(bench.Link.ReadFirmwareText(text));
    EXPECT_EQ(bench.Host.Count(mnTimeout), 1u);
    bench.AddFault("cmd 790207 : long 1");
    EXPECT_FALSE(bench.Link.ReadFirmwareText(text));
    EXPECT_EQ(bench.Host.Count(mnTimeout), 1u) << "a longer reply comes in time";
    EXPECT_TRUE(bench.Link.ReadFirmwareText(text));
}

// Timestamp 1's K comes 4 s after the send, past the 3 s wait, so that latch fails. Command 2 gets
// no answer of its own, so its failure shows that the stale K was not taken for it. Command 3 then
// works as usual.
TEST_F(Engine, AStatusArrivingAfterItsDeadlineIsNotTakenByTheNextCommand) {
    auto& bench = Bench();
    bench.AddFault("cmd 3701 : late 4s");
    bench.AddFault("cmd 3702 : silent");
    EXPECT_FALSE(bench.Link.LatchTimestamp(1));
    bench.Clock.Sleep(2s);  // the late "K" arrives while nobody waits
    // By now the monitor has sent exactly one frame, the late K.
    const auto frames = bench.MonitorFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], B({0x3E, 0x04, 'K', 0x73}));
    EXPECT_FALSE(bench.Link.LatchTimestamp(2));
    EXPECT_TRUE(bench.Link.LatchTimestamp(3));
}

// A silent fetch waits exactly 5 s. The host is pumped at least 500 times with no gap above 10 ms,
// and the port is never asked for a zero-length wait. Pause runs the same loop, so 25 ms gives at
// least three pumps.
TEST_F(Engine, WaitsPumpTheHostAndNeverPollWithAZeroTimeOut) {
    auto& bench = Bench();
    bench.AddFault("cmd 79 : silent");
    const Nanos start = bench.Clock.Now();
    Bytes reply;
    EXPECT_FALSE(bench.Link.FetchReply(7, reply));
    const Nanos end = bench.Clock.Now();
    EXPECT_EQ(end - start, 5s);
    EXPECT_GT(bench.Port->ShortestWait(), Nanos::zero());
    auto& pumps = bench.Host.PumpTimes;
    // 5 s with gaps of at most 10 ms needs at least 500 pumps.
    ASSERT_GE(pumps.size(), 500u);
    Nanos previous = start;
    for (Nanos t : pumps) {
        EXPECT_LE(t - previous, 10ms);
        previous = t;
    }
    // The gap from the last pump to the end of the wait has the same 10 ms bound.
    EXPECT_LE(end - previous, 10ms);

    // Cleared so Pause's pumps are counted apart from the fetch's.
    pumps.clear();
    EXPECT_TRUE(bench.Link.Pause(25ms));
    EXPECT_GE(pumps.size(), 3u) << "sleeps go through the same loop";
}

// The device is asleep, so the pushed bytes are the only answers. The pusher sends O, a two-byte
// reply, a corrupted frame, a three-byte reply and finally K. Every notification, including the
// bad checksum, must be raised on the thread that runs LatchTimestamp.
TEST_F(Engine, BytesPushedFromAnotherThreadAreParsedOnTheCallingThread) {
    auto& bench = Bench();
    bench.Device.State().Asleep = true;  // only the pushed bytes answer
    m2link::SetDebugMode(m2link::kDebugNotify, &bench.Link);
    bench.Port->HoldForPushes(true);
    Bytes bad = m2link::EncodeMonitorFrame(B({'O'}));
    // Flipping the lowest bit of the last byte breaks the frame's check and keeps its length.
    bad.back() ^= 0x01;
    std::thread pusher([&] {
        while (bench.Port->BytesWritten() == 0) std::this_thread::yield();
        bench.Port->Push(m2link::EncodeMonitorFrame(B({'O'})));
        bench.Port->Push(m2link::EncodeMonitorFrame(B({0x2C, 0x01})));
        bench.Port->Push(bad);
        bench.Port->Push(m2link::EncodeMonitorFrame(B({1, 2, 3})));
        bench.Port->Push(m2link::EncodeMonitorFrame(B({'K'})));
        bench.Port->HoldForPushes(false);
    });
    const bool ok = bench.Link.LatchTimestamp(1);
    pusher.join();
    EXPECT_TRUE(ok);
    // O and K give mnStatusChar, the two-byte reply is short, the corrupted frame is a bad
    // checksum and the three-byte reply is long, all in push order.
    EXPECT_EQ(bench.Host.Codes(),
              (std::vector<uint32_t>{mnStatusChar, mnShortReply, mnBadChecksum, mnLongReply, mnStatusChar}));
    for (const auto& n : bench.Host.Notifications) EXPECT_EQ(n.Thread, std::this_thread::get_id());
}

// Without stream debug, the count query raises no notification. With stream debug, the host first
// gets the sent length and bytes, then the received length and bytes.
TEST_F(Engine, StreamsTrafficToTheHostUnderBitFour) {
    auto& bench = Bench(0);
    EXPECT_EQ(bench.Link.ReadReadingCount(), 0);
    EXPECT_TRUE(bench.Host.Notifications.empty());

    m2link::SetDebugMode(m2link::kDebugStream, &bench.Link);
    bench.Device.State().Readings.resize(300);
    EXPECT_EQ(bench.Link.ReadReadingCount(), 300);
    const auto& n = bench.Host.Notifications;
    ASSERT_GE(n.size(), 5u);
    const std::vector<std::pair<uint32_t, int32_t>> expected = {
        {mnStreamLength, 5}, {mnBytesSent, 0x0004343A},     {mnBytesSent, 0x0000008E},
        {mnStreamLength, 4}, {mnBytesReceived, 0x734B043E},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(n[i].Code, expected[i].first) << i;
        EXPECT_EQ(n[i].Value, expected[i].second) << i;
    }
}

// The late K is still waiting unparsed when command 2 starts. Command 2 parses pending input
// before it sends, and the host answers abort to that received-bytes notification. So command 2
// fails with one mnAborted and writes nothing.
TEST_F(Engine, AnAbortAnsweredToStaleInputStopsTheCommandBeforeItIsSent) {
    auto& bench = Bench();
    m2link::SetDebugMode(m2link::kDebugStream, &bench.Link);
    bench.AddFault("cmd 3701 : late 4s");
    EXPECT_FALSE(bench.Link.LatchTimestamp(1));
    bench.Clock.Sleep(2s);  // the late "K" waits until the next command parses it before sending
    // Aborts only on mnBytesReceived, which only the stale K raises before command 2 would write.
    bench.Host.Answer = [](uint32_t code, int32_t) { return code == mnBytesReceived ? M2_ABORT_ANSWER : 0; };
    const uint64_t written = bench.Port->BytesWritten();
    EXPECT_FALSE(bench.Link.LatchTimestamp(2));
    EXPECT_EQ(bench.Host.Count(mnAborted), 1u);
    EXPECT_EQ(bench.Port->BytesWritten(), written) << "the command after the abort is not sent";
    EXPECT_FALSE(bench.Device.State().Timestamps[2].Valid);
}

// In both debug modes, the first notification of the chosen code during a 20 s keepalive is
// answered with abort. The command then ends within 2 s, reports mnAborted with the step counter
// 12, and the abort stays set. After that, commands, reads, fetches and pauses all fail without
// writing until ClearAbort.
TEST_F(Engine, AnAbortAnsweredInTheReceivePathEndsTheOperation) {
    struct Case {
        uint16_t flags;
        uint32_t abortOn;
    } cases[] = {
        {m2link::kDebugNotify, mnStatusChar},
        {m2link::kDebugStream, mnBytesReceived},
    };
    for (const auto& c : cases) {
        LinkBench bench;
        m2link::SetDebugMode(c.flags, &bench.Link);
        bench.Link.SetStepCounter(12);
        bench.AddFault("cmd 3701 : keepalive 20s every 1s");
        bool answered = false;
        bench.Host.Answer = [&](uint32_t code, int32_t) {
            // The flag makes the abort answer happen once; later notifications of that code get 0.
            if (code != c.abortOn || answered) return 0;
            answered = true;
            return M2_ABORT_ANSWER;
        };
        EXPECT_FALSE(bench.Link.LatchTimestamp(1)) << c.abortOn;
        EXPECT_LT(bench.Clock.Now(), 2s) << "the command ends at the abort, not at its deadline";
        EXPECT_EQ(bench.Host.Count(mnAborted), 1u);
        for (const auto& n : bench.Host.Notifications) {
            if (n.Code == mnAborted) {
                EXPECT_EQ(n.Value, 12);
            }
        }
        EXPECT_TRUE(bench.Link.AbortRequested());

        const uint64_t written = bench.Port->BytesWritten();
        EXPECT_FALSE(bench.Link.LatchTimestamp(2));
        EXPECT_EQ(bench.Link.ReadReadingCount(), -1);
        Bytes reply;
        EXPECT_FALSE(bench.Link.FetchReply(2, reply));
        EXPECT_FALSE(bench.Link.Pause(25ms));
        EXPECT_EQ(bench.Port->BytesWritten(), written) << "nothing is sent after the abort";

        // With the abort cleared and debug notifications off, timestamp 2 latches normally.
        bench.Link.ClearAbort();
        m2link::SetDebugMode(0, &bench.Link);
        EXPECT_TRUE(bench.Link.LatchTimestamp(2));
    }
}

// An abort answered to mnStatusE makes Command fail, adds mnAborted right after it, and leaves the
// abort requested.
TEST_F(Engine, AnAbortAnsweredToAStatusNotificationFailsTheCommand) {
    auto& bench = Bench();
    bench.AddFault("cmd 3701 : status E");
    bench.Host.Answer = [](uint32_t code, int32_t) { return code == mnStatusE ? M2_ABORT_ANSWER : 0; };
    EXPECT_FALSE(bench.Link.Command(B({'7', 1}), 3, 5));
    EXPECT_EQ(bench.Host.Codes(), (std::vector<uint32_t>{mnStatusE, mnAborted}));
    EXPECT_TRUE(bench.Link.AbortRequested());
}

// A hangup during a 20 s keepalive ends the wait within 2.5 s, and the port reports itself gone.
TEST_F(Engine, AGoneTransportEndsTheWaitAtOnce) {
    {
        LinkBench bench;
        bench.AddFault("cmd 3701 : keepalive 20s every 1s");
        bench.AddFault("frame 2 : hangup");
        EXPECT_FALSE(bench.Link.LatchTimestamp(1));
        EXPECT_TRUE(bench.Port->IsGone());
        EXPECT_LT(bench.Clock.Now(), 2500ms);
    }
    {
        // Gone in the middle of a long dump whose wait restarts with every "O".
        LinkBench bench;
        bench.Device.State().Readings = m2sim::GenerateReadings(300);
        // The port goes away once this many bytes have been delivered.
        bench.Port->GoneAfterDelivered(4 + 100 * 11);
        EXPECT_FALSE(bench.Link.Command(B({'4', 0x05, 0x00}), 300, 5));
        EXPECT_EQ(bench.Port->BytesDelivered(), 4u + 100u * 11u);
        // Although each O restarts the wait, the gone port ends it within 2 s.
        EXPECT_LT(bench.Clock.Now(), 2s);
        EXPECT_FALSE(bench.Link.LatchTimestamp(1)) << "nothing is written to a gone port";
        // Only the dump's frame was ever written; the later latch added none.
        EXPECT_EQ(bench.HostFrames(), 1u);
    }
}

// A USB cable with its own device and transcript is attached. While the serial port is open,
// breaks, writes and waits all go through it and the cable sees nothing. After the serial port is
// closed, all of them go through the cable, whose device latches timestamp 2. The serial
// transcript keeps its two line edges.
TEST_F(Engine, SendsBreaksAndWaitsGoOnlyThroughTheOneActiveTransport) {
    auto& bench = Bench();
    simcore::Transcript cableTranscript;
    m2sim::M2Device cableDevice{&cableTranscript};
    cableDevice.State().Asleep = false;
    auto cable = std::make_unique<simcore::FakeTransport>(bench.Clock, &cableDevice, &cableTranscript);
    // A raw pointer kept for inspecting the cable after the link takes ownership of it.
    simcore::FakeTransport* usb = cable.get();
    bench.Link.AttachUsbCable(std::move(cable));

    // The serial port comes first: the cable, open as well, sees nothing.
    bench.Link.SetBreakSignal(true);
    bench.Link.SetBreakSignal(false);
    EXPECT_TRUE(bench.Link.LatchTimestamp(1));
    EXPECT_EQ(bench.Transcript.Of(simcore::EntryKind::LineEdge).size(), 2u);
    EXPECT_EQ(bench.Port->Writes(), std::vector<Bytes>{B({0x3A, '7', 0x01, 0x8E})});
    EXPECT_GT(bench.Port->WaitCalls(), 0u);
    EXPECT_EQ(usb->BytesWritten(), 0u);
    EXPECT_EQ(usb->WaitCalls(), 0u);
    EXPECT_TRUE(cableTranscript.Entries().empty());

    // Without the serial port the cable carries all of it, and its monitor answers.
    bench.Link.CloseSerialPort();
    // Nulled so the bench stops using the closed port.
    bench.Port = nullptr;
    bench.Link.SetBreakSignal(true);
    bench.Link.SetBreakSignal(false);
    EXPECT_TRUE(bench.Link.LatchTimestamp(2));
    EXPECT_EQ(cableTranscript.Of(simcore::EntryKind::LineEdge).size(), 2u);
    EXPECT_EQ(usb->Writes(), std::vector<Bytes>{B({0x3A, '7', 0x02, 0x8D})});
    EXPECT_GT(usb->WaitCalls(), 0u);
    EXPECT_TRUE(cableDevice.State().Timestamps[2].Valid);
    EXPECT_EQ(bench.Transcript.Of(simcore::EntryKind::LineEdge).size(), 2u);
}

}  // namespace
