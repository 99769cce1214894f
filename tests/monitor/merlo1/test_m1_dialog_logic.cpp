// The first-generation dialogs' logic against the simulated monitor (FakeTransport joined to M1Device, in
// virtual time): the download's result codes, warnings, port and traffic lines, and programming: the
// monitor's memory byte for byte after a good upload, and one warning, the port closed and the dialog open
// after each kind of failure.

#include "tests/monitor/M1LinkFixture.h"
#include "tests/monitor/support/TransferBench.h"

#include "core/settings/ConfigFile.h"
#include "core/text/DateTime.h"
#include "monitor/merlo1/M1DownloadRun.h"
#include "monitor/merlo1/M1MemoryImage.h"
#include "monitor/merlo1/M1UploadRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using monitortest::TransferBench;
using quelvin::M1DownloadRun;
using quelvin::M1UploadRun;

// Builds download and upload runs on a TransferBench over the simulated first-generation monitor;
// bench.Boxes collects the message boxes each run shows.
class M1DialogLogic : public monitortest::M1LinkFixture {
public:
    void SetUp() override {
        M1LinkFixture::SetUp();
        ASSERT_TRUE(Settings.SelectConfig("Clinic"));
        Settings.SetSerialPort(kMonitorPort);
        bench.Texts[161] = "Reading block %d of %d";
        // A fixed Now lets the test rebuild an upload's image exactly, since BuildMemoryImage
        // takes the time.
        bench.Now = quelvin::EncodeDate(2025, 3, 10) + quelvin::EncodeTime(8, 0, 0, 0);
    }

    // Only boxes of kind "warning" count; other boxes are ignored.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> texts;
        for (const auto& box : bench.Boxes)
            if (box.Kind == "warning") texts.push_back(box.Text);
        return texts;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The program-study logic with the form's lists: every interval 20 minutes, 24 hours, 220 mmHg.
    std::unique_ptr<M1UploadRun> MakeUpload() {
        auto run = std::make_unique<M1UploadRun>(bench.Services(), Link);
        run->PressureItems = {"160", "180", "200", "220", "240", "260", "280", "300"};
        run->DurationItems = {"24", "48"};
        run->LoadSettings();
        run->Controls.AwakeTime = 14;   // 07:00
        run->Controls.AsleepTime = 44;  // 22:00
        run->Controls.AwakeInterval = 3;
        run->Controls.AsleepInterval = 3;
        run->Controls.PatientName = "DOE JANE";
        run->Controls.PatientID = "ID-7";
        return run;
    }

    TransferBench bench{Settings};
};

// ---------------------------------------------------------------------------------------------------------
// Download

TEST_F(M1DialogLogic, DownloadResults) {
    struct Case {
        const char* name;
        std::function<void(M1DialogLogic&)> arrange;
        int result;
        std::string warning;  // "" none; a number: that text
        std::string line;     // a list line the run shows
    };
    // A monitor without readings ends with 7 and text 9, while the silent monitor and the time-out
    // end with 2 and text 14.
    const Case cases[] = {
        {"readings", [](M1DialogLogic& t) { t.FillStreams(); }, 1, "", "Wake up"},
        {"no readings", [](M1DialogLogic&) {}, 7, "text 9", "Wake up"},
        {"silent monitor", [](M1DialogLogic& t) { t.AddFault("wake : silent"); }, 2, "text 14",
         "Wake up failed!"},
        {"port will not open", [](M1DialogLogic& t) { t.Settings.SetSerialPort(kMissingPort); }, 2,
         "Could not open port.", "Could not open port."},
        {"time-out on block 17", [](M1DialogLogic& t) { t.AddFault("read 17 : silent"); }, 2, "text 14",
         "Communications timeout."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Device, boxes and port are reset so that no case sees another's faults or warnings.
        ResetDevice();
        bench.Boxes.clear();
        Settings.SetSerialPort(kMonitorPort);
        c.arrange(*this);
        M1DownloadRun run(bench.Services(), Link);
        EXPECT_EQ(run.RunDownload(), c.result);
        EXPECT_EQ(run.ResultCode(), c.result);
        const std::vector<std::string> warnings = Warnings();
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], c.warning);
        }
        EXPECT_TRUE(Has(run.Display().Lines(), c.line));
        EXPECT_EQ(Link.CurrentPort(), 0) << "the port is closed";
        EXPECT_FALSE(PortOpen());
        // Port lines are looked for only where the port opened, that is, in every case except the
        // missing port.
        if (c.result != 2 || c.line != "Could not open port.") {
            EXPECT_TRUE(Has(run.Display().Lines(), "Port 3 open."));
            EXPECT_TRUE(Has(run.Display().Lines(), "Port 3 closed."));
        }
    }
}

// Blocks 0 to 247 set the caption once each, giving 248 captions, while progress ends at 247.
TEST_F(M1DialogLogic, AGoodDownloadReadsTheWholeMemoryWithTheCaptionOfText161) {
    FillStreams();
    M1DownloadRun run(bench.Services(), Link);
    std::vector<std::string> captions;
    run.Display().SetListener([&](quelvin::TransferDisplay::Change change) {
        if (change == quelvin::TransferDisplay::Change::Caption) captions.push_back(run.Display().Caption());
    });
    EXPECT_EQ(run.RunDownload(), 1);
    ASSERT_EQ(captions.size(), 248u);
    EXPECT_EQ(captions.front(), "Reading block 0 of 247");
    EXPECT_EQ(captions.back(), "Reading block 247 of 247");
    EXPECT_EQ(run.Display().Progress(), 247);
    EXPECT_EQ(Link.Image().Bytes(), DeviceMemory());
    EXPECT_GT(Link.ReadingCount(), 0);
    const auto& lines = run.Display().Lines();
    const std::vector<std::string> expected = {"Port 3 open.", "Enable Merlo", "Wake up"};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin()));
    EXPECT_EQ(lines.back(), "Port 3 closed.");
}

TEST_F(M1DialogLogic, AbortAtBlock100EndsWithThreeAndReadsNoFurtherBlock) {
    FillStreams();
    M1DownloadRun run(bench.Services(), Link);
    run.Display().SetListener([&](quelvin::TransferDisplay::Change change) {
        if (change == quelvin::TransferDisplay::Change::Progress && run.Display().Progress() == 100)
            run.AbortPressed();
    });
    EXPECT_EQ(run.RunDownload(), 3);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(Has(run.Display().Lines(), "Abort button pressed"));
    EXPECT_EQ(run.Display().Progress(), 100);
    const std::vector<int> read = BlocksRead();
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back(), 0) << "the information block's RD 0 comes last";
    // No block past 100 is read after the abort.
    EXPECT_EQ(*std::max_element(read.begin(), read.end()), 100);
    EXPECT_EQ(Link.CurrentPort(), 0);
}

TEST_F(M1DialogLogic, CancelDuringADownloadGoesOnAndEndsWithTwoAndText14) {
    FillStreams();
    M1DownloadRun run(bench.Services(), Link);
    run.Display().SetListener([&](quelvin::TransferDisplay::Change change) {
        if (change == quelvin::TransferDisplay::Change::Progress && run.Display().Progress() == 50) {
            // Cancel answers 2 at once, but the transfer runs on to block 247, and the run then
            // ends with 2 and warning text 14.
            EXPECT_EQ(run.CancelPressed(), 2);
        }
    });
    EXPECT_EQ(run.RunDownload(), 2);
    EXPECT_EQ(run.Display().Progress(), 247) << "the transfer went on";
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 14"});
    EXPECT_NE(bench.ProgramLog().find(" INFO  Cancel button pressed\r\n"), std::string::npos);
}

TEST_F(M1DialogLogic, TrafficIsLoggedAsHexWithLogEnabledOff) {
    // Logging is off, yet the traffic is still written as hex; only the list lines need Log
    // Enabled.
    Settings.SetLogEnabled(false);
    FillStreams();
    M1DownloadRun run(bench.Services(), Link);
    EXPECT_EQ(run.RunDownload(), 1);
    const std::string log = bench.ProgramLog();
    // The wake-up string and its answer; the read command for block 5.
    EXPECT_NE(log.find(" M1XMT 555555"), std::string::npos) << log.substr(0, 400);
    // Received bytes are logged as they arrive, in one or more lines.
    std::string received;
    for (size_t at = log.find(" M1RCV "); at != std::string::npos; at = log.find(" M1RCV ", at + 1))
        received += log.substr(at + 7, log.find("\r\n", at) - at - 7);
    EXPECT_EQ(received.substr(0, 14), "4F4B4250343030");
    EXPECT_NE(log.find(" M1XMT 52440005\r\n"), std::string::npos);
    EXPECT_EQ(log.find(" INFO  Wake up"), std::string::npos) << "list lines only with Log Enabled";
}

// A dialog made again binds the link's events before the old one goes: the old one must leave them bound.
TEST_F(M1DialogLogic, ALogicGoingAwayLeavesANewerOnesEventsBound) {
    FillStreams();
    auto older = std::make_unique<M1DownloadRun>(bench.Services(), Link);
    M1DownloadRun newer(bench.Services(), Link);
    // The older run goes after the newer one has bound the link's events, and the newer still gets
    // progress and traffic, for downloads and uploads alike.
    older.reset();
    EXPECT_EQ(newer.RunDownload(), 1);
    EXPECT_EQ(newer.Display().Progress(), 247);
    EXPECT_NE(bench.ProgramLog().find(" M1XMT "), std::string::npos);

    auto olderUpload = MakeUpload();
    auto newerUpload = MakeUpload();
    olderUpload.reset();
    EXPECT_EQ(newerUpload->Okay(), 1);
    EXPECT_EQ(newerUpload->Display().Progress(), 247);
}

// ---------------------------------------------------------------------------------------------------------
// Programming

TEST_F(M1DialogLogic, AGoodUploadLeavesTheImageOfTheSameNowInTheMonitor) {
    auto run = MakeUpload();
    EXPECT_EQ(run->Okay(), 1);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(Link.CurrentPort(), 0);

    // The expected image starts from the link's own copy, so the held blocks match, and is rebuilt
    // with the run's values and the fixed Now.
    quelvin::TM1Memory expected = Link.Image();  // blocks 5-7 as held
    quelvin::BuildMemoryImage(expected, run->ImageValues(), bench.Now);
    EXPECT_EQ(DeviceMemory(), expected.Bytes());
    EXPECT_EQ(Settings.GetM1UplPatientName(), "DOE JANE");
    EXPECT_EQ(Settings.GetM1UplAwakeTime(), quelvin::EncodeTime(7, 0, 0, 0));
    EXPECT_EQ(run->Display().Progress(), 247);
    // After success the dialog is back at rest: Okay enabled, Abort and progress hidden.
    EXPECT_TRUE(run->OkayEnabled());
    EXPECT_FALSE(run->AbortVisible());
    EXPECT_FALSE(run->ProgressVisible());
    EXPECT_EQ(run->Display().Lines().back(), "Port 3 closed.");
}

TEST_F(M1DialogLogic, EachUploadFailureShowsOneWarningClosesThePortAndKeepsTheDialogOpen) {
    struct Case {
        const char* name;
        std::function<void(M1DialogLogic&)> arrange;
        std::string warning;
        std::string line;
    };
    // The checksum warning goes on with the expected value, so only its prefix is compared, and
    // that case looks for no list line.
    const Case cases[] = {
        {"port", [](M1DialogLogic& t) { t.Settings.SetSerialPort(kMissingPort); }, "Could not open port.",
         "Upload failed: Could not open port."},
        {"wake", [](M1DialogLogic& t) { t.AddFault("wake : silent"); }, "text 14", "Wake up failed!"},
        {"time-out", [](M1DialogLogic& t) { t.AddFault("write 30 : silent"); }, "Communications timeout.",
         "Upload failed: Communications timeout."},
        {"checksum", [](M1DialogLogic& t) { t.AddFault("info : badsum"); }, "Bad checksum. Expected: ", ""},
        {"rejected block", [](M1DialogLogic& t) { t.AddFault("write 40 * : reject"); }, "text 14",
         "Block 40 rejected."},
        {"rejected clock", [](M1DialogLogic& t) { t.AddFault("clock * : reject"); }, "text 14",
         "Clock rejected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDevice();
        bench.Boxes.clear();
        Settings.SetSerialPort(kMonitorPort);
        c.arrange(*this);
        auto run = MakeUpload();
        // Okay returns 0 on each failure, and the dialog stays open with Okay enabled.
        EXPECT_EQ(run->Okay(), 0) << "the dialog stays open";
        const std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].substr(0, c.warning.size()), c.warning);
        if (!c.line.empty()) {
            EXPECT_TRUE(Has(run->Display().Lines(), c.line));
        }
        EXPECT_EQ(Link.CurrentPort(), 0);
        EXPECT_FALSE(PortOpen());
        EXPECT_TRUE(run->OkayEnabled());
        EXPECT_FALSE(run->AbortVisible());
    }
}

// Abort pressed at progress 60 lets block 60 finish, and no later block is written.
TEST_F(M1DialogLogic, AbortDuringProgrammingStopsAfterTheCurrentBlock) {
    auto run = MakeUpload();
    run->Display().SetListener([&](quelvin::TransferDisplay::Change change) {
        if (change == quelvin::TransferDisplay::Change::Progress && run->Display().Progress() == 60)
            run->AbortPressed();
    });
    EXPECT_EQ(run->Okay(), 0);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 14"});
    EXPECT_TRUE(Has(run->Display().Lines(), "Upload aborted at block 60."));
    EXPECT_EQ(BlocksWritten().back(), 60);
    EXPECT_EQ(Link.CurrentPort(), 0);
}

TEST_F(M1DialogLogic, ARefusedScheduleShowsItsTextAndWritesNothing) {
    auto run = MakeUpload();
    // Awake and asleep at the same time are refused with text 394 before any port opens.
    run->Controls.AsleepTime = run->Controls.AwakeTime;
    EXPECT_EQ(run->Okay(), 0);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 394"});
    EXPECT_TRUE(Opened.empty());

    bench.Boxes.clear();
    run->Controls.AsleepTime = 44;
    run->Controls.AwakeInterval = 0;  // 5 minutes
    run->Controls.AsleepInterval = 0;
    run->DurationItems.push_back("72");
    // Index 2 picks the added 72 hours; at 5-minute intervals that is 72 x 12 = 864 slots, refused
    // with text 514, again before any port opens.
    run->Controls.Duration = 2;  // more slots than the memory holds
    EXPECT_EQ(run->Okay(), 0);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 514"});
    EXPECT_TRUE(Opened.empty());
}

}  // namespace
