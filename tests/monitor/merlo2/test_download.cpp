// The download logic against the simulated monitor through the link library's exports in virtual time:
// every outcome of the download table, the command-file run, and the counts and clearing of a new run.

#include "tests/monitor/M2LinkFixture.h"
#include "tests/monitor/support/TransferBench.h"

#include "monitor/merlo2/M2DownloadRun.h"
#include "monitor/merlo2/Merlo2Object.h"

#include "support/SimReadings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>

namespace {

using monitortest::TransferBench;
using quelvin::M2DownloadRun;

// Matches whole list lines exactly, not substrings.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Writes a field of the host pages, `text` then zero bytes up to `length`.
void SetField(m2sim::DeviceState& state, size_t offset, size_t length, const std::string& text) {
    // The host pages are eight bytes each, so byte 33 lands in page 4 at index 1. Bytes past the
    // text are zeroed up to length.
    for (size_t i = 0; i < length; ++i)
        state.Pages[(offset + i) / 8][(offset + i) % 8] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

// USB location of the simulated cable added in the cable test.
constexpr uint32_t kCable = 0x01200000;

class Download : public monitortest::M2LinkFixture {
protected:
    void SetUp() override {
        M2LinkFixture::SetUp();
        // The simulated monitor sits behind port 3, the same port the settings choose. The 300
        // generated readings are what each successful download is checked against.
        MonitorPorts = {3};
        ASSERT_TRUE(Settings.SelectConfig("Test"));
        Settings.SetSerialPort(3);
        Settings.SetLogEnabled(true);
        Device.State().Readings = m2sim::GenerateReadings(300);
        run = std::make_unique<M2DownloadRun>(bench.Services(), facade);
    }
    void TearDown() override {
        // On failure the run's list lines are printed to help read the failed expectation.
        if (HasFailure()) {
            std::cerr << "List:\n";
            for (const auto& l : run->Display().Lines()) std::cerr << "  " << l << "\n";
        }
        // The run is destroyed while everything the fixture tears down is still in place.
        run.reset();
        M2LinkFixture::TearDown();
    }
    void AddFault(const std::string& rule) { Device.Faults().Add(m2sim::ParseFaultRule(rule)); }
    int Run() {
        // Show always comes before RunDownload. The return value is the run's result: 1 on
        // success, 2 or 3 on the failures below.
        run->Show();
        return run->RunDownload();
    }
    const std::vector<std::string>& Lines() const { return run->Display().Lines(); }
    std::vector<std::string> Warnings() const {
        // Each message box is expected to be a warning with an empty caption, and only the texts
        // are returned for comparison.
        std::vector<std::string> texts;
        for (const auto& b : bench.Boxes) {
            EXPECT_EQ(b.Kind, "warning");
            EXPECT_EQ(b.Caption, "");
            texts.push_back(b.Text);
        }
        return texts;
    }

    TransferBench bench{Settings};
    quelvin::TMerlo2Object facade{Settings};
    std::unique_ptr<M2DownloadRun> run;
};

TEST_F(Download, ThreeHundredReadings) {
    SetField(Device.State(), 0, 32, "DOE, JANE");
    // Ten bytes with a zero byte in the middle, followed by two zero bytes of padding from
    // SetField.
    SetField(Device.State(), 32, 12,
             std::string("ID-47\0"
                         "11  ",
                         10));
    Device.State().SerialNumber = "SIM000004242";

    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(run->ResultCode(), 1);
    ASSERT_EQ(run->GetReadings().size(), 300u);
    for (size_t i = 0; i < 300; ++i)
        EXPECT_TRUE(testsupport::SameReading(run->GetReadings()[i], Device.State().Readings[i])) << i;
    // Zero bytes are left out wherever they are; spaces stay.
    EXPECT_EQ(run->GetPatientName(), "DOE, JANE");
    // The zero after ID-47 is dropped and the two trailing spaces are kept, giving ID-4711
    // followed by two spaces.
    EXPECT_EQ(run->GetPatientID(), "ID-4711  ");
    EXPECT_EQ(run->SerialNumber(), "SIM000004242");
    EXPECT_TRUE(Has(Lines(), "Init M2DLL: 217"));
    EXPECT_TRUE(Has(Lines(), "Opening port 3"));
    EXPECT_TRUE(Has(Lines(), "The monitor holds 300 readings"));
    EXPECT_TRUE(Has(Lines(), "Reading 300 of 300"));
    EXPECT_TRUE(Has(Lines(), "text 11"));
    EXPECT_EQ(run->Display().Caption(), "text 11");
    // Both values come to 325, so the bar ends full.
    EXPECT_EQ(run->Display().Progress(), 299 + 26);
    EXPECT_EQ(run->Display().ProgressMax(), 300 + 25);
    EXPECT_TRUE(bench.Boxes.empty());
    // After success the port is closed and the debug flags are back at 0.
    EXPECT_EQ(GetComPort(), 0) << "port closed";
    EXPECT_EQ(facade.DebugFlags(), 0);

    const std::string log = bench.ProgramLog();
    // With Log Enabled on, the log holds received and sent frame lines as well as the list lines.
    EXPECT_NE(log.find(" M2RCV "), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find(" M2XMT "), std::string::npos);
    EXPECT_NE(log.find(" INFO  Init M2DLL: 217\r\n"), std::string::npos) << "list lines with Log Enabled";
}

TEST_F(Download, NoReadings) {
    Device.State().Readings.clear();
    // An empty monitor gives result 2, with text 9 as both the caption and the single warning box.
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(run->Display().Caption(), "text 9");
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 9"});
    EXPECT_TRUE(Has(Lines(), "The monitor holds 0 readings"));
    EXPECT_EQ(GetComPort(), 0);
    EXPECT_TRUE(run->CancelVisible());
}

TEST_F(Download, NeverWakes) {
    // A wake pulse list of -1 leaves the simulated monitor silent, so every wake attempt times
    // out.
    Device.State().WakePulses = {-1};
    EXPECT_EQ(Run(), 3) << "the time-outs set 3";
    // The fifth attempt's notification has lParam 5, and a time-out line must follow it.
    const auto fifth = std::find(Lines().begin(), Lines().end(), "message: wParam = 7  lParam = 5");
    ASSERT_NE(fifth, Lines().end()) << "the fifth wake attempt";
    EXPECT_TRUE(
        std::any_of(fifth, Lines().end(), [](const std::string& l) { return l.starts_with("Timeout at "); }));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 2216"});
    EXPECT_EQ(Device.WakeAttempt(), 5);
    EXPECT_TRUE(run->GetReadings().empty());
    EXPECT_EQ(GetComPort(), 0);
}

TEST_F(Download, FaultsTheDownloadSurvives) {
    // These faults on single records are ones the download recovers from. A bad CRC on record 40
    // keeps that reading with Valid 0, while garbage on record 8 leaves all 300 readings valid.
    struct Case {
        const char* fault;
        int invalid;  // the reading kept with valid 0, or -1
    } cases[] = {{"record 40 : badcrc", 40}, {"record 8 : garbage 3E045A00", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Faults and boxes are cleared for each case, because the same run object is reused and
        // one case's results must not leak into the next.
        Device.Faults().Clear();
        AddFault(c.fault);
        bench.Boxes.clear();
        EXPECT_EQ(Run(), 1);
        ASSERT_EQ(run->GetReadings().size(), 300u);
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(run->GetReadings()[static_cast<size_t>(i)].Valid, i == c.invalid ? 0 : 1) << i;
        EXPECT_TRUE(bench.Boxes.empty());
        EXPECT_EQ(GetComPort(), 0);
    }
}

TEST_F(Download, FaultsThatFailTheDownload) {
    // A bad checksum gives 3 and a Bad checksum line. A dropped record, or the noO fault on
    // command 340500, gives 2. Each case ends with warning text 216 and no readings.
    struct Case {
        const char* fault;
        int result;
        const char* line;
    } cases[] = {{"record 17 : badsum", 3, "Bad checksum"},
                 {"record 17 : drop", 2, nullptr},
                 {"cmd 340500 : noO", 2, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Device.Faults().Clear();
        AddFault(c.fault);
        bench.Boxes.clear();
        EXPECT_EQ(Run(), c.result);
        if (c.line != nullptr) {
            EXPECT_TRUE(Has(Lines(), c.line));
        }
        EXPECT_EQ(Warnings(), std::vector<std::string>{"text 216"});
        EXPECT_TRUE(run->GetReadings().empty());
        EXPECT_EQ(GetComPort(), 0);
    }
}

TEST_F(Download, AbortFromThePumpEndsTheDownload) {
    bool pressed = false;
    int pressedAt = -1;
    // The pump runs while the download waits, so it can press Abort at a chosen point: once, after
    // the fifth reading is listed.
    quelvin::M2NotificationRouter().SetPump([&] {
        if (!pressed && Has(Lines(), "Reading 5 of 300")) {
            pressed = true;
            // Virtual time of the press, in the same units as the check at the end.
            pressedAt = static_cast<int>(Clock.Now().count() / 1000000);
            EXPECT_EQ(run->AbortPressed(), 2) << "the result code is already 2 during a run";
            EXPECT_FALSE(run->AbortEnabled());
        }
    });
    EXPECT_EQ(Run(), 2);
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(Has(Lines(), "User abort."));
    EXPECT_TRUE(Has(Lines(), "text 12"));
    // The download stops within a few readings: the tenth is never listed and the success text 11
    // never appears.
    EXPECT_FALSE(Has(Lines(), "Reading 10 of 300")) << "the dump went on";
    EXPECT_FALSE(Has(Lines(), "text 11"));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 216"});
    EXPECT_TRUE(run->GetReadings().empty()) << "an aborted download offers no readings";
    EXPECT_EQ(GetComPort(), 0);
    // Well before the dump's deadline: the 300 records alone take about 2.5 s on the wire.
    EXPECT_LT(Clock.Now().count() / 1000000 - pressedAt, 500);
    EXPECT_NE(bench.ProgramLog().find(" INFO  Abort button pressed\r\n"), std::string::npos);
}

TEST_F(Download, CablePulledDuringTheDump) {
    // The cable is unplugged at record 100. Because the single cable is chosen over serial port 3,
    // no serial port is opened.
    Backend->Add(Cable(kCable));
    Backend->UnplugAtRecord(100, kCable);
    EXPECT_EQ(Run(), 2);
    EXPECT_TRUE(Opened.empty()) << "the cable wins over the serial port";
    EXPECT_NE(LogText().find("USB disconnected. Aborting..."), std::string::npos);
    EXPECT_TRUE(Has(Lines(), "USB disconnected"));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 216"});
    EXPECT_TRUE(run->GetReadings().empty());
    EXPECT_EQ(GetComPort(), 0);
}

TEST_F(Download, PortWithoutADevice) {
    // Port 7 has no monitor behind it. The port is opened, the download gives 2, and text 213: 7
    // goes to both the list and a warning.
    Settings.SetSerialPort(7);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Opened, std::vector<uint8_t>{7});
    EXPECT_EQ(Warnings(), std::vector<std::string>{"text 213: 7"});
    EXPECT_TRUE(Has(Lines(), "text 213: 7"));
    EXPECT_TRUE(run->CancelVisible());
    EXPECT_EQ(facade.DebugFlags(), 0);
}

// The library serves the readings the record counts, which can differ from the wake-up's count.
TEST_F(Download, TheRecordsCountSizesTheReadings) {
    bool changed = false;
    quelvin::M2NotificationRouter().SetPump([&] {
        if (!changed && Has(Lines(), "The monitor holds 300 readings")) {
            changed = true;
            // Shrinks the monitor's readings after the wake-up reported 300, so the records count
            // then says 250.
            Device.State().Readings.resize(250);
        }
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(run->GetReadings().size(), 250u);
    EXPECT_EQ(+run->Record().ReadingCount, 250);
    EXPECT_TRUE(Has(Lines(), "The monitor reported 300 readings; 250 were downloaded."));
}

TEST_F(Download, ANewRunClearsTheLastDownload) {
    SetField(Device.State(), 0, 32, "DOE, JANE");
    ASSERT_EQ(Run(), 1);
    ASSERT_EQ(run->GetPatientName(), "DOE, JANE");
    ASSERT_EQ(run->GetReadings().size(), 300u);
    // The second run fails at wake-up, yet it must still empty the readings, name, serial number
    // and count left by the first run.
    Device.State().WakePulses = {-1};
    Device.State().Asleep = true;
    EXPECT_EQ(Run(), 3);
    EXPECT_TRUE(run->GetReadings().empty());
    EXPECT_EQ(run->GetPatientName(), "");
    EXPECT_EQ(run->SerialNumber(), "");
    EXPECT_EQ(+run->Record().ReadingCount, 0);
}

TEST_F(Download, TheWakeUpCountIsReadUnsigned) {
    // 40000 is above 32767, so a signed 16-bit read would come out negative.
    Device.State().Readings = m2sim::GenerateReadings(40000);
    // Init and SelectPort are done by hand here, because WakeMonitor is called without
    // RunDownload.
    ASSERT_EQ(Init(1, 1025), 535);
    ASSERT_EQ(facade.SelectPort(3), 1);
    EXPECT_EQ(run->WakeMonitor(), 40000);
    facade.ClosePort();
}

TEST_F(Download, ButtonsBeforeTheDownloadStarts) {
    run->Show();
    // Before any download, Cancel returns 2 and disables itself. After a second Show, Abort
    // returns 3, not the 2 it returns during a run.
    EXPECT_EQ(run->CancelPressed(), 2);
    EXPECT_FALSE(run->CancelEnabled());
    run->Show();
    EXPECT_EQ(run->AbortPressed(), 3);
    EXPECT_NE(bench.ProgramLog().find(" INFO  Cancel button pressed\r\n"), std::string::npos);
}

class CommandFileDownload : public Download {
protected:
    void SetUp() override {
        Download::SetUp();
        // Command-file runs have Log Enabled off, so no INFO lines should reach the program log.
        Settings.SetLogEnabled(false);
    }
};

TEST_F(CommandFileDownload, ReportsInTheResultFile) {
    bench.UseCommandFile("Serial Port=0\r\n");
    EXPECT_EQ(Run(), 1);
    // Port 0 in the command file falls back to port 3 from the settings.
    EXPECT_EQ(Opened, std::vector<uint8_t>{3}) << "port 0 in the command file: the setting";
    // A successful run writes Result Code 0 to the file even though Run returns 1. No message
    // boxes appear in a command-file run.
    EXPECT_EQ(bench.ResultText(), "[Result]\r\nResult Code=0\r\nResult Text=M2 download ok\r\n");
    EXPECT_TRUE(bench.Boxes.empty());
    EXPECT_EQ(GetComPort(), 0);
    EXPECT_EQ(bench.ProgramLog().find(" INFO "), std::string::npos) << "no log lines with Log Enabled off";
}

TEST_F(CommandFileDownload, AFailedWakeUp) {
    bench.UseCommandFile("Serial Port=3\r\n");
    Device.State().WakePulses = {-1};
    EXPECT_NE(Run(), 1);
    // A failed wake-up is reported in the file as Result Code 2 with text 2216, not as a box.
    EXPECT_EQ(bench.ResultText(), "[Result]\r\nResult Code=2\r\nResult Text=text 2216\r\n");
    EXPECT_TRUE(bench.Boxes.empty());
    EXPECT_EQ(GetComPort(), 0);
}

TEST_F(CommandFileDownload, ItsPortNumberWins) {
    bench.UseCommandFile("Serial Port=7\r\n");
    EXPECT_EQ(Run(), 2);
    // Port 7 in the file overrides port 3 from the settings, and its failure goes to the file.
    EXPECT_EQ(Opened, std::vector<uint8_t>{7});
    EXPECT_EQ(bench.ResultText(), "[Result]\r\nResult Code=2\r\nResult Text=text 213: 7\r\n");
    EXPECT_TRUE(bench.Boxes.empty());
}

}  // namespace
