// The simulated monitor: dumps, pacing, wake-up, its clock, and every fault rule in its text and C++ forms.

#include "LinkBench.h"

#include "monitor_link/FrameParser.h"
#include "monitor_link/RecordCrc.h"
#include "monitor_link/WireFrame.h"
#include "tools/m2sim/CommandLengths.h"
#include "tools/m2sim/SimRecords.h"
#include "tools/simcore/WirePacer.h"

namespace {

using namespace linktest;
using m2sim::FaultRule;
using m2sim::M2Device;
using simcore::DeviceDateTime;

// All frames the device puts out, parsed as the host would.
std::vector<Bytes> OutputFrames(M2Device& device, Nanos upTo = 10000s) {
    // Bytes pile up in buffer. The inner loop takes every complete good frame out before the next
    // byte is added.
    Bytes buffer;
    Bytes payload;
    std::vector<Bytes> frames;
    for (const auto& item : device.TakeOutput(upTo)) {
        // Hangup items carry no byte.
        if (item.Hangup) continue;
        buffer.push_back(item.Byte);
        while (m2link::ParseFrame(buffer, payload) == m2link::FrameResult::Good) frames.push_back(payload);
    }
    return frames;
}

TEST(Simulator, AReadingDumpStreamsOEveryRecordAndK) {
    M2Device device;
    device.State().Asleep = false;
    device.State().Readings = m2sim::GenerateReadings(300);
    const Bytes command = m2link::EncodeHostFrame(B({'4', 0x05, 0x00}));
    device.HostBytes(command, Nanos::zero());
    std::vector<simcore::OutputItem> items = device.TakeOutput(10000s);
    // The output is a 4-byte "O" frame, then 300 record frames of 11 bytes each (as the wire test
    // below shows), then a 4-byte "K" frame.
    ASSERT_EQ(items.size(), 4u + 300u * 11u + 4u);
    // Paced at 9600 8N1: 10 bit times a byte, after the command's 5 bytes have arrived.
    const int64_t bytes = 5 + static_cast<int64_t>(items.size());
    // One byte takes 10,000,000,000 ns / 9600, which is about 1,041,666 ns. With 3308 items, bytes
    // is 3313.
    EXPECT_EQ(items.back().Due.count(), 5 * 10'000'000'000LL / 9600 + (bytes - 5) * 10'000'000'000LL / 9600);

    Bytes buffer;
    Bytes payload;
    std::vector<Bytes> frames;
    for (const auto& item : items) {
        buffer.push_back(item.Byte);
        if (m2link::ParseFrame(buffer, payload) == m2link::FrameResult::Good) frames.push_back(payload);
    }
    // The 302 frames are the "O", the 300 records and the "K".
    ASSERT_EQ(frames.size(), 302u);
    EXPECT_EQ(frames.front(), B({'O'}));
    EXPECT_EQ(frames.back(), B({'K'}));
    for (size_t j = 0; j < 300; ++j) {
        // Each record payload is 8 bytes. It is checked both by the record CRC and against the
        // simulator's own encoder.
        ASSERT_EQ(frames[1 + j].size(), 8u);
        std::array<uint8_t, 8> record{};
        std::copy(frames[1 + j].begin(), frames[1 + j].end(), record.begin());
        EXPECT_TRUE(m2link::RecordCrcGood(record)) << j;
        EXPECT_EQ(record, m2sim::EncodeReadingRecord(device.State().Readings[j])) << j;
    }
    // At least one generated reading is above 255, so the dump also covers readings that do not
    // fit a byte.
    EXPECT_TRUE(std::any_of(device.State().Readings.begin(), device.State().Readings.end(),
                            [](const m2sim::SimReading& r) { return r.Systolic > 255; }));
}

TEST(Simulator, LaysOutRecordsAndDumpsAsTheMonitorDoes) {
    // Written out by hand from the record layout: the simulator seals its records with the engine's CRC-8,
    // so only literal bytes catch a fault that both sides share.
    using Record = m2sim::SimRecordBytes;
    const m2sim::SimReading normal{120, 80, 93, 72, 23 * 60 + 59, 0x00, 0x00};
    const m2sim::SimReading wide{266, 80, 142, 60, 7 * 60 + 30, 0x80, 0x21};
    EXPECT_EQ(m2sim::EncodeReadingRecord(normal), (Record{0x78, 0x50, 0x5D, 0x48, 0x9F, 0x05, 0x00, 0x07}));
    EXPECT_EQ(m2sim::EncodeReadingRecord(wide), (Record{0x0A, 0x50, 0x8E, 0x3C, 0xC2, 0x81, 0x21, 0x1A}));
    EXPECT_EQ(m2sim::EncodeScheduleRecord({22, 0, 3, 1}),
              (Record{0x22, 0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0xB3}));
    EXPECT_EQ(m2sim::EncodeScheduleRecord({}), (Record{0x24, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x7F}));
    EXPECT_EQ(m2sim::EncodeTimestampRecord({true, {2010, 2, 10, 10, 30, 0}}),
              (Record{0x10, 0x30, 0x00, 0x00, 0x02, 0x10, 0x10, 0x2E}));

    // A reading dump of that one reading, byte for byte on the wire.
    M2Device device;
    device.State().Asleep = false;
    device.State().Readings = {normal};
    // The command frame is given literally rather than built with EncodeHostFrame, so the
    // host-side encoder is not part of what this checks.
    device.HostBytes(B({0x3A, '4', 0x05, 0x00, 0x8D}), Nanos::zero());
    Bytes wire;
    for (const auto& item : device.TakeOutput(10000s)) wire.push_back(item.Byte);
    EXPECT_EQ(wire, B({0x3E, 0x04, 'O', 0x6F,                                             // "O"
                       0x3E, 0x0B, 0x78, 0x50, 0x5D, 0x48, 0x9F, 0x05, 0x00, 0x07, 0x9F,  // the record
                       0x3E, 0x04, 'K', 0x73}));                                          // "K"
}

TEST(Simulator, ParameterDumpCarriesScheduleHostPagesAndTimestamps) {
    // This device is built with no transcript.
    M2Device device(nullptr);
    device.State().Asleep = false;
    device.State().Schedule[1] = {7, 0, 5, 0};
    device.State().Pages[2].fill('P');
    device.State().Timestamps[3] = {true, DeviceDateTime{2010, 2, 10, 10, 30, 0}};
    device.HostBytes(m2link::EncodeHostFrame(B({'4', 0x06, 0x00})), Nanos::zero());
    const auto frames = OutputFrames(device);
    // The 22 frames are the "O", 8 schedule slots, 8 host pages, 4 timestamps and the "K". The
    // indices below follow that order.
    ASSERT_EQ(frames.size(), 22u);
    EXPECT_EQ(frames[2], B({0x07, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x80}));
    EXPECT_EQ(frames[1 + 8 + 2], Bytes(8, 'P'));
    EXPECT_EQ(frames[1 + 16 + 3], B({0x10, 0x30, 0x00, 0x00, 0x02, 0x10, 0x10, 0x2E}));
}

TEST(Simulator, PacingTakesTenBitTimesAByte) {
    simcore::WirePacer paced(9600);
    Nanos last{};
    // All 100 bytes are asked for at time zero, so they queue. 100 × 10^10 / 9600 truncates to
    // 104,166,666 ns, while truncating per byte would give 104,166,600, so the pacer rounds the
    // total of the run.
    for (int i = 0; i < 100; ++i) last = paced.Next(Nanos::zero());
    EXPECT_EQ(last, Nanos(104'166'666));  // 104.17 ms
    // The line has been idle since the run ended, so the next byte is due one byte time after it
    // is asked for.
    EXPECT_EQ(paced.Next(1s), 1s + Nanos(1'041'666)) << "an idle line starts a new run";

    simcore::WirePacer unpaced(0);
    // Baud 0 turns pacing off, so each byte is due at the time it is asked for.
    for (int i = 0; i < 100; ++i) last = unpaced.Next(5ms);
    EXPECT_EQ(last, 5ms);
}

TEST(Simulator, TurnaroundLatencyDelaysTheAnswer) {
    M2Device device;
    device.State().Asleep = false;
    device.SetTurnaround(7ms);
    device.HostBytes(m2link::EncodeHostFrame(B({0x05})), Nanos::zero());
    const auto items = device.TakeOutput(10s);
    ASSERT_EQ(items.size(), 4u);
    // The first answer byte is due after the 3 command bytes arrive, then the 7 ms turnaround,
    // then one byte time of its own.
    EXPECT_EQ(items[0].Due, Nanos(3 * 10'000'000'000LL / 9600) + 7ms + Nanos(10'000'000'000LL / 9600));
}

TEST(Simulator, WakesOnlyAfterTheConfiguredPulses) {
    simcore::Transcript transcript;
    M2Device device(&transcript);
    device.SetBaud(0);
    // Per the checks below, attempt 1 never wakes the device, and from attempt 2 on, 3 pulses are
    // needed. The rule makes attempt 2 silent.
    device.State().WakePulses = {-1, 3};
    device.Faults().Add(m2sim::ParseFaultRule("wake 2 : silent"));
    Nanos t{};
    auto attempt = [&](int pulses) {
        // Each pulse raises Break for 25 ms and drops it for 25 ms. The 3 s gap after the pulses
        // is what the test uses to separate attempts.
        for (int i = 0; i < pulses; ++i) {
            device.LineChange(simcore::ControlLine::Break, true, t);
            t += 25ms;
            device.LineChange(simcore::ControlLine::Break, false, t);
            t += 25ms;
        }
        t += 3s;
    };
    const Bytes identify = m2link::EncodeHostFrame(B({0x00}));
    attempt(5);
    EXPECT_TRUE(device.State().Asleep) << "attempt 1 never wakes it";
    device.HostBytes(identify, t);
    // A sleeping device answers nothing to the identify command.
    EXPECT_TRUE(OutputFrames(device).empty());
    attempt(5);
    EXPECT_TRUE(device.State().Asleep) << "attempt 2 is silenced by the fault";
    attempt(2);
    EXPECT_TRUE(device.State().Asleep) << "attempt 3 needs 3 pulses";
    attempt(3);
    EXPECT_FALSE(device.State().Asleep);
    EXPECT_EQ(device.WakeAttempt(), 4);
    device.HostBytes(identify, t);
    EXPECT_EQ(OutputFrames(device), std::vector<Bytes>{B({'K'})});
    EXPECT_EQ(transcript.Of(simcore::EntryKind::Fault).size(), 1u);
    // 5 + 5 + 2 + 3 = 15 pulses, with two edges each, make 30 line edges.
    EXPECT_EQ(transcript.Of(simcore::EntryKind::LineEdge).size(), 30u);

    // This command sends the device back to sleep and resets its attempt count.
    device.HostBytes(m2link::EncodeHostFrame(B({0x10, 'D', 0x07})), t);
    EXPECT_TRUE(device.State().Asleep);
    EXPECT_EQ(device.WakeAttempt(), 0);
}

TEST(Simulator, TheCommandTableGivesEachPayloadLength) {
    struct Case {
        uint8_t command;
        size_t length;
    } cases[] = {
        {0x00, 1}, {0x05, 1}, {0x40, 1}, {'E', 1}, {';', 2},  {':', 10}, {'~', 4},
        {'8', 2},  {'7', 2},  {'5', 6},  {'6', 2}, {'4', 3},  {0x10, 3}, {0x16, 3},
        {0x17, 3}, {'?', 8},  {0xB4, 2}, {'y', 3}, {0x99, 0}, {'>', 0},
    };
    // int() makes the command print as a number.
    for (const auto& c : cases) EXPECT_EQ(m2sim::HostPayloadLength(c.command), c.length) << int(c.command);
}

TEST(Simulator, FramesHostInputByTheCommandTable) {
    simcore::Transcript transcript;
    M2Device device(&transcript);
    device.SetBaud(0);
    device.State().Asleep = false;
    // A page write whose data holds ":" bytes, split anywhere, then a frame with a bad checksum.
    const Bytes write = m2link::EncodeHostFrame(B({':', 1, ':', ':', 0x00, ':', 'a', 'b', 'c', 'd'}));
    device.HostBytes(Bytes(write.begin(), write.begin() + 4), Nanos::zero());
    device.HostBytes(Bytes(write.begin() + 4, write.end()), 1ms);
    Bytes broken = m2link::EncodeHostFrame(B({0x05}));
    // With its checksum flipped, this frame gets no answer and no HostFrame entry, so only one
    // frame and one "K" remain.
    broken.back() ^= 0x01;
    device.HostBytes(broken, 2ms);
    EXPECT_EQ(OutputFrames(device), std::vector<Bytes>{B({'K'})});
    const std::array<uint8_t, 8> expected{':', ':', 0x00, ':', 'a', 'b', 'c', 'd'};
    EXPECT_EQ(device.State().Pages[1], expected);
    EXPECT_EQ(transcript.Of(simcore::EntryKind::HostFrame).size(), 1u);
}

TEST(Simulator, ClockKeepsTheOldLeapRuleWhenAsked) {
    using simcore::DeviceClock;
    const DeviceDateTime lateFeb{2010, 2, 28, 23, 59, 59};
    // With the old rule, 2010 gets a February 29th. In the lines below, 2012 goes straight to
    // March 1st under the old rule, while the ordinary calendar gives 2012 its 29th.
    EXPECT_EQ(DeviceClock::AddSeconds(lateFeb, 1, true), (DeviceDateTime{2010, 2, 29, 0, 0, 0}));
    EXPECT_EQ(DeviceClock::AddSeconds(lateFeb, 1, false), (DeviceDateTime{2010, 3, 1, 0, 0, 0}));
    EXPECT_EQ(DeviceClock::AddSeconds({2012, 2, 28, 12, 0, 0}, 86400, true),
              (DeviceDateTime{2012, 3, 1, 12, 0, 0}));
    EXPECT_EQ(DeviceClock::AddSeconds({2012, 2, 28, 12, 0, 0}, 86400, false),
              (DeviceDateTime{2012, 2, 29, 12, 0, 0}));
    EXPECT_EQ(DeviceClock::AddSeconds({2024, 12, 31, 23, 0, 0}, 7200, false),
              (DeviceDateTime{2025, 1, 1, 1, 0, 0}));

    DeviceClock clock;
    clock.SetOldLeapRule(true);
    clock.Set(lateFeb, 10s);
    EXPECT_EQ(clock.At(10s), lateFeb);
    // The clock was set to lateFeb at 10 s. At 11.999 s it has gained one whole second, which
    // rolls into day 29.
    EXPECT_EQ(clock.At(11s + 999ms).Day, 29);
}

class SimulatorRules : public LinkTest {};

TEST_F(SimulatorRules, TheClockIsWrittenAndReadThroughTheSecondaryController) {
    auto& bench = Bench();
    uint32_t r = 0;
    auto request = [&](uint8_t reg, uint8_t a, uint8_t b) {
        EXPECT_TRUE(bench.Link.ToshibaRequest(reg, a, b, 3, r)) << int(reg);
        // Each answer's two bytes come from bits 8-15 and bits 16-23 of r.
        return std::pair<int, int>((r >> 8) & 0xFF, (r >> 16) & 0xFF);
    };
    request(0x40, 0, 0);
    // The bytes read as decimal digits when written in hex: 0x13, 0x45 sets 13:45. The zeroed 0x40
    // write comes first, and the 0x40 write of year and second comes last.
    request(0x41, 0x13, 0x45);
    request(0x42, 0x02, 0x27);  // March 28, both counted from 0
    request(0x40, 0x24, 0x30);  // 2024, second 30
    // The time that was written holds at the bench clock's reading after the last write.
    const Nanos written = bench.Clock.Now();
    EXPECT_EQ(bench.Device.Clock().At(written), (DeviceDateTime{2024, 3, 28, 13, 45, 30}));
    // The reads come back in pairs: 0x48 gives year and second, 0x4A gives month and day, and 0x49
    // gives hour and minute.
    EXPECT_EQ(request(0x48, 0, 0), std::make_pair(0x24, 0x30));
    EXPECT_EQ(request(0x4A, 0, 0), std::make_pair(0x02, 0x27));
    EXPECT_EQ(request(0x49, 0, 0), std::make_pair(0x13, 0x45));

    bench.AddFault("cmd 7E40 : ignoreclock");
    request(0x40, 0, 0);
    request(0x41, 0x01, 0x02);
    request(0x42, 0x00, 0x00);
    request(0x40, 0x25, 0x00);
    EXPECT_EQ(bench.Device.Clock().At(bench.Clock.Now()).Year, 2024) << "the ignored write changed nothing";

    // The test expects the seconds read to show 59 and the next minute read to show the rollover:
    // m1 = m0 + 1 and s1 = 0.
    bench.AddFault("cmd 7E48 : rollminute");
    const auto s0 = request(0x48, 0, 0);
    const auto m0 = request(0x49, 0, 0);
    const auto s1 = request(0x48, 0, 0);
    const auto m1 = request(0x49, 0, 0);
    EXPECT_EQ(s0.second, 0x59);
    EXPECT_EQ(s1.second, 0x00);
    EXPECT_EQ(m1.second, m0.second + 1);
}

std::vector<Bytes> RunDump(LinkBench& bench, uint8_t kind) {
    std::vector<Bytes> payloads;
    // Every frame of the dump is kept; only its statuses reach the engine, which waits for the last one.
    bench.Link.SetPacketHandler([&](const Bytes& p) {
        payloads.push_back(p);
        // PacketReceived is given only one-byte payloads, the "O" and the "K".
        if (p.size() == 1) bench.Link.PacketReceived(p);
    });
    EXPECT_TRUE(bench.Link.Command(B({'4', kind, 0x00}), 5, 5));
    // The handler captures the local payloads by reference, so it is cleared before this function
    // returns and later exchanges go to the engine as usual.
    bench.Link.SetPacketHandler({});
    return payloads;
}

std::vector<int32_t> ReceivedChunkLengths(const LinkBench& bench) {
    std::vector<int32_t> lengths;
    const auto& n = bench.Host.Notifications;
    // Writing the bound as i + 1 < size avoids wrapping on an empty list. The counted
    // notifications appear only under kDebugStream, and each chunk length is a StreamLength value
    // followed directly by BytesReceived.
    for (size_t i = 0; i + 1 < n.size(); ++i) {
        if (n[i].Code == mnStreamLength && n[i + 1].Code == mnBytesReceived) lengths.push_back(n[i].Value);
    }
    return lengths;
}

// One test per rule: what the engine sees, and, checked after it, the rule in the transcript as written.
class SimulatorRule : public LinkTest {
protected:
    // The bench with five readings on the monitor and the rule in force; baud 0 where the test looks at how
    // bytes are chunked. The rule's text must read back as it was written.
    LinkBench& WithRule(const char* text, uint32_t baud = 9600) {
        // Kept so TearDown can compare it with the first fault entry.
        text_ = text;
        LinkBench& bench = Bench(baud);
        bench.Device.State().Readings = m2sim::GenerateReadings(5);
        const FaultRule rule = m2sim::ParseFaultRule(text);
        // The text must survive a round trip through the parser unchanged.
        EXPECT_EQ(rule.ToText(), text);
        bench.Device.Faults().Add(rule);
        return bench;
    }
    void TearDown() override {
        // Every rule test fails unless the transcript holds at least one Fault entry. The first
        // such entry must carry the rule's text as written.
        const auto faults = Bench().Transcript.Of(simcore::EntryKind::Fault);
        if (faults.empty()) {
            ADD_FAILURE() << "the rule never acted";
        } else {
            EXPECT_EQ(faults[0].Text, text_);
        }
        LinkTest::TearDown();
    }

private:
    std::string text_;
};

TEST_F(SimulatorRule, Cmd3701Drop) {
    LinkBench& b = WithRule("cmd 3701 : drop");
    EXPECT_FALSE(b.Link.LatchTimestamp(1));
}

TEST_F(SimulatorRule, Cmd3701Badsum) {
    LinkBench& b = WithRule("cmd 3701 : badsum");
    EXPECT_FALSE(b.Link.LatchTimestamp(1));
    EXPECT_EQ(b.Host.Count(mnBadChecksum), 1u);
}

TEST_F(SimulatorRule, Cmd3701Busy2) {
    LinkBench& b = WithRule("cmd 3701 : busy 2");
    EXPECT_TRUE(b.Link.LatchTimestamp(1));
    // The 3 host frames are the first try plus the 2 retries that got busy answers.
    EXPECT_EQ(b.HostFrames(), 3u);
}

TEST_F(SimulatorRule, Cmd3701StatusN) {
    LinkBench& b = WithRule("cmd 3701 : status N");
    EXPECT_FALSE(b.Link.LatchTimestamp(1));
    // The status answer is the only notification the engine raises.
    EXPECT_EQ(b.Host.Codes(), std::vector<uint32_t>{mnStatusN});
}

TEST_F(SimulatorRule, Cmd3701Silent) {
    LinkBench& b = WithRule("cmd 3701 : silent");
    EXPECT_FALSE(b.Link.LatchTimestamp(1));
    // A silent device also did not act on the command, so timestamp 1 was never latched.
    EXPECT_FALSE(b.Device.State().Timestamps[1].Valid);
}

TEST_F(SimulatorRule, Cmd3701Late2s) {
    LinkBench& b = WithRule("cmd 3701 : late 2s");
    EXPECT_TRUE(b.Link.LatchTimestamp(1));
    // The engine still succeeds, so its wait allows an answer 2 s late.
    EXPECT_GE(b.Clock.Now(), 2s);
}

TEST_F(SimulatorRule, Cmd3701Keepalive5sEvery1s) {
    LinkBench& b = WithRule("cmd 3701 : keepalive 5s every 1s");
    EXPECT_TRUE(b.Link.LatchTimestamp(1));
    EXPECT_EQ(b.MonitorFrames().size(), 5u);
}

TEST_F(SimulatorRule, Cmd3701Split12) {
    LinkBench& b = WithRule("cmd 3701 : split 1,2", 0);
    m2link::SetDebugMode(m2link::kDebugStream, &b.Link);
    EXPECT_TRUE(b.Link.LatchTimestamp(1));
    // A 4-byte answer cut at positions 1 and 2 arrives in chunks of 1, 1 and 2.
    EXPECT_EQ(ReceivedChunkLengths(b), (std::vector<int32_t>{1, 1, 2}));
}

TEST_F(SimulatorRule, Cmd3701Garbage0102) {
    LinkBench& b = WithRule("cmd 3701 : garbage 0102", 0);
    m2link::SetDebugMode(m2link::kDebugStream, &b.Link);
    EXPECT_TRUE(b.Link.LatchTimestamp(1));
    // The 2 garbage bytes and the 4-byte answer arrive as one 6-byte chunk, and the engine still
    // succeeds.
    EXPECT_EQ(ReceivedChunkLengths(b), (std::vector<int32_t>{6}));
}

TEST_F(SimulatorRule, Cmd3701Hangup) {
    LinkBench& b = WithRule("cmd 3701 : hangup");
    EXPECT_TRUE(b.Link.LatchTimestamp(1));
    EXPECT_TRUE(b.Port->IsGone());
}

TEST_F(SimulatorRule, Cmd790207Short1) {
    LinkBench& b = WithRule("cmd 790207 : short 1");
    std::string text;
    EXPECT_FALSE(b.Link.ReadFirmwareText(text));
}

TEST_F(SimulatorRule, Cmd790207Long2) {
    LinkBench& b = WithRule("cmd 790207 : long 2");
    std::string text;
    EXPECT_FALSE(b.Link.ReadFirmwareText(text));
    // Only 9 bytes of reply data are kept in the reply.
    EXPECT_EQ(b.Link.GetReplyData().size(), 9u);
}

TEST_F(SimulatorRule, Cmd3B02Corrupt) {
    LinkBench& b = WithRule("cmd 3B02 : corrupt");
    std::array<uint8_t, 8> page{};
    EXPECT_TRUE(b.Link.ReadScratchpadPage(2, page));
    // The test expects the unwritten page to start with a space, flipped in its lowest bit.
    EXPECT_EQ(page[0], ' ' ^ 0x01);
}

TEST_F(SimulatorRule, Frame1Drop) {
    LinkBench& b = WithRule("frame 1 : drop");
    EXPECT_FALSE(b.Link.LatchTimestamp(1));
}

TEST_F(SimulatorRule, Record2Badcrc) {
    LinkBench& b = WithRule("record 2 : badcrc");
    const auto p = RunDump(b, 0x05);
    // There are 7 payloads: the "O", 5 records and the "K". Record 2 is p[3], so records are
    // counted from 0.
    ASSERT_EQ(p.size(), 7u);
    std::array<uint8_t, 8> r{};
    std::copy(p[3].begin(), p[3].end(), r.begin());
    EXPECT_FALSE(m2link::RecordCrcGood(r));
}

TEST_F(SimulatorRule, Record2Drop) {
    LinkBench& b = WithRule("record 2 : drop");
    EXPECT_EQ(RunDump(b, 0x05).size(), 6u);
}

TEST_F(SimulatorRule, Record2Badsum) {
    LinkBench& b = WithRule("record 2 : badsum");
    // The engine throws away the frame that fails its checksum and reports it once.
    EXPECT_EQ(RunDump(b, 0x05).size(), 6u);
    EXPECT_EQ(b.Host.Count(mnBadChecksum), 1u);
}

TEST_F(SimulatorRule, Param3Badcrc) {
    LinkBench& b = WithRule("param 3 : badcrc");
    const auto p = RunDump(b, 0x06);
    // In the same order as the reading dump, param 3 is p[4].
    ASSERT_EQ(p.size(), 22u);
    std::array<uint8_t, 8> r{};
    std::copy(p[4].begin(), p[4].end(), r.begin());
    EXPECT_FALSE(m2link::RecordCrcGood(r));
}

TEST_F(SimulatorRule, Cmd3405NoO) {
    LinkBench& b = WithRule("cmd 3405 : noO");
    const auto p = RunDump(b, 0x05);
    // Without the "O", the 6 payloads are 5 records and the "K", so the first payload is an 8-byte
    // record.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].size(), 8u);
}

TEST_F(SimulatorRule, Cmd3405RecordsMinus2) {
    LinkBench& b = WithRule("cmd 3405 : records -2");
    // The 5 payloads are the "O", 3 records and the "K". With records +2 below, the 9 are the "O",
    // 7 records and the "K".
    EXPECT_EQ(RunDump(b, 0x05).size(), 5u);
}

TEST_F(SimulatorRule, Cmd3405RecordsPlus2) {
    LinkBench& b = WithRule("cmd 3405 : records +2");
    EXPECT_EQ(RunDump(b, 0x05).size(), 9u);
}

TEST_F(SimulatorRule, Cmd7E40Ignoreclock) {
    LinkBench& b = WithRule("cmd 7E40 : ignoreclock");
    uint32_t r = 0;
    const auto before = b.Device.Clock().At(b.Clock.Now());
    b.Link.ToshibaRequest(0x40, 0, 0, 3, r);
    b.Link.ToshibaRequest(0x41, 0x01, 0x02, 3, r);
    b.Link.ToshibaRequest(0x42, 0x00, 0x00, 3, r);
    b.Link.ToshibaRequest(0x40, 0x30, 0x00, 3, r);
    EXPECT_EQ(b.Device.Clock().At(b.Clock.Now()).Year, before.Year);
}

TEST_F(SimulatorRule, Cmd7E48AnyRollminute) {
    // With *, the rule acts on every 0x48 read, so successive seconds reads alternate between 59
    // and 00.
    LinkBench& b = WithRule("cmd 7E48 * : rollminute");
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i) {
        b.Link.ToshibaRequest(0x48, 0, 0, 3, r);
        EXPECT_EQ((r >> 16) & 0xFF, i % 2 == 0 ? 0x59u : 0x00u) << i;
    }
}

TEST_F(SimulatorRules, TheFakeTransportSplitsDeliveryWhereAsked) {
    auto& bench = Bench(0);
    m2link::SetDebugMode(m2link::kDebugStream, &bench.Link);
    bench.Port->SplitAt({1, 3, 4});
    EXPECT_TRUE(bench.Link.LatchTimestamp(1));
    EXPECT_TRUE(bench.Link.LatchTimestamp(2));
    // Cut positions count across the whole stream. The first 4-byte answer splits at 1 and 3 into
    // 1, 2 and 1, and the cut at 4 falls on its end, so the second answer arrives whole.
    EXPECT_EQ(ReceivedChunkLengths(bench), (std::vector<int32_t>{1, 2, 1, 4}));
    bench.Port->MakeGone();
    EXPECT_TRUE(bench.Port->IsGone());
    // Once the port is gone, writes fail.
    EXPECT_FALSE(bench.Port->Write(B({1})));
}

TEST_F(SimulatorRules, TextAndCppFormsBehaveAlike) {
    using namespace std::chrono_literals;
    const std::pair<const char*, FaultRule> pairs[] = {
        {"cmd 3701 @2 : busy 3", FaultRule::OnCommand(B({'7', 1}), 2).AnswerBusy(3)},
        {"cmd 37 * : status 0x78", FaultRule::OnCommand(B({'7'})).Every().AnswerStatus('x')},
        {"cmd 3701 : keepalive 4s every 1500ms", FaultRule::OnCommand(B({'7', 1})).KeepAlive(4s, 1500ms)},
        {"frame 2 : late 800ms", FaultRule::OnFrame(2).AnswerLate(800ms)},
        {"cmd 3701 : split 2,3", FaultRule::OnCommand(B({'7', 1})).SplitAt({3, 2})},
        {"record 1 @1 : garbage 3E00", FaultRule::OnRecord(1).InsertGarbage(B({0x3E, 0x00}))},
        {"wake 3 * : silent", FaultRule::OnWake(3).Every().StaySilent()},
    };
    for (const auto& [text, rule] : pairs) {
        SCOPED_TRACE(text);
        const FaultRule parsed = m2sim::ParseFaultRule(text);
        EXPECT_EQ(parsed.ToText(), rule.ToText());
        std::string transcripts[2];
        for (int form = 0; form < 2; ++form) {
            // Each form gets a fresh bench, so the two transcripts can be compared byte for byte.
            LinkBench bench;
            bench.Device.Faults().Add(form == 0 ? parsed : rule);
            for (uint8_t n = 1; n <= 3; ++n) bench.Link.LatchTimestamp(n);
            transcripts[form] = bench.Transcript.Dump();
        }
        EXPECT_EQ(transcripts[0], transcripts[1]);
    }
    // Comment lines, blank lines, both CR LF and LF endings, and leading spaces are skipped, which
    // leaves 2 rules.
    const auto script = m2sim::ParseFaultScript("# a comment\r\n\r\ncmd 05 : busy 1\r\n  record 3 : drop\n");
    ASSERT_EQ(script.size(), 2u);
    EXPECT_EQ(script[1].ToText(), "record 3 : drop");
}

TEST(FaultRuleText, RefusesWhatItCannotRead) {
    for (const char* text :
         {"", "cmd 37", "cmd : drop", "cmd 3 : drop", "cmd 37 @0 : drop", "frame 0 : drop",
          "frame 2 @3 : drop", "record x : drop", "wake 0 : silent", "cmd 37 : explode", "cmd 37 : busy",
          "cmd 37 : late 3 parsecs", "cmd 37 : late 3", "cmd 37 : drop now", "cmd 37 : keepalive 3s",
          "cmd 37 : keepalive 3s every 0s", "cmd 37 : status ab", "cmd 37 : split 0", "teapot 1 : drop"}) {
        EXPECT_THROW(m2sim::ParseFaultRule(text), simcore::EFaultRuleError) << text;
    }
}

}  // namespace
