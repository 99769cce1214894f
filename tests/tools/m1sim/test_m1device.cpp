// The simulated first-generation monitor, driven byte for byte through the fake transport in virtual time:
// its answers and checksums (written out by hand from the protocol's description), the lines that power it,
// the fault rules and the scenarios' memory.

#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/Transcript.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <numeric>
#include <string>

namespace {

using m1sim::M1Block;
using simcore::Bytes;
using namespace std::chrono_literals;

// The bytes of a text without a terminating zero, for comparing with replies such as OKBP400.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes WakeString() {
    Bytes b(26, 'U');
    for (const char c : std::string("A??")) b.push_back(static_cast<uint8_t>(c));
    return b;
}

Bytes ReadCommand(char second, uint8_t block) {
    // Four bytes: 'R', the letter naming what is read, the 0x00 address and the block number.
    return {'R', static_cast<uint8_t>(second), 0x00, block};
}

Bytes WriteCommand(char second, uint8_t block, const M1Block& data) {
    // 21 bytes: 'W', the letter, 0x00, the block, 16 data bytes, then the low 8 bits of the sum of
    // the first 20.
    Bytes b(21, 0);
    b[0] = 'W';
    b[1] = static_cast<uint8_t>(second);
    b[3] = block;
    std::copy(data.begin(), data.end(), b.begin() + 4);
    b[20] = static_cast<uint8_t>(std::accumulate(b.begin(), b.begin() + 20, 0u) & 0xFF);
    return b;
}

M1Block Counting(uint8_t from) {
    M1Block block{};
    // Bytes from, from + 1, and so on; Counting(0) is 0x00 to 0x0F, whose sum is 0x78.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(from + i);
    return block;
}

struct M1Bench {
    // Both lines start up, so a fresh bench's monitor answers; tests lower them to see it fall
    // silent.
    M1Bench() {
        Port.SetDTR(true);
        Port.SetRTS(true);
    }

    // Sends a command and lets a second of virtual time pass: the chunks the host's port delivers.
    std::vector<Bytes> Chunks(const Bytes& command) {
        // One second of virtual time is enough for any reply these tests expect; the chunks keep
        // the port's delivery boundaries, which the extra and stray faults are checked by.
        Port.Write(command);
        Clock.AdvanceTo(Clock.Now() + 1s);
        std::vector<Bytes> chunks;
        for (Bytes chunk = Port.TakeReceived(); !chunk.empty(); chunk = Port.TakeReceived())
            chunks.push_back(chunk);
        return chunks;
    }
    Bytes Exchange(const Bytes& command) {
        Bytes all;
        // Joins the chunks, for tests that care only about the bytes.
        for (const Bytes& chunk : Chunks(command)) all.insert(all.end(), chunk.begin(), chunk.end());
        return all;
    }
    // A memory block is read with 'RD' and written with 'WR'.
    Bytes Read(uint8_t block) { return Exchange(ReadCommand('D', block)); }
    Bytes Write(uint8_t block, const M1Block& data) { return Exchange(WriteCommand('R', block, data)); }

    simcore::VirtualClock Clock;
    simcore::Transcript Transcript;
    // Declared before Port, which is built with the clock, the device and the transcript.
    m1sim::M1Device Device{&Transcript};
    simcore::FakeTransport Port{Clock, &Device, &Transcript};
};

// A reply is the 16 data bytes followed by the one-byte sum.
Bytes Reply(const M1Block& data, uint8_t sum) {
    Bytes b(data.begin(), data.end());
    b.push_back(sum);
    return b;
}

TEST(M1Device, AnswersTheWakeUpOnlyWhileDtrAndRtsAreUp) {
    M1Bench bench;
    EXPECT_EQ(bench.Exchange(WakeString()), Text("OKBP400"));

    bench.Port.SetRTS(false);
    // With RTS down the wake-up gets no answer.
    EXPECT_TRUE(bench.Exchange(WakeString()).empty());
    EXPECT_TRUE(bench.Read(0).empty()) << "an unpowered interface hears no command";
    bench.Port.SetRTS(true);
    bench.Port.SetDTR(false);
    EXPECT_TRUE(bench.Exchange(WakeString()).empty());

    // When lines are not required, the monitor answers even with DTR still down.
    bench.Device.SetLinesRequired(false);
    EXPECT_EQ(bench.Exchange(WakeString()), Text("OKBP400"));

    bench.Device.SetLinesRequired(true);
    bench.Port.SetDTR(true);
    EXPECT_EQ(bench.Exchange(WakeString()), Text("OKBP400"));
    bench.Port.SetOpen(false);  // a closed port drives no lines
    bench.Port.SetOpen(true);
    // Reopening does not raise the lines again, and the monitor stays silent.
    EXPECT_TRUE(bench.Exchange(WakeString()).empty());
    // Only the three answered wake-ups are counted; the ones sent without power are not.
    EXPECT_EQ(bench.Device.WakeUps(), 3u);
}

TEST(M1Device, ReadsBlocksWithTheSumOfCommandAndData) {
    M1Bench bench;
    // "RD" 00 05 with 16 zero bytes: 0x52 + 0x44 + 0x05.
    EXPECT_EQ(bench.Read(5), Reply(M1Block{}, 0x9B));
    // "RD" 00 08 with 00..0F: 0x9E + 0x78 = 0x116.
    bench.Device.Memory()[8] = Counting(0);
    EXPECT_EQ(bench.Read(8), Reply(Counting(0), 0x16));
    // Two read commands of 4 bytes each from the host, two 17-byte replies back.
    EXPECT_EQ(bench.Device.FramesFromHost(), 2u);
    EXPECT_EQ(bench.Device.BytesFromHost(), 8u);
    EXPECT_EQ(bench.Device.BytesToHost(), 34u);
}

TEST(M1Device, KeepsAcceptedWritesAndAnswersWithASecondByteA) {
    M1Bench bench;
    // "WR" 00 08 with 00..0F ends in the sum 0x29.
    Bytes command{'W', 'R', 0x00, 0x08, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x29};
    // Sum: 'W' 0x57 + 'R' 0x52 + 0x08 = 0xB1, plus 0x78 for the data, gives 0x129.
    EXPECT_EQ(bench.Exchange(command), (Bytes{'K', 'A'}));
    EXPECT_EQ(bench.Device.Memory()[8], Counting(0));

    command[20] = 0x28;  // a wrong sum is refused and nothing is stored
    command[4] = 0x77;
    // The refusal answers 'A' 'N', and block 8 keeps what the first write stored.
    EXPECT_EQ(bench.Exchange(command), (Bytes{'A', 'N'}));
    EXPECT_EQ(bench.Device.Memory()[8], Counting(0));

    // Refused writes are recorded too, with the data they carried.
    ASSERT_EQ(bench.Device.Writes().size(), 2u);
    EXPECT_TRUE(bench.Device.Writes()[0].Accepted);
    EXPECT_FALSE(bench.Device.Writes()[1].Accepted);
    EXPECT_EQ(bench.Device.Writes()[1].Data[0], 0x77);
    // WriteCount counts every write to block 8, accepted or not.
    EXPECT_EQ(bench.Device.WriteCount(8), 2);
}

TEST(M1Device, TheInformationBlockCarriesTheRunningClock) {
    M1Bench bench;
    bench.Device.InfoBytes() = Counting(1);
    // The device clock is set relative to the bench's current virtual time.
    bench.Device.Clock().Set({2027, 12, 31, 23, 59, 58}, bench.Clock.Now());
    // Data 01..0A, then year mod 4 = 3, 12, 31, 23, 59, 58 in BCD; sum 0x52 + 0x59 + 0x37 + 0x11A = 0x1FC.
    const M1Block expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x03, 0x12, 0x31, 0x23, 0x59, 0x58};
    EXPECT_EQ(bench.Exchange(ReadCommand('Y', 0)), Reply(expected, 0xFC));

    // Written: bytes 0-9 kept, the clock set from 10-15 (year 0 mod 4 after 2027 is 2028).
    M1Block written{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                    0xA8, 0xA9, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00};
    // Year byte 0x00 after 2027 picks 2028, the next year whose remainder by 4 is 0; month and day
    // are 01.
    EXPECT_EQ(bench.Exchange(WriteCommand('Y', 0, written)), (Bytes{'K', 'A'}));
    const simcore::DeviceDateTime set = bench.Device.Clock().At(bench.Clock.Now());
    EXPECT_EQ(set.Year, 2028);
    EXPECT_EQ(set.Month, 1);
    EXPECT_EQ(set.Day, 1);
    // Bytes 0 to 9 of the written block come back as the first ten information bytes.
    EXPECT_EQ(bench.Device.InfoBlockAt(bench.Clock.Now())[0], 0xA0);
    EXPECT_EQ(bench.Device.InfoBlockAt(bench.Clock.Now())[9], 0xA9);
    // The information block's write is counted under -1.
    EXPECT_EQ(bench.Device.WriteCount(-1), 1);
}

TEST(M1Device, StrayHostBytesAndUnfinishedCommandsAreSkipped) {
    M1Bench bench;
    bench.Device.Memory()[3] = Counting(0x10);
    const Bytes noisy{0x00, 'Q', 'R', 'R', 'R', 'D', 0x00, 0x03};
    // The stray bytes before 'R' 'D' 00 03 are skipped, and a single 17-byte reply for block 3
    // comes back.
    EXPECT_EQ(bench.Exchange(noisy).size(), 17u);

    // Commands the monitor does not take: another number of "U", another address, a block beyond 247.
    Bytes shortWake = WakeString();
    shortWake.erase(shortWake.begin());
    EXPECT_TRUE(bench.Exchange(shortWake).empty());
    // Address byte 0x01 instead of 0x00.
    EXPECT_TRUE(bench.Exchange(Bytes{'R', 'D', 0x01, 0x03}).empty());
    // 'RY' is answered only for block 0.
    EXPECT_TRUE(bench.Exchange(Bytes{'R', 'Y', 0x00, 0x01}).empty());
    EXPECT_TRUE(bench.Read(248).empty());
    EXPECT_TRUE(bench.Write(255, Counting(0)).empty());
    // Unlike a bad-sum write, the write to block 255 is not recorded at all.
    EXPECT_TRUE(bench.Device.Writes().empty());
    // After all the refused commands the monitor still answers a proper wake-up.
    EXPECT_EQ(bench.Exchange(WakeString()), Text("OKBP400"));

    // Three bytes of a read are left unfinished while a second passes.
    bench.Port.Write(Bytes{'R', 'D', 0x00});  // never finished
    bench.Clock.AdvanceTo(bench.Clock.Now() + 1s);
    // The following read still gets exactly one 17-byte reply.
    EXPECT_EQ(bench.Read(3).size(), 17u);
}

// A rule text with the checks a bench must pass once that rule is active.
struct FaultCase {
    const char* Rule;
    std::function<void(M1Bench&)> Check;
};

class M1Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(M1Faults, Apply) {
    M1Bench bench;
    // Block b is filled with byte b, so a reply's data shows which block was read and block 40
    // starts with 40.
    for (int b = 0; b < m1sim::kM1Blocks; ++b)
        bench.Device.Memory()[static_cast<size_t>(b)].fill(static_cast<uint8_t>(b));
    const m1sim::M1FaultRule rule = m1sim::ParseM1FaultRule(GetParam().Rule);
    // The rule's text must parse back to the same text.
    EXPECT_EQ(m1sim::ParseM1FaultRule(rule.ToText()).ToText(), rule.ToText());
    bench.Device.Faults().Add(rule);
    GetParam().Check(bench);
    // The transcript is printed only when a check failed.
    if (HasFailure()) std::cout << bench.Transcript.Dump();
}

// Block 17 filled with 0x11: "RD" 00 11 sums to 0xA7, the data to 0x110: 0xB7.
const Bytes kBlock17 = [] {
    Bytes b(16, 0x11);
    b.push_back(0xB7);
    return b;
}();

INSTANTIATE_TEST_SUITE_P(
    Table, M1Faults,
    testing::Values(FaultCase{"wake : silent",
                              [](M1Bench& b) {
                                  // The first wake-up goes unanswered, the second is answered
                                  // normally.
                                  EXPECT_TRUE(b.Exchange(WakeString()).empty());
                                  EXPECT_EQ(b.Exchange(WakeString()), Text("OKBP400"));
                              }},
                    FaultCase{"wake : wrong 5",
                              [](M1Bench& b) {
                                  // 'wrong 5' gives OKBP399 for the first five wake-ups, then the
                                  // right answer.
                                  for (int i = 1; i <= 5; ++i)
                                      EXPECT_EQ(b.Exchange(WakeString()), Text("OKBP399")) << i;
                                  EXPECT_EQ(b.Exchange(WakeString()), Text("OKBP400"));
                              }},
                    FaultCase{"wake @2 : wrong",
                              [](M1Bench& b) {
                                  // '@2' applies the fault to the second wake-up only.
                                  EXPECT_EQ(b.Exchange(WakeString()), Text("OKBP400"));
                                  EXPECT_EQ(b.Exchange(WakeString()), Text("OKBP399"));
                                  EXPECT_EQ(b.Exchange(WakeString()), Text("OKBP400"));
                              }},
                    FaultCase{"read 17 : badsum",
                              [](M1Bench& b) {
                                  Bytes bad = kBlock17;
                                  // The bad sum is one above the good 0xB7.
                                  bad.back() = 0xB8;
                                  // A read of another block is not affected.
                                  EXPECT_EQ(b.Read(16).size(), 17u);
                                  EXPECT_EQ(b.Read(17), bad);
                                  // The fault applies once; the next read of block 17 is good.
                                  EXPECT_EQ(b.Read(17), kBlock17);
                              }},
                    FaultCase{"read 17 * : silent",
                              [](M1Bench& b) {
                                  // With '*' every read of block 17 goes unanswered.
                                  EXPECT_TRUE(b.Read(17).empty());
                                  EXPECT_TRUE(b.Read(17).empty());
                                  EXPECT_EQ(b.Read(18).size(), 17u);
                              }},
                    FaultCase{"read 17 : extra 0102",
                              [](M1Bench& b) {
                                  Bytes expected = kBlock17;
                                  expected.push_back(0x01);
                                  expected.push_back(0x02);
                                  // 'extra 0102' appends its two bytes to the reply within the
                                  // same chunk.
                                  const auto chunks = b.Chunks(ReadCommand('D', 17));
                                  ASSERT_EQ(chunks.size(), 1u);
                                  EXPECT_EQ(chunks[0], expected);
                              }},
                    FaultCase{"read 17 : stray 55",
                              [](M1Bench& b) {
                                  // 'stray 55' delivers its byte as a separate chunk after the
                                  // reply.
                                  const auto chunks = b.Chunks(ReadCommand('D', 17));
                                  ASSERT_EQ(chunks.size(), 2u);
                                  EXPECT_EQ(chunks[0], kBlock17);
                                  EXPECT_EQ(chunks[1], Bytes{0x55});
                              }},
                    FaultCase{"info : badsum",
                              [](M1Bench& b) {
                                  const Bytes first = b.Exchange(ReadCommand('Y', 0));
                                  const Bytes second = b.Exchange(ReadCommand('Y', 0));
                                  ASSERT_EQ(first.size(), 17u);
                                  ASSERT_EQ(second.size(), 17u);
                                  // 1 Jan 2025 08:00:00: 0x52 + 0x59 + 01 01 01 08 = 0xB6, one more when
                                  // bad; a second later the good sum is 0xB7.
                                  EXPECT_EQ(first[16], 0xB7);
                                  // The second read comes one second later, which shows in the
                                  // seconds byte and raises the good sum to 0xB7.
                                  EXPECT_EQ(second[15], 0x01);
                                  EXPECT_EQ(second[16], 0xB7);
                              }},
                    FaultCase{"write 40 : reject",
                              [](M1Bench& b) {
                                  // Refused once: 'A' 'N', and block 40 keeps its fill byte 40;
                                  // the next write is kept, and both count.
                                  EXPECT_EQ(b.Write(40, Counting(0)), (Bytes{'A', 'N'}));
                                  EXPECT_EQ(b.Device.Memory()[40][0], 40);
                                  EXPECT_EQ(b.Write(40, Counting(0)), (Bytes{'K', 'A'}));
                                  EXPECT_EQ(b.Device.Memory()[40], Counting(0));
                                  EXPECT_EQ(b.Device.WriteCount(40), 2);
                              }},
                    FaultCase{"write 40 * : reject",
                              [](M1Bench& b) {
                                  // With '*' other blocks are unaffected and every write to block
                                  // 40 is refused.
                                  EXPECT_EQ(b.Write(39, Counting(0)), (Bytes{'K', 'A'}));
                                  EXPECT_EQ(b.Write(40, Counting(0)), (Bytes{'A', 'N'}));
                                  EXPECT_EQ(b.Write(40, Counting(0)), (Bytes{'A', 'N'}));
                                  EXPECT_EQ(b.Device.Memory()[40][0], 40);
                              }},
                    FaultCase{"clock : reject",
                              [](M1Bench& b) {
                                  // Year remainder 1, month 06, day 15, 10:30:00 in BCD.
                                  const M1Block data{0, 0, 0,    0,    0,    0,    0,    0,
                                                     0, 0, 0x01, 0x06, 0x15, 0x10, 0x30, 0x00};
                                  EXPECT_EQ(b.Exchange(WriteCommand('Y', 0, data)), (Bytes{'A', 'N'}));
                                  // After the refusal the clock still shows month 1.
                                  EXPECT_EQ(b.Device.Clock().At(b.Clock.Now()).Month, 1);
                                  EXPECT_EQ(b.Exchange(WriteCommand('Y', 0, data)), (Bytes{'K', 'A'}));
                                  // The same write, accepted the second time, sets June.
                                  EXPECT_EQ(b.Device.Clock().At(b.Clock.Now()).Month, 6);
                              }},
                    FaultCase{"clock * : reject",
                              [](M1Bench& b) {
                                  const M1Block data{};
                                  // With '*' every clock write is refused.
                                  EXPECT_EQ(b.Exchange(WriteCommand('Y', 0, data)), (Bytes{'A', 'N'}));
                                  EXPECT_EQ(b.Exchange(WriteCommand('Y', 0, data)), (Bytes{'A', 'N'}));
                              }}),
    [](const testing::TestParamInfo<FaultCase>& param) {
        // Builds a test name from the rule: letters and digits kept, '*' as Every, '@' as At, the
        // rest dropped; 'wake @2 : wrong' becomes wakeAt2wrong.
        std::string name;
        for (const char c : std::string(param.param.Rule))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
            else if (c == '*')
                name += "Every";
            else if (c == '@')
                name += "At";
        return name;
    });

TEST(M1FaultRules, RefuseWhatTheMonitorCannotDo) {
    // Missing or out-of-range numbers, effects the target does not take, and malformed texts are
    // all refused.
    for (const char* text :
         {"read : silent", "read 248 : silent", "read 1 2 : silent", "write 3 : badsum", "wake : reject",
          "bogus 1 : silent", "wake : wrong 0", "read 1 @0 : silent", "read 1 : extra", "read 1 : extra 0",
          "wake : silent more", "wake silent", "wake :"}) {
        EXPECT_THROW(m1sim::ParseM1FaultRule(text), simcore::EFaultRuleError) << text;
    }
    const auto script =
        m1sim::ParseM1FaultScript("# faults\r\n\r\nwake : wrong 2\n  read 5 @3 : stray 55AA\n");
    ASSERT_EQ(script.size(), 2u);
    EXPECT_EQ(script[1].ToText(), "read 5 @3 : stray 55AA");
}

TEST(M1Scenarios, LayTheStreamsOutAsTheMonitorStoresThem) {
    M1Bench bench;
    m1sim::LoadScenario(bench.Device, m1sim::M1Scenario::FirstStream);
    const auto& m = bench.Device.Memory();
    // Streams at 8 and 20, display on, 220 mmHg, awake 07:00, asleep 22:00.
    EXPECT_EQ(m[0],
              (M1Block{0x00, 0x08, 0x00, 0x14, 0x01, 0x00, 0x00, 0xAA, 0x01, 0xC0, 0x05, 0x80, 0, 0, 0, 0}));
    EXPECT_EQ(m[1], (M1Block{7, 0, 20, 22, 0, 30, 0, 0, 0, 0, 0, 0, 25, 20, 0, 0}));
    // Flags 01 on the two readings; March 2025 linking block 19; 10 March 08:00 112/68 58; 08:20 119/71 63.
    EXPECT_EQ(m[8], (M1Block{0x14, 0x00, 0x13, 0x00, 0x13, 0x01, 0x52, 0x00, 0x44, 0x2C, 0x3A, 0x52, 0x14,
                             0x47, 0x30, 0x3F}));
    // Slot 10 (record 11: block 11, slot 2) is a missed reading at 11:20; record 31 ends the stream.
    EXPECT_EQ(m[11][11], 0x52);
    EXPECT_EQ(m[11][12], 0xD4);
    EXPECT_EQ(m[11][13] | m[11][14] | m[11][15], 0);
    EXPECT_EQ(m[18][0], 0x01);
    EXPECT_EQ(m[18][6] | m[18][7] | m[18][8] | m[18][9] | m[18][10], 0);
    EXPECT_EQ(m[20], M1Block{});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m[2].data()), 8), "SIM-0001");

    m1sim::LoadScenario(bench.Device, m1sim::M1Scenario::YearChange);
    EXPECT_EQ(m[8][4], 0x3C);  // December 2027
    // Record 13 (block 12, slot 1): January 2028 with the January flag, linking block 17; then 1 Jan 00:00.
    EXPECT_EQ((std::array<uint8_t, 5>{m[12][6], m[12][7], m[12][8], m[12][9], m[12][10]}),
              (std::array<uint8_t, 5>{0x00, 17, 0x00, 0x41, 0x01}));
    EXPECT_EQ(m[12][11], 0x08);
    EXPECT_EQ(m[12][12], 0x00);

    m1sim::LoadScenario(bench.Device, m1sim::M1Scenario::MonthChange);
    EXPECT_EQ(m[8][4], 0x13);
    EXPECT_EQ(m[12][9], 0x14);  // April 2025

    m1sim::LoadScenario(bench.Device, m1sim::M1Scenario::FullImage);
    EXPECT_EQ(m[0][3], 248);
    // Byte 3 + slot x 5 is the third byte of each five-byte record after the flag byte; the full
    // image sets it in every record of block 247.
    for (int slot = 0; slot < 3; ++slot) EXPECT_NE(m[247][static_cast<size_t>(3 + slot * 5)], 0) << slot;

    m1sim::LoadScenario(bench.Device, m1sim::M1Scenario::Empty);
    // Empty clears every block from 8 on; blocks 0 to 7 are not checked.
    for (size_t b = 8; b < m.size(); ++b) EXPECT_EQ(m[b], M1Block{}) << b;
    EXPECT_EQ(m1sim::ParseM1Scenario("second"), m1sim::M1Scenario::SecondStream);
    // An unknown name gives an empty result instead of a scenario.
    EXPECT_FALSE(m1sim::ParseM1Scenario("nothing"));
}

}  // namespace
