// The monitor commands on the link object against the simulated monitor: each reads or changes what the
// monitor keeps, with the exact bytes on the wire.

#include "LinkBench.h"

namespace {

using namespace linktest;

class Commands : public LinkTest {};

// Config1 is marked invalid, so the configuration byte and the dither both come from Config2. Its
// byte 1 of 0x00 gives dither 1, matching the codec rule that 0x10 there means off.
TEST_F(Commands, IdentifyStatusAndConfigurationReadOut) {
    auto& bench = Bench();
    auto& state = bench.Device.State();
    state.SerialNumber = "ABC123456789";
    state.BatteryCounts = 896;
    state.Display = false;
    state.StartKey = true;
    state.Scheduler = true;
    state.Config1 = {0x33, 0x10, 0, 0, 0, 0, 0};
    state.Config1Valid = false;
    state.Config2 = {0x44, 0x00, 0, 0, 0, 0, 0};
    // Diagnostics byte i holds i + 1. TimeoutCount 0x0201 is therefore the first two bytes read
    // little-endian, and Spare2 of 21 is the byte at index 20.
    for (size_t i = 0; i < state.Diagnostics.size(); ++i) state.Diagnostics[i] = static_cast<uint8_t>(i + 1);

    EXPECT_EQ(bench.Link.FirmwareVersion(), 252);
    std::string serial;
    EXPECT_TRUE(bench.Link.ReadSerialNumber(serial));
    EXPECT_EQ(serial, "ABC123456789");
    uint16_t volts = 0;
    EXPECT_TRUE(bench.Link.ReadBatteryVoltage(volts));
    // 896 counts give 438 hundredths, the same rounding as the codec vectors.
    EXPECT_EQ(volts, 438);
    uint8_t display = 9, startKey = 9, scheduler = 9;
    EXPECT_TRUE(bench.Link.ReadSwitches(display, startKey, scheduler));
    EXPECT_EQ(display, 0);
    EXPECT_EQ(startKey, 1);
    EXPECT_EQ(scheduler, 1);
    uint8_t config = 0, dither = 9;
    EXPECT_TRUE(bench.Link.ReadConfigByte(config));
    EXPECT_EQ(config, 0x44) << "the second copy when the first is marked invalid";
    EXPECT_TRUE(bench.Link.ReadTimeDither(dither));
    EXPECT_EQ(dither, 1);
    TM2Diagnostics d;
    EXPECT_TRUE(bench.Link.ReadDiagnostics(d));
    EXPECT_EQ(+d.TimeoutCount, 0x0201);
    EXPECT_EQ(d.Spare2, 21);

    // With both copies marked invalid, there is no configuration byte to return.
    state.Config2Valid = false;
    EXPECT_FALSE(bench.Link.ReadConfigByte(config));

    // The monitor's bytes for the identify reply and its host frames, as the wire carries them.
    const auto frames = bench.MonitorFrames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], B({0x3E, 0x04, 0x4B, 0x73}));
    EXPECT_EQ(frames[1], B({0x3E, 0x0A, 0x4D, 0x32, 0x20, 0x32, 0x2E, 0x35, 0x32, 0x52}));
    const auto host = bench.Transcript.Of(simcore::EntryKind::HostFrame);
    // The first host frame is the identify query, byte-identical to the codec vector for payload
    // 00.
    EXPECT_EQ(host[0].Frame, B({0x3A, 0x00, 0xC6}));
}

TEST_F(Commands, ADiagnosticsReplyThatNeverComesPausesHalfASecond) {
    auto& bench = Bench();
    bench.AddFault("cmd 45 : status E");
    TM2Diagnostics d;
    // Filling with 0x77 first shows that the failed read clears the whole struct rather than
    // leaving it untouched.
    std::memset(&d, 0x77, sizeof d);
    EXPECT_FALSE(bench.Link.ReadDiagnostics(d));
    EXPECT_EQ(+d.TimeoutCount, 0);
    // The bench clock must have moved on by at least 500 ms but under 600 ms while the read
    // failed.
    EXPECT_GE(bench.Clock.Now(), 500ms);
    EXPECT_LT(bench.Clock.Now(), 600ms);
}

TEST_F(Commands, HostPagesArePaddedWrittenAndVerified) {
    auto& bench = Bench();
    const std::string name = "SMITH";
    // The five-letter name is padded with spaces to eight bytes and then verified by reading it
    // back.
    EXPECT_TRUE(bench.Link.WriteScratchpadPage(3, Bytes(name.begin(), name.end())));
    const auto& page = bench.Device.State().Pages[3];
    EXPECT_EQ(std::string(page.begin(), page.end()), "SMITH   ");
    std::array<uint8_t, 8> data{};
    EXPECT_TRUE(bench.Link.ReadScratchpadPage(3, data));
    EXPECT_EQ(data, page);
    const size_t before = bench.HostFrames();
    // The request for page 40 goes out, but the monitor refuses it, and exactly one host frame is
    // added with no retry.
    EXPECT_FALSE(bench.Link.ReadScratchpadPage(40, data)) << "the monitor refuses a page beyond 31";
    EXPECT_EQ(bench.HostFrames(), before + 1);

    // Only the first read-back is corrupted. The first write fails without retrying within the
    // call, and a second call succeeds.
    bench.AddFault("cmd 3B05 : corrupt");
    EXPECT_FALSE(bench.Link.WriteScratchpadPage(5, Bytes(8, 'x'))) << "the read-back differs";
    EXPECT_TRUE(bench.Link.WriteScratchpadPage(5, Bytes(8, 'x')));

    bench.AddFault("cmd 3B06 : status E");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bench.Link.ReadScratchpadPage(6, data));
    // A failed read prints the page number and no bytes.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[6 ]\n");
    bench.AddFault("cmd 790209 : long 1");  // a reply of the wrong length is shown byte by byte
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bench.Link.ReadScratchpadPage(6, data));
    // Each byte of the ten-byte reply is printed as two hex digits in angle brackets.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[6 <06><20><20><20><20><20><20><20><20><00>]\n");
}

TEST_F(Commands, SecondaryControllerAndTimestamps) {
    auto& bench = Bench();
    bench.Device.State().ToshVersion = 0x011E;
    EXPECT_EQ(bench.Link.ToshibaVersion(), 0x011E);
    uint32_t result = 0;
    // An unknown register returns false, and the top byte of result must stay 0.
    EXPECT_FALSE(bench.Link.ToshibaRequest(0x33, 0, 0, 3, result)) << "an unknown register is not done";
    EXPECT_EQ(result >> 24, 0u);

    // The clock is set with seconds 15, but timestamps come back with Second 0.
    bench.Device.Clock().Set({2010, 2, 10, 10, 30, 15}, bench.Clock.Now());
    EXPECT_TRUE(bench.Link.MarkStudyStart());
    // Slot 0 is taken by MarkStudyStart and slot 4 by LatchTimestamp. Slot 2 is never latched and
    // reads invalid.
    EXPECT_TRUE(bench.Link.LatchTimestamp(4));
    int corrections = 0;
    bench.Link.SetDateCorrection([&](uint16_t&, uint16_t&, uint16_t& day) {
        ++corrections;
        ++day;
    });
    TM2DateTime t{};
    // Timestamp 0 is never corrected, even with correction asked for.
    EXPECT_TRUE(bench.Link.ReadTimestamp(0, true, t));
    EXPECT_EQ(corrections, 0);
    EXPECT_EQ(t.Index, 0);
    EXPECT_EQ(t.Valid, 1);
    EXPECT_EQ(+t.Hour, 10);
    EXPECT_EQ(+t.Minute, 30);
    EXPECT_EQ(+t.Second, 0);
    EXPECT_EQ(+t.Day, 10);
    EXPECT_EQ(+t.Month, 2);
    EXPECT_EQ(+t.Year, 2010);
    // Slot 4 with true runs the correction once, turning day 10 into 11. With false it returns day
    // 10 unchanged.
    EXPECT_TRUE(bench.Link.ReadTimestamp(4, true, t));
    EXPECT_EQ(corrections, 1);
    EXPECT_EQ(+t.Day, 11);
    EXPECT_TRUE(bench.Link.ReadTimestamp(4, false, t));
    EXPECT_EQ(+t.Day, 10);
    EXPECT_TRUE(bench.Link.ReadTimestamp(2, false, t));
    EXPECT_EQ(t.Valid, 0);
}

TEST_F(Commands, ScheduleEntriesGoInBcdAndComeBack) {
    auto& bench = Bench();
    TM2ScheduleEntry e{6, 22, 45, 3, 1, 0};
    EXPECT_TRUE(bench.Link.WriteScheduleEntry(e));
    const auto host = bench.Transcript.Of(simcore::EntryKind::HostFrame);
    // Hour and minute go as BCD (22 is 0x22, 45 is 0x45), while interval and kind go as raw bytes.
    // All the frame bytes sum to 0x100.
    EXPECT_EQ(host.back().Frame, B({0x3A, '5', 0x06, 0x22, 0x45, 0x03, 0x01, 0x20}));
    EXPECT_EQ(bench.Device.State().Schedule[6], (m2sim::SimScheduleSlot{22, 45, 3, 1}));
    TM2ScheduleEntry back{};
    EXPECT_TRUE(bench.Link.ReadScheduleEntry(6, back));
    EXPECT_EQ(back.Index, 6);
    EXPECT_EQ(back.Hour, 22);
    EXPECT_EQ(back.Minute, 45);
    EXPECT_EQ(back.Interval, 3);
    EXPECT_EQ(back.Kind, 1);
    EXPECT_EQ(back.Valid, 1);
    EXPECT_TRUE(bench.Link.ReadScheduleEntry(0, back));
    // Entry 0 was never written, and an empty entry reads hour 24.
    EXPECT_EQ(back.Hour, 24) << "an empty entry";
}

TEST_F(Commands, CountAndEraseWithTheEraseWait) {
    auto& bench = Bench();
    bench.Device.State().Readings = m2sim::GenerateReadings(300);
    EXPECT_EQ(bench.Link.ReadReadingCount(), 300);
    // The count reply carries 300 as 2C 01, low byte first.
    EXPECT_EQ(bench.MonitorFrames().back(), B({0x3E, 0x05, 0x2C, 0x01, 0x90}));
    bench.Device.State().EraseDelay = 20s;
    const Nanos start = bench.Clock.Now();
    // The erase call must wait out the whole simulated 20 s erase before returning true.
    EXPECT_TRUE(bench.Link.EraseMemory());
    EXPECT_GE(bench.Clock.Now() - start, 20s);
    EXPECT_EQ(bench.Link.ReadReadingCount(), 0);
    bench.Device.State().EraseDelay = 26s;
    // 26 s exceeds the limit, so the call gives up and returns false.
    EXPECT_FALSE(bench.Link.EraseMemory()) << "25 s is the most an erase may take";
    bench.Clock.Sleep(2s);  // its late "K" is queued when the next command goes out, and is not taken
    // With no reply to the count command, ReadReadingCount returns -1, not a count.
    bench.AddFault("cmd 3404 : silent");
    EXPECT_EQ(bench.Link.ReadReadingCount(), -1);
}

TEST_F(Commands, SwitchesSleepAndProgrammingSteps) {
    auto& bench = Bench();
    auto& state = bench.Device.State();
    EXPECT_TRUE(bench.Link.SetDisplay(0));
    EXPECT_TRUE(bench.Link.SetStartKey(0));
    // Any nonzero value, here 7, turns the scheduler on.
    EXPECT_TRUE(bench.Link.SetScheduler(7));
    EXPECT_TRUE(bench.Link.SetAutoSleep(3));
    EXPECT_TRUE(bench.Link.SendProgramStepD05());
    EXPECT_TRUE(bench.Link.SendProgramStepC00());
    EXPECT_FALSE(state.Display);
    EXPECT_FALSE(state.StartKey);
    EXPECT_TRUE(state.Scheduler);
    EXPECT_EQ(state.AutoSleep, 3);
    EXPECT_EQ(state.ProgramStepD05Count, 1);
    EXPECT_EQ(state.ProgramStepC00Count, 1);
    EXPECT_TRUE(bench.Link.SendGoToSleep());
    EXPECT_TRUE(state.Asleep);
    // The sleep command frame is byte-identical to the codec vector 10 44 07.
    EXPECT_EQ(bench.Transcript.Of(simcore::EntryKind::HostFrame).back().Frame,
              B({0x3A, 0x10, 0x44, 0x07, 0x6B}));
    EXPECT_FALSE(bench.Link.SetDisplay(1)) << "a sleeping monitor answers nothing";
}

TEST_F(Commands, PressuresConfigurationByteAndDither) {
    auto& bench = Bench();
    auto& state = bench.Device.State();
    // Both copies of the configuration take the byte written, and both dither settings read back
    // as written.
    EXPECT_TRUE(bench.Link.WriteMaxPressure(280));
    EXPECT_TRUE(bench.Link.WriteTargetPressure(160));
    uint16_t maxP = 0, target = 0;
    EXPECT_TRUE(bench.Link.ReadPressures(maxP, target));
    EXPECT_EQ(maxP, 280);
    EXPECT_EQ(target, 160);
    EXPECT_TRUE(bench.Link.WriteConfigByte(0x5A));
    EXPECT_EQ(state.Config1[0], 0x5A);
    EXPECT_EQ(state.Config2[0], 0x5A);
    EXPECT_TRUE(bench.Link.WriteTimeDither(0));
    uint8_t dither = 9;
    EXPECT_TRUE(bench.Link.ReadTimeDither(dither));
    EXPECT_EQ(dither, 0);
    EXPECT_TRUE(bench.Link.WriteTimeDither(1));
    EXPECT_TRUE(bench.Link.ReadTimeDither(dither));
    EXPECT_EQ(dither, 1);

    // Below 2.52, ReadPressures zeroes both outputs and sends only the firmware query and its
    // fetch. That last frame, 3A 'y' 02 07 44, is the codec vector 79 02 07.
    state.Firmware = "M2 2.51";
    const size_t before = bench.HostFrames();
    maxP = target = 9;
    EXPECT_FALSE(bench.Link.ReadPressures(maxP, target));
    EXPECT_EQ(maxP, 0);
    EXPECT_EQ(target, 0);
    const auto host = bench.Transcript.Of(simcore::EntryKind::HostFrame);
    EXPECT_EQ(host.size(), before + 2) << "only the identify query and its fetch";
    EXPECT_EQ(host.back().Frame, B({0x3A, 'y', 0x02, 0x07, 0x44}));
}

}  // namespace
