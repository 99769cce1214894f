// The monitor-configuration view's lines, with a stub text table whose patterns hold the placeholders of
// the shipped texts ("T<n>" and the arguments), so that each line shows which text and arguments made it.
#include "ui/dialogs/MonitorConfigLines.h"

#include "core/runtime/ResourceDLL.h"
#include "core/text/Format.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace quelvin;
using Lines = std::vector<std::string>;

class MonitorConfigLinesTest : public ::testing::Test {
protected:
    MonitorConfigLinesTest() {
        // A number without a pattern renders as its own name, e.g. 341 becomes "T341", so an
        // expected line shows which text was used even where no argument goes in.
        SetResourceTextSource([this](int number) {
            const auto it = patterns.find(number);
            return it != patterns.end() ? it->second : "T" + std::to_string(number);
        });
        // Each reported mismatch is kept in order; the tests that expect clean output check that
        // none was recorded.
        SetFormatMismatchHandler([this](std::string_view line) { mismatches.emplace_back(line); });
    }
    ~MonitorConfigLinesTest() override {
        // Both hooks capture this fixture, so they are emptied before it is destroyed.
        SetResourceTextSource({});
        SetFormatMismatchHandler({});
    }

    // All MaxPeriods slots are filled whatever the count: slot p runs from p:05 to (p+1):00 every
    // 15 minutes with 2 retries, so slot 2 prints as "02:05 03:00 15 2".
    static TAMUConfig WithPeriods(int count) {
        TAMUConfig c;
        c.PeriodCount = static_cast<uint8_t>(count);
        for (std::size_t p = 0; p < TAMUConfig::MaxPeriods; ++p) {
            c.StartHour[p] = static_cast<uint8_t>(p);
            c.StartMinute[p] = 5;
            c.EndHour[p] = static_cast<uint8_t>(p + 1);
            c.EndMinute[p] = 0;
            c.Interval[p] = 15;
            c.Retries[p] = 2;
        }
        return c;
    }

    // Each pattern is its own number followed by the directives it stands for, so an expected line
    // such as "T369 00:05 01:00 15" names both the text and its arguments.
    std::map<int, std::string> patterns = {
        {156, "T156 %d"},
        {284, "T284 %d %d %d"},
        {285, "T285 %d %d %d"},
        {286, "T286 %d %d %d"},
        {365, "T365 %s"},
        {366, "T366 %s"},
        {367, "T367 %s"},
        {368, "T368 %d"},
        {369, "T369 %2.2d:%2.2d %2.2d:%2.2d %d"},
        {370, "T370 %s %s"},
        {371, "T371 %d"},
        {372, "T372 %d"},
        {373, "T373 %s"},
        {374, "T374 %s"},
        {375, "T375 %s"},
        {377, "T377 %d"},
        {378, "T378 %2.2d:%2.2d %2.2d:%2.2d"},
        {379, "T379 %2.2d:%2.2d %2.2d:%2.2d %d %d"},
    };
    Lines mismatches;
};

TEST_F(MonitorConfigLinesTest, DispatchByMonitorKind) {
    const TAMUConfig none;
    // The disabled case gives English text without a lookup; an unopened file gives text 63, and
    // an unknown kind, here 9, gives text 156 with the kind's number.
    EXPECT_EQ(MonitorConfigLines(TMonitorKind::NoConfig, none, ""), (Lines{"Quelvin Pro File not enabled."}));
    EXPECT_EQ(MonitorConfigLines(TMonitorKind::NoFile, none, ""), (Lines{"T63"}));
    EXPECT_EQ(MonitorConfigLines(static_cast<TMonitorKind>(9), none, ""), (Lines{"T156 9"}));
    EXPECT_EQ(MonitorConfigLines(TMonitorKind::Kestrelbox, none, "").front(), "T341: T361");
    // The first- and second-generation layouts begin with an empty line, so their model line is at
    // index 1; only the second generation prints the model name passed in.
    EXPECT_EQ(MonitorConfigLines(TMonitorKind::Merlo1, none, "")[1], "T341: T363");
    EXPECT_EQ(MonitorConfigLines(TMonitorKind::Merlo2, none, "Corra")[1], "T341: Corra");
    EXPECT_TRUE(mismatches.empty());
}

TEST_F(MonitorConfigLinesTest, OlderModelLayout) {
    TAMUConfig c = WithPeriods(3);
    c.OlderTypeOne = true;
    c.FirmwareVersion = "01.02";
    c.HardwareVersion = "03.04";
    c.Limits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    c.MinPressure = 40;
    c.MaxPressure = 280;
    c.Display = true;
    c.PressureMode = true;
    c.SleepTime = EncodeTime(22, 30, 0, 0);
    c.WakeTime = EncodeTime(6, 0, 0, 0);
    // The older layout has no leading empty line and ignores the model name; the nine limits fill
    // three lines of three, and times use %2.2d, so 6 o'clock prints as "06".
    const Lines expected = {
        "T341: T362",
        "T370 01.02 03.04",
        "T284 1 2 3",
        "T285 4 5 6",
        "T286 7 8 9",
        "T371 40",
        "T372 280",
        "T366 T279",
        "T367 T280",
        "T373 T280",
        "T374 T281",
        "T375 T282",
        "T376",  // deflation rate 0
        "T378 22:30 06:00",
        "T368 3",
        "T379 00:05 01:00 15 2",
        "T379 01:05 02:00 15 2",
        "T379 02:05 03:00 15 2",
    };
    EXPECT_EQ(MonitorConfigLines(TMonitorKind::Kestrelbox, c, "ignored"), expected);

    // A non-zero deflation rate swaps the bare "T376" line for "T377" with the rate, and TTimes
    // turns the line above it from T282 to T283.
    c.DeflationRate = 4;
    c.TTimes = true;
    const Lines lines = MonitorConfigLines(TMonitorKind::Kestrelbox, c, "");
    EXPECT_EQ(lines[11], "T375 T283");
    EXPECT_EQ(lines[12], "T377 4");
    EXPECT_TRUE(mismatches.empty());
}

TEST_F(MonitorConfigLinesTest, FirstAndSecondGenerationLayouts) {
    TAMUConfig c = WithPeriods(0);
    c.FirmwareVersion = "2.7";
    c.MaxPressure = 260;
    c.Display = true;
    c.StartKey = true;
    c.SleepTime = EncodeTime(23, 0, 0, 0);
    c.WakeTime = EncodeTime(7, 0, 0, 0);
    // With no periods the count line "T368 0" ends the list; the second generation drops the T372
    // and T378 lines and shows a T367 line instead.
    EXPECT_EQ(MonitorConfigLines(TMonitorKind::Merlo1, c, ""),
              (Lines{"", "T341: T363", "T365 2.7", "T372 260", "T366 T279", "T378 23:00 07:00", "T368 0"}));
    EXPECT_EQ(MonitorConfigLines(TMonitorKind::Merlo2, c, "Merlo 2"),
              (Lines{"", "T341: Merlo 2", "T365 2.7", "T366 T279", "T367 T279", "T368 0"}));

    c = WithPeriods(3);
    const Lines three = MonitorConfigLines(TMonitorKind::Merlo2, c, "M");
    // Six header lines plus three period lines; second-generation periods print the interval but
    // no retries.
    ASSERT_EQ(three.size(), 9u);
    EXPECT_EQ(three[5], "T368 3");
    EXPECT_EQ(three[6], "T369 00:05 01:00 15");
    EXPECT_EQ(three[8], "T369 02:05 03:00 15");

    // The record counts up to eight periods; the view lists six.
    c = WithPeriods(8);
    const Lines eight = MonitorConfigLines(TMonitorKind::Merlo1, c, "");
    // Six header lines, the count line showing all eight, then just six period lines, the last
    // being slot 5, from 05:05 to 06:00.
    EXPECT_EQ(eight.size(), 6u + 1u + 6u);
    EXPECT_EQ(eight[6], "T368 8");
    EXPECT_EQ(eight.back(), "T369 05:05 06:00 15");
    // Lines are joined with newlines, so an empty first line becomes a leading newline, as the
    // view's label begins.
    EXPECT_EQ(JoinConfigLines(Lines{"", "a", "b"}), "\na\nb");
}

TEST_F(MonitorConfigLinesTest, APatternThatDoesNotFitRendersHarmlessly) {
    // The pattern asks for strings where the period line passes numbers; the line comes back as
    // the bare pattern and two reports are made.
    patterns[369] = "%s %s";
    const Lines lines = MonitorConfigLines(TMonitorKind::Merlo2, WithPeriods(1), "M");
    EXPECT_EQ(lines.back(), "%s %s");
    // One report for each directive that finds no fitting argument.
    ASSERT_EQ(mismatches.size(), 2u);
    EXPECT_NE(mismatches[0].find("%s %s"), std::string::npos) << mismatches[0];
}

}  // namespace
