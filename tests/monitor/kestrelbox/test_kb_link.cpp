// The older-model link and its download dialog's logic against the simulated monitor (FakeTransport joined
// to KestrelboxDevice, in virtual time): what Download returns and what the dialog makes of it for each kind
// of monitor, what is acknowledged, that no block of an earlier download stays readable, the traffic lines
// and the port lines.

#include "tests/monitor/KbLinkFixture.h"
#include "tests/monitor/support/TransferBench.h"

#include "monitor/kestrelbox/KestrelboxDownloadRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using monitortest::TransferBench;
using quelvin::KestrelboxDownloadRun;
using quelvin::TKestrelbox;

// Runs the download logic against the simulated monitor; each case sets up the device, its faults
// and the port before it builds a KestrelboxDownloadRun.
class KbLink : public monitortest::KbLinkFixture {
public:
    // Texts 161 and 162 get format strings so that the progress and handshake lines can be matched
    // word for word.
    void SetUp() override {
        KbLinkFixture::SetUp();
        ASSERT_TRUE(Settings.SelectConfig("Clinic"));
        Settings.SetSerialPort(kMonitorPort);
        bench.Texts[161] = "Reading block %d of %d";
        bench.Texts[162] = "Connecting, step %d";
    }

    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The header and the readings the link holds equal the monitor's.
    void ExpectDownloadEqualsDevice() {
        // GetReading counts from 1, so link reading i + 1 is compared with the device's reading i.
        const quelvin::TKbHeader header = Link.GetHeader();
        EXPECT_TRUE(std::equal(header.begin(), header.end(), Device->Header().begin()));
        const auto& readings = Device->Readings();
        ASSERT_EQ(Link.GetReadingCount(), static_cast<int>(readings.size()));
        for (size_t i = 0; i < readings.size(); ++i) {
            const quelvin::TKbReading reading = Link.GetReading(static_cast<int>(i) + 1);
            EXPECT_TRUE(std::equal(reading.begin(), reading.end(), readings[i].begin()))
                << "reading " << i + 1;
        }
    }

    // The stop flag ends every wait at once: the run does not sit out a time-out after Abort.
    void ExpectEndedAtOnceAfterAbort() {
        // In virtual time, a run that sat out even one time-out would show seconds here rather
        // than milliseconds.
        EXPECT_LT(Clock.Now() - AbortAt, 100ms) << "the run went on after Abort";
    }

    TransferBench bench{Settings};
    std::chrono::nanoseconds Start{};    // virtual time at the start of a case
    std::chrono::nanoseconds AbortAt{};  // virtual time of the last Abort pressed
};

TEST_F(KbLink, Transfers) {
    struct Case {
        const char* name;
        std::function<void(KbLink&)> arrange;
        int download;      // what Download returned; -1: not called
        int result;        // the dialog's
        int acks;          // blocks and end byte acknowledged; -1: not looked at
        std::string line;  // a list line of the run ("" none looked for)
        std::function<void(KbLink&, KestrelboxDownloadRun&)> check;
    };
    // The cases show how Download's code maps to the dialog's result: 3 gives 1, 4 and 2 give 2,
    // and 0 gives 2 when the link stopped but 3 after Abort.
    const Case cases[] = {
        {"25 readings", [](KbLink& t) { t.Readings(25); }, 3, 1, 5, "Reading block 4 of 4",
         [](KbLink& t, KestrelboxDownloadRun& run) {
             // 25 readings need blocks 1 to 4, so progress ends at 4 of 4, and the five
             // acknowledgements are the four blocks and the end byte.
             t.ExpectDownloadEqualsDevice();
             EXPECT_EQ(t.Link.GetPatientID(), "KB-SIM-0001");
             const auto& lines = run.Display().Lines();
             for (const char* step : {"Connecting, step 1", "Connecting, step 2", "Connecting, step 3"})
                 EXPECT_TRUE(Has(lines, step)) << step;
             EXPECT_EQ(run.Display().ProgressMax(), 4);
             EXPECT_EQ(run.Display().Progress(), 4);
             EXPECT_EQ(run.Display().Caption(), "text 11");
             EXPECT_EQ(t.Baud, 4800U);
         }},
        {"garbage before the first 0x05",
         [](KbLink& t) {
             t.Readings(12);
             // The stray bytes come before the first 0x05, and the download still equals the
             // device's data.
             t.AddFault("step 1 : garbage 4142FF");
         },
         3, 1, 4, "", [](KbLink& t, KestrelboxDownloadRun&) { t.ExpectDownloadEqualsDevice(); }},
        {"0 readings", [](KbLink& t) { t.Readings(0); }, 3, 1, 2, "Reading block 1 of 2",
         [](KbLink& t, KestrelboxDownloadRun&) { EXPECT_EQ(t.Link.GetReadingCount(), 0); }},
        {"silent at the start", [](KbLink& t) { t.AddFault("step 1 : silent"); }, 4, 2, 0, "",
         [](KbLink& t, KestrelboxDownloadRun&) {
             // Nothing arrives, so the run ends after the first wait of 10 s, within 50 ms.
             EXPECT_GE(t.Clock.Now() - t.Start, 10s);
             EXPECT_LT(t.Clock.Now() - t.Start, 10s + 50ms);
         }},
        {"silent after step 1",
         [](KbLink& t) {
             t.Readings(25);
             t.AddFault("step 2 : silent");
         },
         4, 2, 0, "",
         [](KbLink& t, KestrelboxDownloadRun&) {
             // The host's last write is its 0x90 after step 1; the wait after it is 3 s.
             ASSERT_FALSE(t.HostWrites.empty());
             EXPECT_EQ(t.HostWrites.back(), std::vector<uint8_t>{0x90});
             EXPECT_GE(t.Clock.Now() - t.LastWrite, 3s);
             EXPECT_LT(t.Clock.Now() - t.LastWrite, 3s + 50ms);
         }},
        {"0x07 at step 2",
         [](KbLink& t) {
             t.Readings(25);
             t.AddFault("step 2 : byte 07");
         },
         -1,
         2,
         0,
         "Byte: 2  expecting 0x05 - got: 0x07",
         {}},
        {"block 3 with checksum +1",
         [](KbLink& t) {
             t.Readings(25);
             // A checksum off by one in either direction makes Download return 2 with only blocks
             // 1 and 2 acknowledged.
             t.AddFault("block 3 : badsum +1");
         },
         2,
         2,
         2,
         "",
         {}},
        {"block 3 with checksum -1",
         [](KbLink& t) {
             t.Readings(25);
             t.AddFault("block 3 : badsum -1");
         },
         2,
         2,
         2,
         "",
         {}},
        {"block 3 cut short",
         [](KbLink& t) {
             t.Readings(25);
             // Block 3 is cut to 100 bytes: Download returns 0, and only blocks 1 and 2 were
             // acknowledged.
             t.AddFault("block 3 : cut 100");
         },
         0,
         2,
         2,
         "",
         {}},
        {"end byte before the count is covered",
         [](KbLink& t) {
             t.Readings(25);
             // The header and two data blocks arrive, then the end byte, and all four are
             // acknowledged; 25 readings need block 4, so Download still returns 0.
             t.AddFault("data : blocks 2");
         },
         0,
         2,
         4,
         "",
         {}},
        {"header alone for 25 readings",
         [](KbLink& t) {
             t.Readings(25);
             // The header and the end byte are acknowledged, but the count is not covered, so
             // Download returns 0.
             t.AddFault("data : blocks 0");
         },
         0,
         2,
         2,
         "",
         {}},
        {"31 blocks",
         [](KbLink& t) {
             // 255 readings make 25 blocks, yet the device sends 31. The progress line goes past
             // the header's total to 30, thirty are acknowledged, and Block(30) is checked as the
             // last one stored.
             t.Readings(255);
             t.AddFault("data : blocks 30");
         },
         0, 2, 30, "Reading block 30 of 25",
         [](KbLink& t, KestrelboxDownloadRun&) {
             EXPECT_EQ(t.Device->BlocksSent(), 31);
             EXPECT_EQ(t.Link.Block(30)[1], 30) << "block 30 is the last stored";
         }},
        {"Abort during the handshake", [](KbLink& t) { t.Readings(25); }, 0, 3, 0, "Abort button pressed",
         [](KbLink& t, KestrelboxDownloadRun&) { t.ExpectEndedAtOnceAfterAbort(); }},
        {"Abort at block 2", [](KbLink& t) { t.Readings(25); }, 0, 3, 2, "Abort button pressed",
         [](KbLink& t, KestrelboxDownloadRun&) { t.ExpectEndedAtOnceAfterAbort(); }},
        {"port whose device does not exist", [](KbLink& t) { t.Settings.SetSerialPort(kMissingPort); }, -1, 2,
         0, "Could not open port.",
         [](KbLink& t, KestrelboxDownloadRun& run) {
             // A port that does not open fails before any wait or write, so virtual time has not
             // moved.
             EXPECT_EQ(t.Clock.Now(), t.Start) << "at once";
             EXPECT_TRUE(t.HostWrites.empty());
             EXPECT_EQ(run.Display().Lines(), std::vector<std::string>{"Could not open port."});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh device and the monitor's port, since a case may have
        // changed either.
        NewDevice(0);
        Settings.SetSerialPort(kMonitorPort);
        c.arrange(*this);
        Start = Clock.Now();
        KestrelboxDownloadRun run(bench.Services(), Link);
        const std::string name = c.name;
        // Pump lets a case act while RunDownload is running; the two abort cases press Abort once
        // their state appears, and Aborted() keeps it to one press.
        Pump = [&] {
            const bool now =
                (name == "Abort during the handshake" && run.Display().Caption() == "Connecting, step 1") ||
                (name == "Abort at block 2" && run.Display().Progress() == 2);
            if (now && !run.Aborted()) {
                AbortAt = Clock.Now();
                run.AbortPressed();
            }
        };
        EXPECT_EQ(run.RunDownload(), c.result);
        // The closure refers to run, which goes away at the end of the iteration, so it must not
        // stay installed.
        Pump = {};
        // DownloadResult shows what the link itself returned, apart from the dialog's mapping.
        EXPECT_EQ(run.DownloadResult(), c.download);
        if (c.acks >= 0) {
            EXPECT_EQ(BlockAcks(), c.acks);
        }
        if (!c.line.empty()) {
            EXPECT_TRUE(Has(run.Display().Lines(), c.line)) << c.line;
        }
        // The success caption, text 11, appears only when the dialog's result is 1.
        if (c.result != 1) {
            EXPECT_NE(run.Display().Caption(), "text 11");
        }
        if (c.check) c.check(*this, run);
    }
}

// A failed open leaves the link closed. Opened records only two opens, so TestPort(0) closes
// without opening anything.
TEST_F(KbLink, TestPortIsFalseWhenThePortDoesNotOpen) {
    EXPECT_TRUE(Link.TestPort(kMonitorPort));
    EXPECT_EQ(Link.CurrentPort(), kMonitorPort);
    EXPECT_FALSE(Link.TestPort(kMissingPort));
    EXPECT_EQ(Link.CurrentPort(), 0) << "a port that did not open leaves the link closed";
    EXPECT_TRUE(Link.TestPort(0)) << "0 closes";
    EXPECT_EQ(Opened, (std::vector<int>{kMonitorPort, kMissingPort}));
}

// The first wait of 10 s starts again on every byte other than 0x05: a stray byte at 8 s lets a 0x05 at 17 s
// still count.
TEST_F(KbLink, TheFirstWaitStartsAgainOnEveryOtherByte) {
    AddFault("step 1 : silent");
    ASSERT_TRUE(Link.SetPort(kMonitorPort));
    std::vector<int> steps;
    Link.OnHandshakeProgress = [&](int step) { steps.push_back(step); };
    const auto start = Clock.Now();
    bool strayed = false;
    bool enquired = false;
    Pump = [&] {
        const auto elapsed = Clock.Now() - start;
        // Each Push is retried on later calls until it succeeds; the stray 0x33 at 8 s starts the
        // 10 s wait again, so the 0x05 at 17 s falls inside it.
        if (!strayed && elapsed >= 8s) strayed = Link.Link().Queue().Push(0x33);
        if (!enquired && elapsed >= 17s) enquired = Link.Link().Queue().Push(0x05);
    };
    // The device stays silent after the 0x05, so step 1 is reported but the handshake still fails.
    EXPECT_FALSE(Link.Handshake()) << "step 2 never comes";
    EXPECT_TRUE(enquired);
    EXPECT_EQ(steps, std::vector<int>{1});
}

// Without OnMismatch, the mismatch leaves Download as an exception carrying the line's text; with
// the handler set, Download returns kHandshakeFailed and passes on the expected and received
// bytes.
TEST_F(KbLink, AMismatchWithoutHandlerRaisesItsText) {
    Readings(25);
    // The second Download below meets the same 0x07, so the fault is not used up by the first.
    AddFault("step 2 * : byte 07");
    ASSERT_TRUE(Link.SetPort(kMonitorPort));
    try {
        Link.Download();
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Byte: 2  expecting 0x05 - got: 0x07");
    }
    int expected = -1;
    int received = -1;
    Link.OnMismatch = [&](int e, int r) {
        expected = e;
        received = r;
    };
    EXPECT_EQ(Link.Download(), TKestrelbox::kHandshakeFailed) << "with the event: false, so 4";
    EXPECT_EQ(expected, 0x05);
    EXPECT_EQ(received, 0x07);
}

TEST_F(KbLink, NoBlockOfAnEarlierDownloadStaysReadable) {
    // 200 readings reach block 2 + 199 / 11 = 20; the later download of 25 readings must leave
    // every reading from 26 and every block from 5 empty, keeping nothing of this one.
    Readings(200);
    ASSERT_TRUE(Link.SetPort(kMonitorPort));
    ASSERT_EQ(Link.Download(), TKestrelbox::kComplete);
    ASSERT_EQ(Link.GetReadingCount(), 200);
    ASSERT_NE(Link.GetReading(200), quelvin::TKbReading{});

    NewDevice(25);
    Device->SetPatientID("SECOND");
    ASSERT_TRUE(Link.SetPort(kMonitorPort));
    ASSERT_EQ(Link.Download(), TKestrelbox::kComplete);
    ExpectDownloadEqualsDevice();
    EXPECT_EQ(Link.GetPatientID(), "SECOND");
    for (int i = 26; i <= 319; ++i) EXPECT_EQ(Link.GetReading(i), quelvin::TKbReading{}) << "reading " << i;
    for (int n = 5; n <= 30; ++n) EXPECT_EQ(Link.Block(n), quelvin::TKbBlock{}) << "block " << n;

    // A broken transfer leaves nothing at all: not the header, not a partly arrived block.
    NewDevice(25);
    // Block 2 is cut after 60 bytes, so Download stops; the earlier readings are gone and the
    // partial block is not kept, while ProgressTotal comes from this download's header.
    AddFault("block 2 : cut 60");
    ASSERT_TRUE(Link.SetPort(kMonitorPort));
    EXPECT_EQ(Link.Download(), TKestrelbox::kStopped);
    EXPECT_EQ(Link.Block(2), quelvin::TKbBlock{});
    EXPECT_EQ(Link.GetReading(1), quelvin::TKbReading{});
    EXPECT_EQ(Link.ProgressTotal(), 4) << "the header of this download arrived";
}

TEST_F(KbLink, TrafficIsLoggedOnlyWithLogEnabled) {
    // Runs once with logging off and once with it on, each with its own bench so the program logs
    // stay apart.
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "Log Enabled" : "Log Disabled");
        NewDevice(3);
        Settings.SetLogEnabled(enabled);
        TransferBench local{Settings};
        KestrelboxDownloadRun run(local.Services(), Link);
        EXPECT_EQ(run.RunDownload(), 1);
        const std::string log = local.ProgramLog();
        if (!enabled) {
            EXPECT_EQ(log.find("QUEL"), std::string::npos) << log;
            continue;
        }
        // The host's answers, one write a line; the monitor's bytes as they arrive.
        EXPECT_NE(log.find(" QUELX 6F\r\n"), std::string::npos) << log.substr(0, 600);
        EXPECT_NE(log.find(" QUELX 90\r\n"), std::string::npos);
        EXPECT_NE(log.find(" QUELX 33\r\n"), std::string::npos);
        EXPECT_NE(log.find(" QUELX CC\r\n"), std::string::npos);
        EXPECT_NE(log.find(" QUELR 05"), std::string::npos);
        EXPECT_NE(log.find(" INFO  Port 4 open.\r\n"), std::string::npos);
    }
}

// Each of these cases opens the port, so the display's first line is the open and its last the
// close, whether the run succeeded or failed, and the link is left closed.
TEST_F(KbLink, PortLinesBracketEveryRunInWhichThePortOpened) {
    struct Case {
        const char* name;
        std::function<void(KbLink&)> arrange;
        int result;
    };
    const Case cases[] = {
        {"complete", [](KbLink& t) { t.Readings(5); }, 1},
        {"handshake failed", [](KbLink& t) { t.AddFault("step 1 : silent"); }, 2},
        {"mismatch raised", [](KbLink& t) { t.AddFault("step 3 : byte 07"); }, 2},
        {"bad checksum",
         [](KbLink& t) {
             t.Readings(5);
             t.AddFault("block 1 : badsum +1");
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDevice(0);
        c.arrange(*this);
        KestrelboxDownloadRun run(bench.Services(), Link);
        EXPECT_EQ(run.RunDownload(), c.result);
        const auto& lines = run.Display().Lines();
        ASSERT_GE(lines.size(), 2U);
        EXPECT_EQ(lines.front(), "Port 4 open.");
        EXPECT_EQ(lines.back(), "Port 4 closed.");
        EXPECT_EQ(Link.CurrentPort(), 0);
    }
    // A port that did not open has neither line.
    Settings.SetSerialPort(kMissingPort);
    KestrelboxDownloadRun run(bench.Services(), Link);
    // The failed open returns 2 and shows only its own line.
    EXPECT_EQ(run.RunDownload(), 2);
    EXPECT_EQ(run.Display().Lines(), std::vector<std::string>{"Could not open port."});
    EXPECT_NE(bench.ProgramLog().find(" INFO  Could not open port.\r\n"), std::string::npos)
        << "a failure is logged whatever Log Enabled says";
}

// Cancel at progress 2 answers 2 at once, but the transfer goes on: Download still completes while
// the dialog's result is 2, and ResultCode() == 0 keeps it to one press.
TEST_F(KbLink, CancelDoesNotStopTheTransferAndTheResultStaysTwo) {
    Readings(25);
    KestrelboxDownloadRun run(bench.Services(), Link);
    Pump = [&] {
        if (run.Display().Progress() == 2 && run.ResultCode() == 0) {
            EXPECT_EQ(run.CancelPressed(), 2);
        }
    };
    EXPECT_EQ(run.RunDownload(), 2);
    EXPECT_EQ(run.DownloadResult(), TKestrelbox::kComplete) << "the transfer went on";
    EXPECT_TRUE(Has(run.Display().Lines(), "Cancel button pressed"));
}

}  // namespace
