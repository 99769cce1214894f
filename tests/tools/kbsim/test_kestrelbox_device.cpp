// The simulated older-model monitor, driven through the fake transport in virtual time by a small host of the
// test's own: when the conversation starts, the handshake and the host's answers, the block framing and
// checksums (written out by hand from the protocol's description), the block counts, the generated readings
// and the fault rules.

#include "tools/kbsim/KestrelboxDevice.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kbsim::KbReading;
using simcore::Bytes;
using simcore::Nanos;
using namespace std::chrono_literals;

// Truncated to whole nanoseconds; the handshake test expects two of these, 4,166,666 ns, for the
// host's two-byte answer.
constexpr Nanos kByteTime = Nanos(2'083'333);  // 10 bits at 4800 baud

// How the test's host behaves.
struct HostPlan {
    // Blocks are counted from 1 at the first turn after the handshake, so 1 is the header and 2
    // the first data block; the chosen block gets no 0x06.
    int NoAckFor = 0;               // a block it does not acknowledge (0: none)
    bool WrongFirstAnswer = false;  // "x" in place of "o"
};

// What the monitor sent between the host's answers, one entry a turn, and whether the host saw the end.
struct Session {
    // Each entry is all that one Drain collected, so a turn can hold several bytes, or two blocks
    // when the monitor resends before it waits.
    std::vector<Bytes> Turns;
    // Set once a lone 0x04 arrives after the handshake; the host acknowledges it and keeps
    // listening.
    bool Ended = false;
};

// Every test builds a fresh bench, so the clock, the counters and the device's state start from
// zero each time.
struct KbBench {
    // Everything the monitor sends before it waits for the host (empty: it is silent).
    Bytes Drain() {
        Bytes turn;
        // NextDue is empty once the monitor has nothing scheduled, which is read as waiting for
        // the host; each due time is reached by moving the virtual clock, not by sleeping.
        while (const auto due = Device.NextDue()) {
            Clock.AdvanceTo(*due);
            // A zero-length wait polls the port at the new time before its received bytes are
            // taken.
            Port.WaitReadable(0ns);
            // Chunks are taken until one comes back empty, so nothing delivered by this time is
            // left over for the next turn.
            for (Bytes chunk = Port.TakeReceived(); !chunk.empty(); chunk = Port.TakeReceived())
                turn.insert(turn.end(), chunk.begin(), chunk.end());
        }
        return turn;
    }
    void Answer(std::initializer_list<uint8_t> bytes) {
        for (const uint8_t b : bytes) Port.Write(Bytes{b});  // separate writes, as the host sends them
    }

    // Raises RTS and answers as the protocol says until the monitor falls silent.
    Session Run(const HostPlan& plan = {}) {
        Session s;
        Port.SetRTS(true);
        // handshake counts the answered handshake turns (0 to 3); block counts the later turns
        // that were not a lone 0x04.
        int handshake = 0;
        int block = 0;
        for (;;) {
            const Bytes turn = Drain();
            // A silent monitor ends the run, whether it finished, stopped after a wrong answer or
            // waits for an acknowledgment it did not get.
            if (turn.empty()) return s;
            s.Turns.push_back(turn);
            if (handshake < 3) {
                // Only the last byte is judged, so a turn with bytes before the expected 0x05 (the
                // garbage fault gives 33 55 AA 05) is still answered.
                const uint8_t last = turn.back();
                if (handshake == 0 && last == 0x05) {
                    if (plan.WrongFirstAnswer)
                        Answer({'x', 0x90});
                    else
                        Answer({'o', 0x90});
                } else if (handshake == 1 && last == 0x05) {
                    Answer({'3', 0xCC});
                } else if (handshake == 2 && last == 0x04) {
                    Answer({0x06});
                } else {
                    // Anything else ends the run without an answer, keeping the turn so the test
                    // can see it.
                    return s;
                }
                ++handshake;
                continue;
            }
            // Only an exact one-byte 0x04 is the end; the host acknowledges it and drains again,
            // so the run stops only when the monitor falls silent.
            if (turn == Bytes{0x04}) {
                Answer({0x06});
                s.Ended = true;
                continue;
            }
            ++block;
            // A turn that is not 134 bytes, does not start with 0x01 or fails the sum goes
            // unanswered, as does the planned block; the size test comes first, so GoodSum never
            // reads past the end.
            if (turn.size() != 134 || turn[0] != 0x01 || !GoodSum(turn) || block == plan.NoAckFor) continue;
            Answer({0x06});
        }
    }
    // The checksum as the protocol gives it: the 8-bit sum of 0x01 and the 132 bytes after it.
    static bool GoodSum(const Bytes& block) {
        unsigned sum = 0;
        // Indices 0 to 132 cover the start byte, the three frame bytes, the 128 data bytes and the
        // trailing 0x03; index 133 holds the sum.
        for (size_t i = 0; i < 133; ++i) sum += block[i];
        return (sum & 0xFF) == block[133];
    }

    // Members are built in declaration order, so Clock, Transcript and Device exist before Port,
    // which is given all three.
    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    kbsim::KestrelboxDevice Device{&Transcript};
    simcore::FakeTransport Port{Clock, &Device, &Transcript};
};

class KestrelboxDeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The transcript is printed only when the test failed, so passing runs stay quiet.
        if (HasFailure()) std::cerr << "Transcript:\n" << Bench.Transcript.Dump();
    }
    KbBench Bench;
};

// Reading n, counted from 1, holds n in each of its bytes, so any byte found in a block tells
// which reading it came from.
std::vector<KbReading> ReadingsFilledWithTheirNumber(size_t n) {
    std::vector<KbReading> readings(n);
    for (size_t i = 0; i < n; ++i) readings[i].fill(static_cast<uint8_t>(i + 1));
    return readings;
}

// ---- Start of the conversation and the handshake ----

TEST_F(KestrelboxDeviceTest, StartsAtRtsAndChecksEachHandshakeAnswer) {
    auto& b = Bench;
    // A fresh device schedules nothing; NextDue stays empty until a line starts it.
    EXPECT_FALSE(b.Device.NextDue()) << "silent before RTS";
    b.Port.SetDTR(false);
    EXPECT_FALSE(b.Device.NextDue()) << "DTR starts nothing";
    b.Port.SetRTS(true);
    ASSERT_TRUE(b.Device.NextDue());
    // Started at time 0, the first byte is due after one byte time, 2,083,333 ns.
    EXPECT_EQ(*b.Device.NextDue(), kByteTime) << "the first 0x05 crosses the line at once at 4800 baud";
    EXPECT_EQ(b.Drain(), Bytes{0x05});

    const Nanos t = b.Clock.Now();
    b.Answer({'o', 0x90});
    // The answer's two bytes arrive 20 bit times later (4.1666 ms); the monitor answers at once.
    EXPECT_EQ(*b.Device.NextDue(), t + Nanos(4'166'666) + kByteTime);
    EXPECT_EQ(b.Drain(), Bytes{0x05});
    b.Answer({'3', 0xCC});
    EXPECT_EQ(b.Drain(), Bytes{0x04});
    b.Answer({0x06});
    const Bytes header = b.Drain();
    ASSERT_EQ(header.size(), 134u);
    EXPECT_EQ(header[0], 0x01);
    // The three host answers count as three frames, though Answer writes each byte of the two-byte
    // ones separately.
    EXPECT_EQ(b.Device.FramesFromHost(), 3u);
    EXPECT_EQ(b.Device.AnswerErrors(), 0);
}

TEST_F(KestrelboxDeviceTest, StartDelayPostponesTheFirstByte) {
    auto& b = Bench;
    b.Device.SetStartDelay(250ms);
    b.Clock.AdvanceTo(1s);
    b.Port.SetRTS(true);
    // The delay runs from the moment RTS rises at 1 s: the byte is due at 1 s + 250 ms + 2,083,333
    // ns.
    EXPECT_EQ(*b.Device.NextDue(), 1s + 250ms + kByteTime);
}

TEST_F(KestrelboxDeviceTest, StartsWhenThePortOpensWhenToldTo) {
    auto& b = Bench;
    b.Device.SetStartOnOpen(true);
    // Closing first makes the later opening a real change of state at 2 s.
    b.Port.SetOpen(false);
    b.Clock.AdvanceTo(2s);
    b.Port.SetOpen(true);
    ASSERT_TRUE(b.Device.NextDue());
    EXPECT_EQ(*b.Device.NextDue(), 2s + kByteTime);
    EXPECT_EQ(b.Drain(), Bytes{0x05});
    b.Port.SetRTS(true);
    EXPECT_FALSE(b.Device.NextDue()) << "RTS does not restart a session that waits for its answer";
    EXPECT_EQ(b.Device.Sessions(), 1);
}

TEST_F(KestrelboxDeviceTest, AWrongAnswerStopsTheMonitor) {
    auto& b = Bench;
    // HostPlan{0, true}: every block would be acknowledged, but 'x' answers the first 0x05; after
    // it the monitor sends nothing, so only that turn is seen.
    const Session s = b.Run(HostPlan{0, true});
    EXPECT_EQ(s.Turns.size(), 1u);
    EXPECT_EQ(b.Device.AnswerErrors(), 1);
    EXPECT_FALSE(b.Device.Completed());
}

// ---- Blocks ----

TEST_F(KestrelboxDeviceTest, HeaderBlockFramingAndChecksum) {
    auto& b = Bench;
    // With the header's data zeroed and no readings, only the framing bytes add to the sum.
    b.Device.Header().fill(0);
    b.Device.SetReadings({});
    const Session s = b.Run();
    ASSERT_EQ(s.Turns.size(), 5u);  // 05, 05, 04, the header, the end
    Bytes expected(134, 0x00);
    expected[0] = 0x01;    // start
    expected[1] = 0x01;    // frame: block 1
    expected[2] = 0xFE;    // frame: its complement
    expected[3] = 0x80;    // frame: 128 data bytes
    expected[132] = 0x03;  // frame after the data
    expected[133] = 0x83;  // 01 + 01 + FE + 80 + 03 = 0x183
    EXPECT_EQ(s.Turns[3], expected);
    EXPECT_EQ(s.Turns[4], Bytes{0x04});
    EXPECT_TRUE(s.Ended);
    EXPECT_TRUE(b.Device.Completed());
}

TEST_F(KestrelboxDeviceTest, DataBlockFramingAndChecksum) {
    auto& b = Bench;
    KbReading r{};
    for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(i + 1);
    b.Device.SetReadings({r});
    const Session s = b.Run();
    // Three handshake turns, the header, one data block and the end.
    ASSERT_EQ(s.Turns.size(), 6u);
    Bytes expected(134, 0x00);
    expected[0] = 0x01;
    expected[1] = 0x02;
    expected[2] = 0xFD;
    expected[3] = 0x80;
    // The reading's bytes 1 to 11 fill data offsets 0 to 10, which are block indices 4 to 14.
    for (uint8_t i = 1; i <= 11; ++i) expected[3u + i] = i;
    expected[132] = 0x03;
    expected[133] = 0xC5;  // 01 + 02 + FD + 80 + (1 + ... + 11 = 0x42) + 03 = 0x1C5
    EXPECT_EQ(s.Turns[4], expected);
    // Data offset 57 of the header holds the number of readings.
    EXPECT_EQ(s.Turns[3][4 + 57], 1) << "the header's count";
}

TEST_F(KestrelboxDeviceTest, HeaderFieldsAndReadingPlaces) {
    auto& b = Bench;
    b.Device.SetPatientID("ABCDEFGHIJKLMNOP");
    b.Device.SetReadings(ReadingsFilledWithTheirNumber(25));
    const Session s = b.Run();
    // 25 readings need three data blocks (11, 11 and 3), plus the header and the end after the
    // three handshake turns.
    ASSERT_EQ(s.Turns.size(), 3u + 4u + 1u);
    const Bytes& header = s.Turns[3];
    // The 16-character ID is cut to the 12 bytes at data offsets 26 to 37.
    EXPECT_EQ(std::string(header.begin() + 4 + 26, header.begin() + 4 + 38), "ABCDEFGHIJKL");
    EXPECT_EQ(header[4 + 57], 25);
    EXPECT_EQ(header[4 + 85], 25) << "the year of the first reading";
    // Reading i in block 2 + (i - 1) div 11 at data offset ((i - 1) mod 11) x 11.
    for (const int i : {1, 11, 12, 23, 25}) {
        // Turn 3 is the header, so block 2 is turn 4; for i = 12, (12 - 1) / 11 = 1 picks turn 5
        // and (12 - 1) mod 11 = 0 its first slot.
        const Bytes& block = s.Turns[static_cast<size_t>(3 + 1 + (i - 1) / 11)];
        const size_t at = 4 + static_cast<size_t>((i - 1) % 11) * 11;
        EXPECT_EQ(Bytes(block.begin() + static_cast<std::ptrdiff_t>(at),
                        block.begin() + static_cast<std::ptrdiff_t>(at + 11)),
                  Bytes(11, static_cast<uint8_t>(i)))
            << "reading " << i;
    }
    // Turn 6 holds readings 23 to 25 in slots 0 to 2; slot 3 begins at data offset 33.
    EXPECT_EQ(s.Turns[6][4 + 3 * 11], 0) << "the last block's unused slots are zero";
}

TEST_F(KestrelboxDeviceTest, DataBlockCounts) {
    struct Case {
        size_t Readings;
        bool Extra;
        int Blocks;
    };
    // Blocks are the readings over 11 rounded up (25 gives 3, 255 gives 24); with Extra a count
    // that is a multiple of 11, 0 included, gets one more block (11 gives 2, 253 = 23 x 11 gives
    // 24), while 12 stays at 2.
    for (const Case c : {Case{0, false, 0}, Case{0, true, 1}, Case{1, false, 1}, Case{11, false, 1},
                         Case{11, true, 2}, Case{12, true, 2}, Case{25, false, 3}, Case{100, false, 10},
                         Case{255, false, 24}, Case{253, true, 24}}) {
        // A device made without a transcript is enough to count blocks.
        kbsim::KestrelboxDevice device;
        device.SetReadings(ReadingsFilledWithTheirNumber(c.Readings));
        device.SetExtraBlockOnMultiple(c.Extra);
        EXPECT_EQ(device.DataBlockCount(), c.Blocks) << c.Readings << " readings, extra " << c.Extra;
    }
}

TEST_F(KestrelboxDeviceTest, BytesOnTheWireForAWholeDownload) {
    // For 100 readings: 11 blocks of 134 bytes (1474), the monitor's 05, 05, 04 and final 04 (4),
    // and the host's 2 + 2 + 1 handshake bytes, 11 block acknowledgments and one for the end (17)
    // make 1495; 255 readings give 25 blocks, 3350 + 4 + 5 + 25 + 1 = 3385.
    for (const auto& [n, bytes] : {std::pair<size_t, uint64_t>{100, 1495}, {255, 3385}}) {
        KbBench b;
        b.Device.SetReadings(kbsim::GeneratedReadings(n));
        const Session s = b.Run();
        EXPECT_TRUE(s.Ended);
        // Both sides must agree: the port's written and delivered totals here, the device's
        // received and sent totals below.
        EXPECT_EQ(b.Port.BytesWritten() + b.Port.BytesDelivered(), bytes) << n << " readings";
        EXPECT_EQ(b.Device.BytesFromHost() + b.Device.BytesToHost(), bytes);
    }
}

TEST_F(KestrelboxDeviceTest, GeneratedReadingsGoFromDecemberToJanuary) {
    const auto readings = kbsim::GeneratedReadings(30);
    // Every 20 minutes from 31 December 20:00: reading 13 is the first of 1 January.
    EXPECT_EQ(readings[11][8], 12);
    EXPECT_EQ(readings[11][7], 31);
    EXPECT_EQ(readings[11][5], 23);
    EXPECT_EQ(readings[11][6], 40);
    // Index 12 is 20 minutes later, 00:00 on 1 January.
    EXPECT_EQ(readings[12][8], 1);
    EXPECT_EQ(readings[12][7], 1);
    EXPECT_EQ(readings[12][5], 0);
    EXPECT_EQ(readings[12][6], 0);
}

// ---- Fault rules ----

struct FaultCase {
    const char* Rule;
    size_t Readings;
    HostPlan Plan;
    // The turns the host sees, each as its size and its first byte (0: any), and whether the end came.
    std::vector<std::pair<size_t, uint8_t>> Turns;
    bool Ended;
};

TEST_F(KestrelboxDeviceTest, FaultRules) {
    // Shorthands for the turns a good conversation is made of: a single 0x05, a single 0x04, a
    // whole block.
    const std::pair<size_t, uint8_t> enq{1, 0x05}, eot{1, 0x04}, block{134, 0x01};
    // An empty rule adds no fault: with 25 readings that run is three handshake turns, four blocks
    // and the end. The garbage rule puts its three bytes before the first 0x05 in one 4-byte turn;
    // the resend rule, with block 2 unacknowledged, repeats that block within the same turn (268
    // bytes), while the same plan without it ends after the unacknowledged block. A bad sum, a cut
    // block or a wrong byte ends the run right there.
    const std::vector<FaultCase> cases = {
        {"", 25, {}, {enq, enq, eot, block, block, block, block, eot}, true},
        {"step 1 : garbage 3355AA", 0, {}, {{4, 0x33}, enq, eot, block, eot}, true},
        {"step 1 : silent", 0, {}, {}, false},
        {"step 2 : silent", 0, {}, {enq}, false},
        {"step 2 : byte 07", 0, {}, {enq, {1, 0x07}}, false},
        {"block 3 : badsum +1", 25, {}, {enq, enq, eot, block, block, block}, false},
        {"block 3 : badsum -1", 25, {}, {enq, enq, eot, block, block, block}, false},
        {"block 3 : cut 50", 25, {}, {enq, enq, eot, block, block, {51, 0x01}}, false},
        {"block 2 : byte 02", 25, {}, {enq, enq, eot, block, {134, 0x02}}, false},
        {"end : byte 05", 0, {}, {enq, enq, eot, block, {1, 0x05}}, false},
        {"data : blocks 1", 25, {}, {enq, enq, eot, block, block, eot}, true},
        {"block 2 : resend 1s", 25, HostPlan{2, false}, {enq, enq, eot, block, {268, 0x01}}, false},
        {"", 25, HostPlan{2, false}, {enq, enq, eot, block, block}, false},
        {"block 3 @2 : silent", 25, {}, {enq, enq, eot, block, block, block, block, eot}, true},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.Rule);
        KbBench b;
        b.Device.SetReadings(ReadingsFilledWithTheirNumber(c.Readings));
        // Faults().Add parses the rule text; the empty rule is skipped rather than added.
        if (*c.Rule != '\0') b.Device.Faults().Add(std::string(c.Rule));
        const Session s = b.Run(c.Plan);
        // The transcript is printed with the mismatch, since the turn-by-turn checks below are not
        // reached.
        ASSERT_EQ(s.Turns.size(), c.Turns.size()) << b.Transcript.Dump();
        for (size_t i = 0; i < s.Turns.size(); ++i) {
            EXPECT_EQ(s.Turns[i].size(), c.Turns[i].first) << "turn " << i;
            // Run keeps only non-empty turns, so index 0 always exists.
            EXPECT_EQ(s.Turns[i][0], c.Turns[i].second) << "turn " << i;
        }
        EXPECT_EQ(s.Ended, c.Ended);
    }
}

TEST_F(KestrelboxDeviceTest, ChecksumFaultsMoveTheChecksumByOne) {
    for (const int delta : {+1, -1}) {
        KbBench b;
        b.Device.SetReadings(ReadingsFilledWithTheirNumber(25));
        b.Device.Faults().Add(std::string("block 3 : badsum ") + (delta > 0 ? "+1" : "-1"));
        const Session s = b.Run();
        // The block with the bad sum goes unacknowledged, so the run stops after it: three
        // handshake turns, the header, block 2, block 3.
        ASSERT_EQ(s.Turns.size(), 6u);
        // BlockBody has no leading 0x01: its bytes 0 to 131 match the sent block from index 1, and
        // its byte 132 is the good sum.
        const Bytes good = b.Device.BlockBody(3);
        // The cast keeps the moved sum in 8 bits, so a good sum of 0xFF plus one wraps to 0x00.
        EXPECT_EQ(s.Turns[5][133], static_cast<uint8_t>(good[132] + delta));
        EXPECT_TRUE(std::equal(good.begin(), good.begin() + 132, s.Turns[5].begin() + 1));
    }
}

TEST_F(KestrelboxDeviceTest, MoreBlocksThanTheStoreHolds) {
    auto& b = Bench;
    b.Device.SetReadings(ReadingsFilledWithTheirNumber(25));
    // The rule sends 30 data blocks, although 25 readings fill only 3.
    b.Device.Faults().Add("data : blocks 30");
    const Session s = b.Run();
    // 30 data blocks plus the header.
    EXPECT_EQ(b.Device.BlocksSent(), 31);
    EXPECT_TRUE(s.Ended);
    ASSERT_EQ(s.Turns[3 + 30].size(), 134u);
    // Turn 33 is the 31st block, and its frame byte numbers it 31.
    EXPECT_EQ(s.Turns[3 + 30][1], 31);
}

TEST(KestrelboxFaultRules, TextsAndRefusals) {
    // Each accepted text comes back unchanged from ToText, so parsing and printing round-trip.
    for (const char* text : {"step 1 : garbage 3355AA", "step 2 : byte 07", "block 3 : badsum +1",
                             "block 3 : badsum -1", "block 3 : cut 50", "block 2 @2 : resend 1s",
                             "end * : byte 05", "data : blocks 30", "step 3 : silent"})
        EXPECT_EQ(kbsim::ParseKbFaultRule(text).ToText(), text);
    // Each of these is refused with EFaultRuleError rather than turned into a rule.
    for (const char* bad : {"step 4 : silent", "step : silent", "block 0 : silent", "end : badsum",
                            "step 1 : cut 3", "block 2 : cut 133", "block 2 : badsum 2", "data : silent",
                            "step 1 : byte 0102", "end : resend", "wake : silent", "step 1 : shout"})
        EXPECT_THROW(kbsim::ParseKbFaultRule(bad), simcore::EFaultRuleError) << bad;
}

}  // namespace
