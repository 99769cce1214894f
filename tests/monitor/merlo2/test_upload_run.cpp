// Programming a study through the program-study logic: the simulated monitor ends up holding the record built
// from the form's values, the questions about stored readings and fixed times, a failed programming, and the
// command-file run with its values and result file.

#include "tests/monitor/support/UploadBench.h"

#include "core/text/Format.h"
#include "monitor/merlo2/M2ListItems.h"
#include "monitor_link/ScheduleOrder.h"
#include "tools/m2sim/SimRecords.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <stdexcept>

namespace {

using namespace quelvin;
using monitortest::AskedBox;
using monitortest::UploadBench;

// A time of day with no date part, for the profile's times and the dial's expected ranges.
TDateTime At(int hour, int minute) {
    return EncodeTime(hour, minute, 0, 0);
}

class UploadRun : public UploadBench {
protected:
    // A profile: awake 07:00 (20 min), asleep 22:00 (45 min), no special period, 200 mmHg, display on,
    // start key off, scheduler off, varied times.
    void Profile() {
        Settings.SetM2UplPatientName("DOE JANE");
        Settings.SetM2UplPatientID("ID-4711");
        Settings.SetM2UplAwakeTime(At(7, 0));
        Settings.SetM2UplAsleepTime(At(22, 0));
        Settings.SetM2UplAwakeInterval(20);
        Settings.SetM2UplAsleepInterval(45);
        Settings.SetM2UplMaxPressure(200);
        Settings.SetM2UplDisplayEnabled(true);
        Settings.SetM2UplStartKeyEnabled(false);
        Settings.SetM2UplSchedulerEnabled(false);
        Settings.SetTimeDitherEnabled(true);
    }
    // Wake-ups: each begins with its first attempt, which the list shows as an unknown code.
    long WakeUps() const {
        // Tests compare this to 1 and 2 to tell whether the monitor was woken a second time to be
        // programmed.
        const auto& lines = upload->Display().Lines();
        return std::count(lines.begin(), lines.end(), "message: wParam = 7  lParam = 1");
    }
    int Questions() const {
        // Counts only boxes of kind question, so warnings in the same run do not change it.
        return static_cast<int>(std::count_if(bench.Boxes.begin(), bench.Boxes.end(),
                                              [](const AskedBox& b) { return b.Kind == "question"; }));
    }
};

TEST_F(UploadRun, AGoodRunLeavesTheMonitorHoldingTheRecord) {
    Profile();
    // LoadSettings copies the profile into Controls, and BuildUploadRecord then builds the record
    // from those controls.
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    // Set after LoadSettings so it is not overwritten; with the bench clock at 03:00 it puts the
    // monitor's clock at 05:00.
    run.Controls.HourAdjust = 2;
    // Built before Okay, from the same controls that Okay programs.
    TM2UploadRecord expected = run.BuildUploadRecord();

    EXPECT_EQ(run.Okay(), 1) << "closes after a good run without \"Extra Info Enabled\"";

    const auto& state = Device.State();
    // HostData holds eight 8-byte pages; device page n must equal the slice that starts at offset
    // 8 * n.
    for (size_t page = 0; page < 8; ++page)
        EXPECT_TRUE(
            std::equal(state.Pages[page].begin(), state.Pages[page].end(), expected.HostData + 8 * page))
            << page;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.HostData), 8), "DOE JANE");
    EXPECT_EQ(state.StartKey, false);
    EXPECT_EQ(state.Display, true);
    EXPECT_EQ(state.Scheduler, false);
    EXPECT_EQ(state.MaxPressure, 200);
    EXPECT_EQ(state.Config1[0], 2) << "the configuration byte";
    // The device holds the schedule sorted, so the expected entries are sorted the same way before
    // the slot-by-slot comparison.
    m2link::SortScheduleEntries(expected);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const TM2ScheduleEntry& e = expected.Schedule[i];
        EXPECT_EQ(state.Schedule[i].Hour, e.Hour);
        EXPECT_EQ(state.Schedule[i].Minute, e.Minute);
        EXPECT_EQ(state.Schedule[i].Interval, e.Interval);
    }
    EXPECT_EQ(state.Timestamps[0].Time.Hour, 5) << "the clock: 03:00 plus two hours";
    EXPECT_EQ(state.Timestamps[0].Time.Day, 15);

    // Expected progress: 0 first, then every step from 1 to M2UploadSteps in order.
    std::vector<int> steps(M2UploadSteps);
    std::iota(steps.begin(), steps.end(), 1);
    steps.insert(steps.begin(), 0);
    EXPECT_EQ(Progress, steps);
    EXPECT_NE(std::find(Captions.begin(), Captions.end(), "Uploading 27 of 27"), Captions.end());
    EXPECT_TRUE(HasLine("Uploading record 27"));
    EXPECT_TRUE(HasLine("Upload complete"));
    EXPECT_TRUE(HasLine("Port closed."));
    EXPECT_TRUE(bench.Boxes.empty());
    EXPECT_EQ(Opened, std::vector<uint8_t>{3}) << "the profile's serial port";
    EXPECT_EQ(GetComPort(), 0);
    EXPECT_EQ(run.Display().Caption(), "Program Study") << "the form's caption again";
    EXPECT_TRUE(run.OkayEnabled());
    EXPECT_FALSE(run.AbortVisible());
    EXPECT_FALSE(run.ProgressVisible());
    // Okay writes the configuration byte it programmed back to the settings.
    EXPECT_EQ(Settings.GetM2UplConfigByte(), 2);
}

TEST_F(UploadRun, ExtraInfoKeepsTheDialogOpenAfterAGoodRun) {
    Profile();
    Settings.SetExtraInfoEnabled(true);
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    // 0 means the dialog stays open even though the upload completed.
    EXPECT_EQ(run.Okay(), 0);
    EXPECT_TRUE(HasLine("Upload complete"));
}

// Stored readings are never erased without asking, and the count reads unsigned.
TEST_F(UploadRun, StoredReadingsAreAskedAbout) {
    // Answer 6 lets the programming go ahead and 7 declines it, as the programmed column shows.
    const struct {
        size_t stored;
        int answer;
        const char* question;
        bool programmed;
    } cases[] = {
        {12, 7, "Overwrite 12 readings?", false},
        {12, 6, "Overwrite 12 readings?", true},
        {40000, 7, "Overwrite 40000 readings?", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " answered " + std::to_string(c.answer));
        // Each case starts from fresh readings and a page 0 filled with 'x', so a first byte of
        // 'D' from the name proves page 0 was written and 'x' proves it was not.
        Device.State().Readings = m2sim::GenerateReadings(c.stored);
        Device.State().Pages[0].fill('x');
        bench.Boxes.clear();
        bench.Answer = c.answer;
        Profile();
        M2UploadRun& run = MakeRun();
        run.LoadSettings();
        TM2UploadRecord record = run.BuildUploadRecord();

        // RunUpload answers 1 when the monitor was programmed and 3 when it was not.
        EXPECT_EQ(run.RunUpload(record), c.programmed ? 1 : 3);

        ASSERT_EQ(bench.Boxes.size(), 1u);
        EXPECT_EQ(bench.Boxes[0].Kind, "question");
        EXPECT_EQ(bench.Boxes[0].Caption, "text 165");
        EXPECT_EQ(bench.Boxes[0].Text, c.question);
        // Programming clears the stored readings, so they survive only a declined question.
        EXPECT_EQ(Device.State().Readings.empty(), c.programmed);
        EXPECT_EQ(Device.State().Pages[0][0], c.programmed ? 'D' : 'x');
        EXPECT_EQ(HasLine("User opts not to overwrite ABP memory."), !c.programmed);
        EXPECT_EQ(WakeUps(), c.programmed ? 2 : 1) << "Yes wakes the monitor again";
        EXPECT_TRUE(HasLine("Port closed."));
        EXPECT_EQ(GetComPort(), 0);
    }
}

TEST_F(UploadRun, OldFirmwareTurnsFixedTimesIntoVariedTimesWhenAsked) {
    for (const int answer : {7, 6}) {
        SCOPED_TRACE(answer);
        // With this firmware text the run asks about fixed times before it programs.
        Device.State().Firmware = "M2 2.51";
        Device.State().Pages[0].fill('x');
        bench.Boxes.clear();
        bench.Answer = answer;
        Profile();
        Settings.SetTimeDitherEnabled(false);  // fixed times wanted
        M2UploadRun& run = MakeRun();
        run.LoadSettings();
        // Fixed times load as TimeDither 0, which is the state the question is about.
        ASSERT_EQ(run.Controls.TimeDither, 0);
        TM2UploadRecord record = run.BuildUploadRecord();

        EXPECT_EQ(run.RunUpload(record), answer == 6 ? 1 : 3);

        // Either answer turns varied times on, in the settings and in the controls; the answer
        // decides only whether programming goes on.
        EXPECT_TRUE(Settings.GetTimeDitherEnabled()) << "\"Time dither enabled\" switched on";
        EXPECT_EQ(run.Controls.TimeDither, 1);
        ASSERT_EQ(Questions(), 1);
        EXPECT_EQ(bench.Boxes[0].Caption, "");
        EXPECT_EQ(bench.Boxes[0].Text, "text 428");
        EXPECT_EQ(HasLine("User opts not to use fixed times."), answer != 6);
        EXPECT_EQ(WakeUps(), answer == 6 ? 2 : 1);
        EXPECT_EQ(Device.State().Pages[0][0], answer == 6 ? 'D' : 'x');
    }
}

TEST_F(UploadRun, AFailedProgrammingWarnsAndKeepsTheDialogOpen) {
    Profile();
    AddFault("cmd 3B03 : corrupt");  // page 3 reads back wrong
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    TM2UploadRecord record = run.BuildUploadRecord();
    // A corrupt page gives 3, a failure line and one warning box, and the port still ends closed.
    EXPECT_EQ(run.RunUpload(record), 3);
    EXPECT_TRUE(HasLine("Upload failed."));
    ASSERT_EQ(bench.Boxes.size(), 1u);
    EXPECT_EQ(bench.Boxes[0].Kind, "warning");
    EXPECT_EQ(bench.Boxes[0].Text, "text 215");
    EXPECT_EQ(GetComPort(), 0);

    // Added again so the retry through Okay fails too; the dialog then stays open with Okay
    // enabled.
    AddFault("cmd 3B03 : corrupt");
    EXPECT_EQ(run.Okay(), 0) << "the dialog stays open for another try";
    EXPECT_TRUE(run.OkayEnabled());
}

TEST_F(UploadRun, FailuresBeforeProgrammingWarnWithTheirTexts) {
    Profile();
    {
        SCOPED_TRACE("no monitor answers");
        Device.State().WakePulses = {-1};
        M2UploadRun& run = MakeRun();
        run.LoadSettings();
        TM2UploadRecord record = run.BuildUploadRecord();
        // A wake-up that gets no answer still closes the port and warns with its own text.
        EXPECT_EQ(run.RunUpload(record), 3);
        EXPECT_TRUE(HasLine("Cannot wake M2"));
        EXPECT_TRUE(HasLine("Port closed."));
        ASSERT_EQ(bench.Boxes.size(), 1u);
        EXPECT_EQ(bench.Boxes[0].Text, "text 14");
        EXPECT_EQ(GetComPort(), 0);
    }
    {
        SCOPED_TRACE("no port");
        bench.Boxes.clear();
        // Port 0 selects no port, so the run fails while opening it and warns with a different
        // text.
        Settings.SetSerialPort(0);
        M2UploadRun& run = MakeRun();
        run.LoadSettings();
        TM2UploadRecord record = run.BuildUploadRecord();
        EXPECT_EQ(run.RunUpload(record), 3);
        EXPECT_TRUE(HasLine("Cannot open comport: 0"));
        ASSERT_EQ(bench.Boxes.size(), 1u);
        EXPECT_EQ(bench.Boxes[0].Text, "text 213");
    }
}

TEST_F(UploadRun, TheCommandFileReplacesTheProfileAndEndsInTheProfile) {
    Profile();
    // The awake interval is 30 here, the value the command file's 999 leaves in place.
    Settings.SetM2UplAwakeInterval(30);
    // The command file's keys replace the profile's values for this run, and Auto Start Study sets
    // the scheduler; keys it leaves out, such as Awake Time and the start key, keep the profile's
    // values.
    UseCommandFile(
        "Patient Name=SMITH JOHN\r\nPatient ID=X-1\r\nAwake Interval=999\r\nAsleep Interval=60\r\n"
        "Fixed Intervals=1\r\nAsleep Time=00:00\r\nMax Pressure=240\r\nDisplay Enabled=0\r\n"
        "Auto Start Study=1\r\n");
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    EXPECT_EQ(run.Controls.AwakeInterval, MinutesToIntervalItem(30)) << "999 keeps the profile's";
    EXPECT_EQ(run.Controls.AsleepInterval, MinutesToIntervalItem(60));
    EXPECT_EQ(run.Controls.AsleepTime, 1) << "an explicit 00:00 is programmed";
    EXPECT_EQ(run.Controls.AwakeTime, TimeToItem(At(7, 0))) << "absent: the profile's";
    EXPECT_EQ(run.Controls.TimeDither, 0) << "fixed intervals: no dither";
    // 240 is item 4 of the pressure list 160, 180, 200, 220, 240, ...
    EXPECT_EQ(run.Controls.MaxPressure, 4);
    EXPECT_EQ(run.Controls.DisplayEnabled, 0);
    EXPECT_EQ(run.Controls.KeypadEnabled, 0) << "absent: the profile's";
    EXPECT_TRUE(run.Controls.SchedulerEnabled);
    EXPECT_EQ(run.Controls.PatientName, "SMITH JOHN");

    EXPECT_EQ(run.Okay(), 1);

    EXPECT_TRUE(bench.Boxes.empty()) << "no box in a command-file run";
    const std::string result = bench.ResultText();
    EXPECT_NE(result.find("Result Code=0"), std::string::npos) << result;
    EXPECT_NE(result.find("Result Text=M2 upload ok"), std::string::npos) << result;
    // After the run the settings hold the command file's values, except the awake interval, where
    // 999 kept 30.
    EXPECT_EQ(Settings.GetM2UplAsleepTime(), 0.0);
    EXPECT_EQ(Settings.GetM2UplAwakeInterval(), 30);
    EXPECT_EQ(Settings.GetM2UplAsleepInterval(), 60);
    EXPECT_FALSE(Settings.GetTimeDitherEnabled());
    EXPECT_EQ(Settings.GetM2UplMaxPressure(), 240);
    EXPECT_EQ(Settings.GetM2UplPatientName(), "SMITH JOHN");
    EXPECT_EQ(Device.State().MaxPressure, 240);
    EXPECT_TRUE(Device.State().Scheduler);
    EXPECT_EQ(Device.State().Pages[6][0], 0) << "asleep hour";
    EXPECT_EQ(Device.State().Pages[6][1], 0) << "asleep minute";
    for (const auto& slot : Device.State().Schedule) EXPECT_NE(slot.Hour, 22) << "no period starts at 22:00";
}

TEST_F(UploadRun, ACommandFileRunClosesWithOneWhateverHappened) {
    Profile();
    // Twelve stored readings would normally bring a question and the fault a failed programming;
    // in a command-file run neither shows a box, and the failure goes to the result file as code 1
    // with text 1216.
    Device.State().Readings = m2sim::GenerateReadings(12);
    AddFault("cmd 3B03 : corrupt");
    UseCommandFile("Patient Name=SMITH JOHN\r\n");
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    EXPECT_EQ(run.Okay(), 1);
    EXPECT_TRUE(bench.Boxes.empty()) << "no question about the stored readings either";
    const std::string result = bench.ResultText();
    EXPECT_NE(result.find("Result Code=1"), std::string::npos) << result;
    EXPECT_NE(result.find("Result Text=text 1216"), std::string::npos) << result;
    EXPECT_TRUE(HasLine("text 1216"));
}

TEST_F(UploadRun, AResultFileThatCannotBeWrittenStillClosesTheRunCleanly) {
    Profile();
    Settings.SetLogEnabled(true);
    // The result file sits in a folder that does not exist, so writing it fails after the monitor
    // has been programmed.
    bench.UseCommandFile("Action=Upload\r\n", bench.Dir().file("no-such-folder/result.ini"));
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    EXPECT_EQ(run.Okay(), 1);
    EXPECT_EQ(Device.State().MaxPressure, 200) << "programmed before the result was written";
    EXPECT_TRUE(run.OkayEnabled());
    EXPECT_FALSE(run.AbortVisible());
    // Logging was enabled for the run, but the facade's debug flags must be back at zero once it
    // closes.
    EXPECT_EQ(facade.DebugFlags(), 0);
    EXPECT_EQ(GetComPort(), 0);
    // The failure to write the result goes to the program log, not to a box.
    EXPECT_NE(bench.ProgramLog().find("INFO  Upload failed: "), std::string::npos) << bench.ProgramLog();
}

TEST_F(UploadRun, AFailedCommandFileRunClosesThePortEvenWhenItsResultCannotBeWritten) {
    Profile();
    AddFault("cmd 3B03 : corrupt");
    // A failed programming and an unwritable result together must still close the port and leave
    // Okay enabled.
    bench.UseCommandFile("Action=Upload\r\n", bench.Dir().file("no-such-folder/result.ini"));
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    EXPECT_EQ(run.Okay(), 1);
    EXPECT_TRUE(HasLine("text 1216"));
    EXPECT_TRUE(HasLine("Port closed."));
    EXPECT_EQ(GetComPort(), 0);
    EXPECT_TRUE(run.OkayEnabled());
}

TEST_F(UploadRun, ACommandFileRunThatThrowsWritesCodeSixWithTheFailure) {
    // Thrown inside the programming, where the run catches it and closes with 1, and before it, where the
    // run passes it on to the dialog, which closes on it.
    struct Case {
        const char* Name;
        bool BeforeProgramming;
    };
    for (const Case c : {Case{"inside the programming", false}, Case{"before the programming", true}}) {
        SCOPED_TRACE(c.Name);
        // Removed first so each case reads only the result file its own run wrote.
        std::filesystem::remove(bench.ResultFile());
        Profile();
        UseCommandFile("Patient Name=SMITH JOHN\r\n");
        // Set only after LoadSettings; until then each wrapped service forwards to the bench's
        // own, which it captured by value, so loading works and only Okay meets the failure.
        bool broken = false;
        TransferServices services = bench.Services();
        // Now fails the run before programming starts, and Text fails it while programming, as the
        // case names say.
        if (c.BeforeProgramming) {
            services.Now = [&broken, now = services.Now] {
                if (broken) throw std::runtime_error("a service broke");
                return now();
            };
        } else {
            services.Text = [&broken, text = services.Text](int number) {
                if (broken) throw std::runtime_error("a service broke");
                return text(number);
            };
        }
        M2UploadRun run(services, facade);
        // The run is built directly with the changed services, so the pressure list is filled in
        // here.
        run.PressureItems = {"160", "180", "200", "220", "240", "260", "280", "300"};
        run.LoadSettings();
        broken = true;
        if (c.BeforeProgramming)
            EXPECT_THROW(run.Okay(), std::runtime_error);
        else
            EXPECT_EQ(run.Okay(), 1);
        const std::string result = bench.ResultText();
        EXPECT_NE(result.find("Result Code=6"), std::string::npos) << result;
        EXPECT_NE(result.find("Result Text=Action failed: a service broke"), std::string::npos) << result;
        EXPECT_EQ(GetComPort(), 0);
    }
}

TEST_F(UploadRun, ACommandFileStartsByItselfWhenItsAutomaticDialogIsOn) {
    M2UploadRun& run = MakeRun();
    EXPECT_FALSE(run.StartsByItself()) << "no command file";
    // The second argument carries the Automatic Dialog key; StartsByItself reads it again on each
    // call, so the same run's answer follows the latest file.
    UseCommandFile("", "Automatic Dialog=1\r\n");
    EXPECT_TRUE(run.StartsByItself());
    UseCommandFile("", "Automatic Dialog=0\r\n");
    EXPECT_FALSE(run.StartsByItself());
}

TEST_F(UploadRun, ASpecialPeriodWithoutLengthIsNeitherShownNorProgrammed) {
    Profile();
    // Start and end at the same time give a period of length zero.
    Settings.SetM2UplSpecialStart(At(12, 0));
    Settings.SetM2UplSpecialEnd(At(12, 0));
    Settings.SetM2UplSpecialInterval(10);
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    EXPECT_EQ(run.Controls.SpecialStart, 0);
    EXPECT_EQ(run.Controls.SpecialEnd, 0);
    // The cleared controls are saved and then used to build the record, so the noon entry must
    // appear in neither.
    run.SaveSettings();
    const TM2UploadRecord record = run.BuildUploadRecord();
    for (const auto& e : record.Schedule) EXPECT_FALSE(e.Hour == 12 && e.Minute == 0);
    EXPECT_EQ(run.DialRanges().size(), 2u) << "awake and asleep only";
}

TEST_F(UploadRun, TheDialShowsThePeriodsThatAreSet) {
    M2UploadRun& run = MakeRun();
    // Times are set as list items directly, without LoadSettings.
    run.Controls.AwakeTime = TimeToItem(At(7, 0));
    run.Controls.AsleepTime = TimeToItem(At(22, 0));
    run.Controls.SpecialStart = TimeToItem(At(12, 0));
    run.Controls.SpecialEnd = TimeToItem(At(13, 30));
    auto ranges = run.DialRanges();
    // Ranges come in the order awake, asleep, special; the asleep range starts at the asleep time,
    // and the special one ends at its end time.
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].Start, At(7, 0));
    EXPECT_EQ(ranges[0].End, At(22, 0));
    EXPECT_EQ(ranges[0].Color, 0xFFFFFF);
    EXPECT_EQ(ranges[1].Start, At(22, 0));
    EXPECT_EQ(ranges[1].Color, 0);
    EXPECT_EQ(ranges[2].End, At(13, 30));
    EXPECT_EQ(ranges[2].Color, 16711680);

    // Clearing the special start also clears its end and its interval.
    run.SpecialStartChanged(0);
    EXPECT_EQ(run.Controls.SpecialEnd, 0);
    EXPECT_EQ(run.Controls.SpecialInterval, 0);
    // With no asleep time no range is shown at all, the awake one included.
    run.Controls.AsleepTime = 0;
    EXPECT_TRUE(run.DialRanges().empty());
}

TEST_F(UploadRun, ClockPanelsShowThePresentTimeAndTheMonitorsClock) {
    M2UploadRun& run = MakeRun();
    // The bench's clock reads 03:00; HourAdjust shifts only the monitor's clock and crosses days:
    // -5 gives 22:00 the day before, 23 gives 02:00 the next day.
    EXPECT_EQ(run.PCTimeText(), "Sun  15-Mar-2026 03:00");
    run.Controls.HourAdjust = -5;
    EXPECT_EQ(run.M2TimeText(), "Sat  14-Mar-2026 22:00");
    run.Controls.HourAdjust = 23;
    EXPECT_EQ(run.M2TimeText(), "Mon  16-Mar-2026 02:00");
}

TEST_F(UploadRun, ThePressureListReadsAndWritesNumbers) {
    Profile();
    Settings.SetM2UplMaxPressure(220);
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    // 220 is item 3 of the list 160 to 300 in steps of 20, and item 7 saves back as 300.
    EXPECT_EQ(run.Controls.MaxPressure, 3);
    run.Controls.MaxPressure = 7;
    run.SaveSettings();
    EXPECT_EQ(Settings.GetM2UplMaxPressure(), 300);
}

TEST_F(UploadRun, Notifications) {
    M2UploadRun& run = MakeRun();
    // For each code: the line it adds to the display, the one caption it sets or none, and its
    // answer; only mnUSBRemoved answers abort, and code 7 shows as raw numbers.
    const struct {
        uint32_t code;
        int32_t value;
        const char* line;
        const char* caption;
        int32_t answer;
    } cases[] = {
        {mnUploadStep, 5, "Uploading record 5", "Uploading 5 of 27", 0},
        {mnUploadDone, 0, "Upload complete", "text 406", 0},
        {mnWakeupDetected, 0, "Wakeup detected", "text 13", 0},
        {mnBadChecksum, 0, "Bad checksum", nullptr, 0},
        {mnTimeout, 1500, "Timeout at 1500", nullptr, 0},
        {mnAborted, 9, "Transfer aborted at 9", "text 407", 0},
        {mnUSBRemoved, 0, "USB disconnected", nullptr, M2_ABORT_ANSWER},
        {mnWakeAttempt, 2, "message: wParam = 7  lParam = 2", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared so each case sees only the captions its own notification set.
        Captions.clear();
        EXPECT_EQ(run.HandleNotification(c.code, c.value), c.answer);
        EXPECT_EQ(run.Display().Lines().back(), c.line);
        if (c.caption != nullptr)
            EXPECT_EQ(Captions, std::vector<std::string>{c.caption});
        else
            EXPECT_TRUE(Captions.empty());
    }
    // Only the upload step of 5 moved the progress, and no later code changed it.
    EXPECT_EQ(run.Display().Progress(), 5);

    // A pending abort request is answered at the next notification with M2_ABORT_ANSWER and then
    // cleared.
    run.RequestAbort();
    EXPECT_EQ(run.HandleNotification(mnUploadStep, 6), M2_ABORT_ANSWER);
    EXPECT_TRUE(HasLine("User abort."));
    EXPECT_EQ(run.HandleNotification(mnUploadStep, 7), 0) << "the request is answered once";
}

TEST_F(UploadRun, AnAbortStopsTheProgramming) {
    Profile();
    M2UploadRun& run = MakeRun();
    run.LoadSettings();
    // The listener requests the abort when progress reaches step 5, partway through the
    // programming.
    run.Display().SetListener([&](TransferDisplay::Change change) {
        if (change == TransferDisplay::Change::Progress && run.Display().Progress() == 5) run.RequestAbort();
    });
    TM2UploadRecord record = run.BuildUploadRecord();
    // The abort ends the programming with 3 and failure lines, gives no completion line, and
    // closes the port.
    EXPECT_EQ(run.RunUpload(record), 3);
    EXPECT_TRUE(HasLine("User abort."));
    EXPECT_TRUE(HasLine("Upload failed."));
    EXPECT_FALSE(HasLine("Upload complete"));
    EXPECT_EQ(GetComPort(), 0);
}

}  // namespace
