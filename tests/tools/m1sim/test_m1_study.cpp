// The first-generation simulator once programmed: the time slots of its timetable become readings as its
// clock passes their times (over a month's end, after the date marker in the change slot), never a slot from
// before the programming, and a memory nobody programmed stays as it was.

#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"
#include "tools/simcore/FakeTransport.h"
#include "tools/simcore/StudyRun.h"
#include "tools/simcore/VirtualClock.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

// Named, not unnamed: the file shares a unity batch with others.
namespace m1study {

using namespace std::chrono_literals;
using m1sim::M1Block;
using simcore::Bytes;

// The host's write of block 0: "WR" 0x00 0x00, the 16 bytes and their sum with the command's.
Bytes HeaderWrite(const M1Block& data) {
    Bytes b(21, 0);
    b[0] = 'W';
    b[1] = 'R';
    std::copy(data.begin(), data.end(), b.begin() + 4);
    b[20] = static_cast<uint8_t>(std::accumulate(b.begin(), b.begin() + 20, 0u) & 0xFF);
    return b;
}

// Record n of the stream at block 8 as "kind dd hh:mm" (kind: slot, reading, marker, empty) with its
// flag bits.
std::string Record(const m1sim::M1Device& device, int n) {
    const M1Block& b = device.Memory()[static_cast<size_t>(8 + n / 3)];
    const uint8_t* r = b.data() + 1 + (n % 3) * 5;
    const int word = r[0] << 8 | r[1];
    const int flags = b[0] >> (n % 3 * 2) & 3;
    const char* kind = word == 0 && r[2] == 0 && r[3] == 0 && r[4] == 0 ? "empty"
                       : (word >> 11) == 0 && r[2] == 0                 ? "marker"
                       : r[2] == 0 && r[3] == 0 && r[4] == 0            ? "slot"
                                                                        : "reading";
    char text[48];
    std::snprintf(text, sizeof text, "%s %02d %02d:%02d f%d", kind, word >> 11, word >> 6 & 31, word & 63,
                  flags);
    return text;
}

}  // namespace m1study

TEST(M1Study, TimeSlotsBecomeReadingsAsTheClockPassesThem) {
    using namespace std::chrono_literals;
    simcore::VirtualClock clock;
    m1sim::M1Device device;
    device.Clock().Set({2025, 3, 31, 23, 15, 0}, 0s);
    device.HoldClock(true, 0s);
    // The timetable a programming writes from 23:10: March's marker first, April's in the change slot.
    m1sim::PutRecord(device, 8, 0, m1sim::MarkerRecord(2025, 3, 9, 6));
    m1sim::PutRecord(device, 8, 1, m1sim::TimeSlotRecord(31, 23, 10));
    m1sim::PutRecord(device, 8, 2, m1sim::TimeSlotRecord(31, 23, 30));
    m1sim::PutRecord(device, 9, 0, m1sim::TimeSlotRecord(31, 23, 50));
    m1sim::PutRecord(device, 9, 1, m1sim::MarkerRecord(2025, 4, 10, 11));
    m1sim::PutRecord(device, 9, 2, m1sim::TimeSlotRecord(1, 0, 10));
    m1sim::PutRecord(device, 10, 0, m1sim::TimeSlotRecord(1, 0, 30));
    simcore::FakeTransport port(clock, &device);
    port.SetDTR(true);
    port.SetRTS(true);
    m1sim::M1Block header{};
    header[1] = 8;  // the first stream at block 8
    port.Write(m1study::HeaderWrite(header));
    clock.AdvanceTo(clock.Now() + 1s);
    ASSERT_EQ(port.TakeReceived(), (Bytes{'K', 'A'}));
    ASSERT_TRUE(device.ProgrammedAt());

    device.AdvanceClock(25min, clock.Now());  // 23:40
    device.AdvanceClock(40min, clock.Now());  // 00:20 on 1 April
    std::vector<std::string> records;
    for (int n = 0; n < 8; ++n) records.push_back(m1study::Record(device, n));
    EXPECT_EQ(records,
              (std::vector<std::string>{"marker 00 00:09 f0", "slot 31 23:10 f0", "reading 31 23:30 f1",
                                        "reading 31 23:50 f1", "marker 00 00:10 f0", "reading 01 00:10 f1",
                                        "slot 01 00:30 f0", "empty 00 00:00 f0"}))
        << "23:10 came before the programming; 00:30 has not come yet";
    EXPECT_EQ(device.SlotsTaken(), 3);
    const simcore::MeasuredValues first = simcore::StudyValues(0);
    const uint8_t* r = device.Memory()[8].data() + 1 + 2 * 5;
    EXPECT_EQ(std::vector<int>({r[2], r[3], r[4]}),
              std::vector<int>({first.Diastolic, first.Systolic - first.Diastolic, first.HeartRate}));
}

TEST(M1Study, AMemoryNobodyProgrammedStaysAsItWas) {
    using namespace std::chrono_literals;
    m1sim::M1Device device;
    m1sim::LoadScenario(device, m1sim::M1Scenario::FirstStream);  // a missed slot on 10 March 2025
    const auto before = device.Memory();
    device.Clock().Set({2025, 3, 9, 8, 0, 0}, 0s);
    device.AdvanceClock(72h, 0s);
    EXPECT_FALSE(device.ProgrammedAt());
    EXPECT_EQ(device.Memory(), before);
}
