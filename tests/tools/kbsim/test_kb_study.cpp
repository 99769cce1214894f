// The older-model simulator running a study: readings taken as its clock passes the schedule's times, with
// the period's condition, the first reading's year in the header and the schedule in its period fields
// (places written out by hand), monitor code 0 but for the scripted few, and a store that stops at 255.

#include "tools/kbsim/KestrelboxDevice.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// Named, not unnamed: the file shares a unity batch with others.
namespace kbstudy {

using namespace std::chrono_literals;

// "mm-dd hh:mm c<condition> code" of each reading.
std::vector<std::string> Described(const std::vector<kbsim::KbReading>& readings) {
    // The reading's bytes 8, 7, 5, 6 give month, day, hour and minute, byte 4 the condition, and
    // byte 10 the code in hex.
    std::vector<std::string> out;
    for (const kbsim::KbReading& r : readings) {
        char text[40];
        std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d c%d %02X", r[8], r[7], r[5], r[6], r[4], r[10]);
        out.push_back(text);
    }
    return out;
}

}  // namespace kbstudy

// Trace: the held clock stands at 20:50. Moving it 2 hours to 22:50 brings 21:00, 21:20 and 21:40
// from the 07:00 period (every 20 minutes, condition 1), then 22:00 and 22:30 from the 22:00
// period (every 30 minutes, condition 2).
TEST(KbStudy, ReadingsComeAsTheHeldClockIsMovedOnOverTheYearsEnd) {
    using namespace std::chrono_literals;
    kbsim::KestrelboxDevice device;
    device.Clock().Set({2025, 12, 31, 20, 50, 0}, 0s);
    device.HoldClock(true, 0s);
    device.SetReadings(kbsim::GeneratedReadings(20));
    device.BeginStudy(simcore::StudySchedule::Parse("07:00/20/1,22:00/30/2"), 0s);
    const kbsim::KbHeader& h = device.Header();
    EXPECT_TRUE(device.Readings().empty()) << "the study starts empty";
    EXPECT_EQ(h[57], 0);
    EXPECT_EQ(h[85], 25);
    // The period fields: a count of 2, then hour and interval pairs (7 and 20, 22 and 30), then
    // zeros.
    EXPECT_EQ(std::vector<int>(h.begin() + 67, h.begin() + 80),
              std::vector<int>({2, 7, 20, 22, 30, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(h.begin() + 87, h.begin() + 91), std::vector<int>({22, 0, 7, 0}))
        << "asleep from 22:00, awake from 07:00";

    EXPECT_TRUE(device.AdvanceClock(2h, 10s));
    EXPECT_EQ(kbstudy::Described(device.Readings()),
              (std::vector<std::string>{"12-31 21:00 c1 00", "12-31 21:20 c1 00", "12-31 21:40 c1 00",
                                        "12-31 22:00 c2 00", "12-31 22:30 c2 30"}))
        << "reading 5 carries the first scripted code";
    // Header byte 57 follows the number of readings taken.
    EXPECT_EQ(h[57], 5);
    // 90 more minutes go from 22:50 to 00:20, adding 23:00, 23:30 and 00:00 for eight readings.
    device.AdvanceClock(90min, 20s);
    ASSERT_EQ(device.Readings().size(), 8u);
    EXPECT_EQ(kbstudy::Described(device.Readings()).back(), "01-01 00:00 c2 00");
    // The year byte keeps 25 from the first reading, even though the last one falls in the new
    // year.
    EXPECT_EQ(h[85], 25) << "the first reading's year";
    // The clock is held, so the time passed on to these calls does not move it; it reads 00:20
    // only through the two advances.
    EXPECT_EQ(device.ClockAt(30s), (simcore::DeviceDateTime{2026, 1, 1, 0, 20, 0}));
}

// Trace: the clock runs from 20:50 at time 0, so RTS at 3600 seconds meets it at 21:50. Only
// 21:00, 21:20 and 21:40 have come due by then. The set script replaces the defaults, which puts
// code 0x21 on reading 2.
TEST(KbStudy, ASessionSendsWhatCameDueWhileTheClockRan) {
    using namespace std::chrono_literals;
    kbsim::KestrelboxDevice device;
    device.Clock().Set({2025, 6, 15, 20, 50, 0}, 0s);
    device.SetCodeScript({{2, 0x21}});
    device.BeginStudy(simcore::StudySchedule::Parse("07:00/20/1,22:00/30/2"), 0s);
    device.LineChange(simcore::ControlLine::RTS, true, 3600s);  // 21:50: the session starts
    EXPECT_EQ(kbstudy::Described(device.Readings()),
              (std::vector<std::string>{"06-15 21:00 c1 00", "06-15 21:20 c1 21", "06-15 21:40 c1 00"}));
    EXPECT_EQ(device.DataBlockCount(), 1);
    // The count sits 3 bytes into the block body before the header's byte 57.
    EXPECT_EQ(device.BlockBody(1)[3 + 57], 3) << "the header block's count";
}

// Every 5 minutes for 48 hours would come to 576 readings, but the store stops at 255 and the
// study stops running.
TEST(KbStudy, TheStoreStopsAt255) {
    using namespace std::chrono_literals;
    kbsim::KestrelboxDevice device;
    device.HoldClock(true, 0s);
    device.BeginStudy(simcore::StudySchedule::Parse("00:00/5"), 0s);
    device.AdvanceClock(48h, 0s);
    EXPECT_EQ(device.Readings().size(), 255u);
    EXPECT_EQ(device.Header()[57], 255);
    EXPECT_FALSE(device.Study().Running());
}

TEST(KbStudy, CodeScripts) {
    const kbsim::KbCodeScript defaults = kbsim::DefaultCodeScript();
    EXPECT_EQ(defaults.size(), 11u);  // 5, 30, ..., 255
    EXPECT_EQ(defaults.at(5), 0x30);
    EXPECT_EQ(defaults.at(30), 0x31);
    EXPECT_EQ(defaults.at(105), 0x30);
    EXPECT_EQ(defaults.at(255), 0x32);
    // Generated readings take the default codes: reading 5, index 4, gets 0x30, and reading 30,
    // index 29, gets 0x31.
    const std::vector<kbsim::KbReading> generated = kbsim::GeneratedReadings(31);
    for (size_t i = 0; i < generated.size(); ++i)
        EXPECT_EQ(generated[i][10], i == 4 ? 0x30 : i == 29 ? 0x31 : 0) << "reading " << i + 1;
    // Codes are read as hex with 0x and as decimal without it, and "none" gives an empty script.
    EXPECT_EQ(kbsim::ParseCodeScript("5=0x31,17=51"), (kbsim::KbCodeScript{{5, 0x31}, {17, 51}}));
    EXPECT_TRUE(kbsim::ParseCodeScript("none").empty());
    // Refused, in order: an empty text, a missing code, reading 0, reading 256, a code over 255, a
    // code that is not a number, and a trailing comma.
    for (const char* bad : {"", "5", "0=1", "256=1", "5=256", "5=x", "5=1,"})
        EXPECT_THROW(kbsim::ParseCodeScript(bad), std::invalid_argument) << bad;
}
