// The first-generation link against the simulated monitor, in virtual time: reading and writing the whole
// memory, the wake-up's attempts, each scripted fault, the clock, and port tests.
#include "tests/monitor/M1LinkFixture.h"

#include "core/text/Format.h"
#include "monitor/merlo1/M1Codec.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

using namespace quelvin;
using namespace std::chrono_literals;

namespace {

class M1Link : public monitortest::M1LinkFixture {
public:
    // Port open and lines up: the monitor listens.
    void Connect() {
        // Connect is the short form of the port and line setup that the case loop performs, with
        // the lines always up.
        Link.SetPort(kMonitorPort);
        Link.EnableMonitor(true);
    }
    // What a run of the case gave: "awake", "asleep", "done", or the text of the failure it raised.
    static std::string Outcome(const std::function<void()>& act) {
        // Any std::exception becomes its text, so one string comparison covers success and each
        // failure. The "asleep" outcome arises only because the lambdas below throw it themselves
        // when the wake-up fails.
        try {
            act();
            return "done";
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // Counts the wake-up strings the host sent, as writes of 29 bytes beginning with 'U'. With
    // "wrong 5" the count is 6: five wrong replies, then a sixth attempt that succeeds. With
    // "wrong 6" it is also 6, because the wake-up stops trying after the sixth and reports asleep.
    int WakeStrings() const {
        return static_cast<int>(std::count_if(HostWrites.begin(), HostWrites.end(),
                                              [](const auto& w) { return w.size() == 29 && w[0] == 'U'; }));
    }
    // Every block 0-247 a pattern of its own.
    void PatternImage() {
        // The value b * 7 + i is cut to a byte. For example, block 40 byte 3 is 283 - 256 = 27.
        // Neighbouring blocks therefore differ, and a block written to the wrong place makes the
        // memory comparison fail.
        for (int b = 0; b < kM1BlockCount; ++b) {
            for (int i = 0; i < kM1BlockSize; ++i) {
                Link.Image().Block(b).Data[static_cast<size_t>(i)] = static_cast<uint8_t>(b * 7 + i);
            }
        }
    }
    // The checksum a read of block n must carry.
    uint8_t ReplySum(int n) const {
        // Computed from the read command for n and the device's stored block n, so it is the sum a
        // correct reply carries whatever fault is scripted.
        const std::vector<uint8_t> command = M1ReadCommand(static_cast<uint8_t>(n));
        return M1ReplyChecksum(command, Device->Memory()[static_cast<size_t>(n)]);
    }
};

TEST_F(M1Link, AgainstTheSimulator) {
    // Faults are rules passed to AddFault before acting. Lines chooses whether the monitor lines
    // are raised. Act's text is compared with Expected's text, and Check then inspects the
    // fixture's state.
    struct Case {
        const char* Name;
        std::vector<std::string> Faults;
        bool Lines;  // DTR and RTS up
        std::function<std::string(M1Link&)> Act;
        std::function<std::string(M1Link&)> Expected;
        std::function<void(M1Link&)> Check;
    };
    const auto wake = [](M1Link& t) { return std::string(t.Link.WakeUp() ? "awake" : "asleep"); };
    const auto readAll = [](M1Link& t) {
        return Outcome([&] {
            // A failed wake-up throws, so no read is attempted without a monitor, and the outcome
            // says why.
            if (!t.Link.WakeUp()) throw std::runtime_error("asleep");
            t.Link.ReadBlocks(0, 247);
        });
    };
    const auto writeAll = [](M1Link& t) {
        // The pattern is put into the image before the wake-up, so the image differs from the
        // device's memory and memoryWritten can only pass if every block really travelled.
        t.PatternImage();
        return Outcome([&] {
            if (!t.Link.WakeUp()) throw std::runtime_error("asleep");
            t.Link.WriteBlocks(0, 247);
        });
    };
    const auto is = [](std::string text) { return [text](M1Link&) { return text; }; };
    const auto memoryRead = [](M1Link& t) { EXPECT_EQ(t.Link.Image().Bytes(), t.DeviceMemory()); };
    const auto memoryWritten = [](M1Link& t) { EXPECT_EQ(t.DeviceMemory(), t.Link.Image().Bytes()); };

    const Case cases[] = {
        {"full read", {}, true, readAll, is("done"), memoryRead},
        {"wrong wake reply 5 times",
         {"wake : wrong 5"},
         true,
         wake,
         is("awake"),
         [](M1Link& t) { EXPECT_EQ(t.WakeStrings(), 6); }},
        {"wrong wake reply 6 times",
         {"wake : wrong 6"},
         true,
         wake,
         is("asleep"),
         [](M1Link& t) { EXPECT_EQ(t.WakeStrings(), 6); }},
        {"silent monitor",
         {"wake * : silent"},
         true,
         [](M1Link& t) {
             // The time is measured on the virtual clock. A silent monitor must make the wake-up
             // give up after at least 2 s and before 2.1 s, having sent only one wake string.
             const auto start = t.Clock.Now();
             const bool awake = t.Link.WakeUp();
             const auto spent = t.Clock.Now() - start;
             EXPECT_GE(spent, 2s);
             EXPECT_LT(spent, 2s + 100ms);
             return std::string(awake ? "awake" : "asleep");
         },
         is("asleep"),
         [](M1Link& t) { EXPECT_EQ(t.WakeStrings(), 1); }},
        {"DTR and RTS low", {}, false, wake, is("asleep"), [](M1Link& t) { EXPECT_EQ(t.WakeStrings(), 1); }},
        {"bad checksum on block 17",
         {"read 17 : badsum"},
         true,
         readAll,
         [](M1Link& t) {
             // With the badsum fault, the message's first figure is good + 1 cut to a byte (0xFF
             // gives 00) and the second is the correct sum. For example, good 0x3A is reported as
             // "Expected: 3b Calculated: 3a".
             const uint8_t good = t.ReplySum(17);
             return Format(
                 "Bad checksum. Expected: %.2x Calculated: %.2x",
                 {static_cast<unsigned>(static_cast<uint8_t>(good + 1)), static_cast<unsigned>(good)});
         },
         [](M1Link& t) { EXPECT_EQ(t.BlocksRead().back(), 17); }},
        {"silence on block 17",
         {"read 17 : silent"},
         true,
         readAll,
         is("Communications timeout."),
         [](M1Link& t) { EXPECT_EQ(t.BlocksRead().back(), 17); }},
        {"extra bytes after a reply", {"read 17 : extra 4F4B42"}, true, readAll, is("done"), memoryRead},
        {"a stray byte before block 18", {"read 17 : stray 55"}, true, readAll, is("done"), memoryRead},
        {"WriteBlocks (0, 247)", {}, true, writeAll, is("done"), memoryWritten},
        {"block 40 rejected once",
         {"write 40 : reject"},
         true,
         writeAll,
         is("done"),
         [](M1Link& t) {
             // The first write of block 40 is refused and the second is accepted, so there is
             // exactly one retry and the whole image still matches.
             EXPECT_EQ(t.Device->WriteCount(40), 2);
             EXPECT_EQ(t.DeviceMemory(), t.Link.Image().Bytes());
         }},
        {"block 40 rejected always",
         {"write 40 * : reject"},
         true,
         writeAll,
         is("Block 40 rejected."),
         [](M1Link& t) {
             // A permanent refusal still costs only two writes of block 40. After that the loop
             // throws, and no block past 40 is ever written.
             EXPECT_EQ(t.Device->WriteCount(40), 2);
             const std::vector<int> written = t.BlocksWritten();
             EXPECT_EQ(written.back(), 40);
             EXPECT_EQ(*std::max_element(written.begin(), written.end()), 40);
             // The refusal has a type of its own that names the block.
             try {
                 // The "*" rule is still active, so writing block 40 alone is refused again; the
                 // catch checks the exception's own type and block number.
                 t.Link.WriteBlocks(40, 40);
                 ADD_FAILURE() << "no refusal";
             } catch (const EBlockRejected& refused) {
                 EXPECT_EQ(refused.Block(), 40);
             }
         }},
    };
    // Each case starts from a reset device, filled streams, a cleared image and only its own
    // faults, so no case depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetDevice();
        FillStreams();
        Link.Image().Clear();
        for (const std::string& rule : c.Faults) AddFault(rule);
        Link.SetPort(kMonitorPort);
        // Passing false leaves DTR and RTS low. The wake-up then sends one string and reports
        // asleep.
        Link.EnableMonitor(c.Lines);
        EXPECT_EQ(c.Act(*this), c.Expected(*this));
        c.Check(*this);
        // Port 0 leaves the link without a port, so the next case opens kMonitorPort afresh.
        Link.SetPort(0);
    }
}

TEST_F(M1Link, TimeOutFailsAlsoWithAHandler) {
    FillStreams();
    AddFault("read 17 : silent");
    int told = 0;
    // The handler is told of the timeout exactly once, yet the read still fails, and it stops at
    // block 17.
    Link.OnTimeout = [&] { ++told; };
    Connect();
    ASSERT_TRUE(Link.WakeUp());
    EXPECT_EQ(Outcome([&] { Link.ReadBlocks(0, 247); }), "Communications timeout.");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(BlocksRead().back(), 17);
}

TEST_F(M1Link, ABadChecksumHandlerDecides) {
    FillStreams();
    AddFault("read 17 : badsum");
    Connect();
    ASSERT_TRUE(Link.WakeUp());
    std::vector<std::pair<uint8_t, uint8_t>> seen;
    // The handler receives the checksum in the reply and the one calculated. Clearing proceed
    // makes ReadBlocks return normally after block 17 instead of throwing.
    Link.OnBadChecksum = [&](uint8_t received, bool& proceed, uint8_t calculated) {
        seen.emplace_back(received, calculated);
        proceed = false;
    };
    // A refusal ends the loop quietly after the block.
    EXPECT_EQ(Outcome([&] { Link.ReadBlocks(0, 247); }), "done");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, ReplySum(17));
    EXPECT_EQ(BlocksRead().back(), 17);
}

// Bytes an earlier exchange left at the port (the tail after a reply, arrived while the host was busy) are
// gone before the next command, also when the host is held up right after writing it, so that the window of
// the command's own time on the wire has passed before the link looks at the port.
TEST_F(M1Link, StaleBytesAtThePortAreDroppedBeforeEachCommand) {
    FillStreams();
    Connect();
    ASSERT_TRUE(Link.WakeUp());
    AddFault("read 17 : extra 4F4B42");
    TM1Block block;
    Link.ReadBlock(17, block);
    // Advancing the virtual clock 50 ms lets the scripted tail of block 17's reply reach the port
    // before the next command.
    Clock.AdvanceTo(Clock.Now() + 50ms);  // the tail arrives meanwhile
    Link.OnRawOutput = [this](std::span<const uint8_t>) { Clock.AdvanceTo(Clock.Now() + 50ms); };
    EXPECT_EQ(Outcome([&] { Link.ReadBlock(18, block); }), "done");
    // Block 18 matching the device shows the leftover bytes were not taken as the start of its
    // reply.
    EXPECT_TRUE(std::equal(block.Data.begin(), block.Data.end(), Device->Memory()[18].begin()));
}

TEST_F(M1Link, ProgressRunsOncePerBlockAndAClearedContinueStopsAfterTheBlock) {
    FillStreams();
    Connect();
    ASSERT_TRUE(Link.WakeUp());
    std::vector<int> blocks;
    // The hook runs once per block, for blocks 0 to 100, which gives 101 calls. Clearing proceed
    // at block 100 ends the loop after that block has been read.
    Link.OnReadProgress = [&](uint8_t block, bool& proceed) {
        blocks.push_back(block);
        if (block == 100) proceed = false;
    };
    Link.ReadBlocks(0, 247);
    ASSERT_EQ(blocks.size(), 101u);
    EXPECT_EQ(blocks.back(), 100);
    EXPECT_EQ(BlocksRead().back(), 100);
    // The flag is off after the loop: the information read raises no progress.
    TM1InfoSummary summary{};
    // ReadInfo after the loop must not call the progress hook, so the count stays at 101.
    Link.ReadInfo(summary);
    EXPECT_EQ(blocks.size(), 101u);
}

TEST_F(M1Link, InformationSummaryComesFromTheMonitor) {
    FillStreams();
    const m1sim::M1Block info = {0x12, 0x34, 0x00, 0x07, 0x01, 0x02, 0x03, 0, 0, 0x09};
    std::copy(info.begin(), info.begin() + 10, Device->InfoBytes().begin());
    Connect();
    ASSERT_TRUE(Link.WakeUp());
    TM1InfoSummary summary{};
    Link.ReadInfo(summary);
    TM1BlockData header{};
    std::copy(Device->Memory()[0].begin(), Device->Memory()[0].end(), header.begin());
    TM1BlockData infoData{};
    std::copy(info.begin(), info.end(), infoData.begin());
    EXPECT_EQ(summary, BuildM1InfoSummary(infoData, header));
    // The first two information bytes come out swapped in the summary, 0x12 0x34 giving 0x34 0x12,
    // while byte 9 lands at index 8.
    EXPECT_EQ(summary[0], 0x34);
    EXPECT_EQ(summary[1], 0x12);
    EXPECT_EQ(summary[8], 0x09);
    EXPECT_EQ(Link.InfoSummary(), summary);
}

TEST_F(M1Link, ClockReplacesBytes10To15Only) {
    const m1sim::M1Block held = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0};
    std::copy(held.begin(), held.begin() + 10, Device->InfoBytes().begin());
    Connect();
    ASSERT_TRUE(Link.WakeUp());
    EXPECT_TRUE(Link.SetClock(EncodeDate(2027, 12, 31) + EncodeTime(23, 59, 58, 0)));
    const auto& writes = Device->Writes();
    ASSERT_FALSE(writes.empty());
    // Block -1 marks the clock write. Its first ten bytes are the held information bytes
    // unchanged, and only the six bytes after them carry the new date and time, written so that
    // their hex digits read as the figures 12, 31, 23, 59, 58.
    EXPECT_EQ(writes.back().Block, -1);
    EXPECT_EQ(testsupport::ToHex(writes.back().Data),
              "0102030405060708090A"
              "031231235958");
}

TEST_F(M1Link, ARejectedClockIsReported) {
    AddFault("clock * : reject");
    Connect();
    ASSERT_TRUE(Link.WakeUp());
    // A refusal of the clock write is a false result, not an exception.
    EXPECT_FALSE(Link.SetClock(EncodeDate(2025, 3, 10)));
    // Silence at the information exchange during SetClock raises the timeout, unlike the refusal
    // above.
    AddFault("info : silent");
    EXPECT_EQ(Outcome([&] { Link.SetClock(EncodeDate(2025, 3, 10)); }), "Communications timeout.");
}

TEST_F(M1Link, PortsAndPortTests) {
    // A port that cannot be opened throws and leaves the link with no port and nothing open.
    EXPECT_EQ(Outcome([&] { Link.SetPort(kMissingPort); }), "Could not open port.");
    EXPECT_EQ(Link.CurrentPort(), 0);
    EXPECT_FALSE(PortOpen());

    // Testing a port while none is current opens it, talks to the monitor and closes it again.
    EXPECT_TRUE(Link.TestPort(kMonitorPort));
    EXPECT_EQ(Link.CurrentPort(), 0) << "closed before, closed after";
    EXPECT_FALSE(PortOpen());

    Link.SetPort(kMonitorPort);
    Opened.clear();
    // A failed test still restores the port that was current before. Opened records the missing
    // port being tried, then kMonitorPort being reopened.
    EXPECT_FALSE(Link.TestPort(kMissingPort));
    EXPECT_EQ(Link.CurrentPort(), kMonitorPort) << "the previous port opens again";
    EXPECT_EQ(Opened, (std::vector<int>{kMissingPort, kMonitorPort}));

    AddFault("wake * : silent");
    // The port opens but no monitor wakes, so the test fails and the current port is kept.
    EXPECT_FALSE(Link.TestPort(kMonitorPort)) << "no monitor answers";
    EXPECT_EQ(Link.CurrentPort(), kMonitorPort);
}

TEST_F(M1Link, APortMapEntryOfAMissingDeviceDoesNotOpen) {
    const std::string map = Dir.file("portmap.txt");
    // The map file points port 9 at a path that does not exist.
    std::ofstream(map) << "9=" << Dir.file("no-such-tty") << "\n";
    ::setenv("QUELVIN_PORT_MAP", map.c_str(), 1);
    TMerlo1Object link;  // the real opener: the port map and termios
    // TMerlo1Object here uses the real opener, so the failure comes from the missing device rather
    // than from the simulator.
    EXPECT_EQ(Outcome([&] { link.SetPort(9); }), "Could not open port.");
    EXPECT_EQ(link.CurrentPort(), 0);
    // TestPort on the unmapped device fails without leaving a port selected.
    EXPECT_FALSE(link.TestPort(9));
    EXPECT_EQ(link.CurrentPort(), 0);
    ::unsetenv("QUELVIN_PORT_MAP");
}

TEST_F(M1Link, WaitsPumpAndStayWithinTenMilliseconds) {
    Connect();
    const int before = Pumps;
    const auto start = Clock.Now();
    // Pause advances virtual time and pumps while it waits. 300 ms must give at least 30 pumps,
    // one per 10 ms.
    Link.Pause(300ms);
    EXPECT_GE(Clock.Now() - start, 300ms);
    EXPECT_GE(Pumps - before, 30) << "at least every 10 ms";
    AddFault("wake * : silent");
    // A silent monitor after the pause still yields asleep rather than hanging.
    EXPECT_FALSE(Link.WakeUp());
}

TEST_F(M1Link, TrafficEventsSeeBothDirectionsAndTheirFailuresAreSwallowed) {
    FillStreams();
    std::string sent;
    std::string received;
    // Both hooks throw. Since the wake-up and ReadBlock still succeed, the link must swallow
    // failures from traffic hooks.
    Link.OnRawOutput = [&](std::span<const uint8_t> bytes) {
        sent += testsupport::ToHex(bytes);
        throw std::runtime_error("log full");
    };
    Link.OnRawInput = [&](std::span<const uint8_t> bytes) {
        received += testsupport::ToHex(bytes);
        throw std::runtime_error("log full");
    };
    Connect();
    ASSERT_TRUE(Link.WakeUp());
    TM1Block block;
    Link.ReadBlock(5, block);
    EXPECT_NE(sent.find("52440005"), std::string::npos);
    EXPECT_EQ(received.substr(0, 14), "4F4B4250343030");
    // The received traffic is a 7-byte wake reply followed by a 17-byte reply to the block read:
    // 24 bytes, each shown as two hex digits, so 48 characters.
    EXPECT_EQ(received.size(), (7 + 17) * 2u);
}

}  // namespace

namespace {

TEST_F(M1Link, AFullImageWithoutAnEndReadsAndCountsToBlock247) {
    m1sim::LoadScenario(*Device, m1sim::M1Scenario::FullImage);
    Connect();
    ASSERT_TRUE(Link.WakeUp());
    Link.ReadBlocks(0, 247);
    EXPECT_EQ(Link.Image().Bytes(), DeviceMemory());
    // Blocks 8-247 hold a marker and 719 readings; the second stream starts past the image.
    EXPECT_EQ(Link.ReadingCount(), 240 * 3 - 1);
    TM1DecodedRecord r;
    Link.FirstReading(r);
    EXPECT_EQ(r.Kind, m1kReading);
    EXPECT_EQ(r.Year, 2025);
    EXPECT_EQ(r.Month, 6);
    EXPECT_EQ(r.Stream, 1);
}

}  // namespace
