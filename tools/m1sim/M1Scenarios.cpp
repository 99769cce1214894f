/*
 * Builds the simulated monitor's memory for each named scenario. Header clears every block and
 * writes the configuration, year, patient and filler blocks and the information bytes.
 * StreamWriter then places five-byte records three to a block from a stream's start block, with
 * each record's two flag bits in the block's first byte. The encoders turn day, hour and minute
 * into the big-endian time word and year and month into marker records. LoadScenario always calls
 * Header before writing any stream, because Header's zeroing would wipe records written earlier.
 */
#include "tools/m1sim/M1Scenarios.h"

#include <cstring>

namespace m1sim {

namespace {

// Hour takes bits 6-10 and day the bits from 11 up, so minutes must stay below 64 and hours below
// 32; day 10 at 08:00 gives 10 x 2048 + 8 x 64 = 20992, bytes 0x52 0x00.
M1Record Timed(int day, int hour, int minute) {
    const int word = day * 2048 + hour * 64 + minute;
    return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF), 0, 0, 0};
}

// Writes records one after the other from a start block, with the monitor's flag bits 01 on readings.
class StreamWriter {
public:
    StreamWriter(M1Device& device, int startBlock) : device_(device), start_(startBlock) {}
    // Record n goes to block start + n / 3, slot n % 3: from start 8, the fifth record (n = 4)
    // lands in block 9, slot 1.
    void Put(const M1Record& record, uint8_t flags = 0) {
        PutRecord(device_, start_ + n_ / 3, n_ % 3, record, flags);
        ++n_;
    }
    // Where the next record goes.
    int Block() const { return start_ + n_ / 3; }
    int Slot() const { return n_ % 3; }

private:
    M1Device& device_;
    int start_;
    int n_ = 0;
};

struct Minutes {
    int Day, Hour, Minute;
};

// Carries past midnight into the day but never into the month: day 31 at 23:40 plus 20 minutes
// gives day 32 at 00:00, which is why MonthEnd sets day 1 itself.
Minutes Step(Minutes t, int minutes) {
    int total = t.Hour * 60 + t.Minute + minutes;
    t.Day += total / 1440;
    total %= 1440;
    return {t.Day, total / 60, total % 60};
}

// Values cycle so that neighbouring readings differ: systolic 112-151, diastolic 68-87, rate
// 58-87; reading 0 is 112/68 with rate 58.
M1Record NthReading(Minutes t, int i) {
    return ReadingRecord(t.Day, t.Hour, t.Minute, 112 + (i * 7) % 40, 68 + (i * 3) % 20, 58 + (i * 5) % 30);
}

// The value 01 in the slot's two bits of the block's first byte; time slots and events are written
// with 00.
constexpr uint8_t kReadingFlags = 1;

void Header(M1Device& device, int firstStart, int secondStart, int year) {
    auto& m = device.Memory();
    // Clears every block first, so blocks the scenario does not write read as zero.
    for (auto& block : m) block.fill(0);
    m[0][0] = static_cast<uint8_t>(firstStart >> 8);
    m[0][1] = static_cast<uint8_t>(firstStart & 0xFF);
    m[0][2] = static_cast<uint8_t>(secondStart >> 8);
    m[0][3] = static_cast<uint8_t>(secondStart & 0xFF);
    m[0][4] = 1;         // display on
    // Stored as pressure minus 50: 170 stands for 220.
    m[0][7] = 220 - 50;  // maximum cuff pressure
    m[0][8] = 0x01;      // awake 07:00 = 7 x 64
    m[0][9] = 0xC0;
    m[0][10] = 0x05;  // asleep 22:00 = 22 x 64
    m[0][11] = 0x80;
    // Bytes 12 and 13 hold the year as its last two digits, then the century: 2025 gives 25 and
    // 20.
    m[1] = {7,
            0,
            20,
            22,
            0,
            30,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(year % 100),
            static_cast<uint8_t>(year / 100),
            0,
            0};
    std::memcpy(m[2].data(), "SIM-0001", 8);
    // The name takes all 16 bytes of block 3 and one byte of block 4.
    std::memcpy(m[3].data(), "Simulated Patie", 15);
    m[3][15] = 'n';
    std::memcpy(m[4].data(), "t", 1);
    // Blocks 5 to 7 get 0x55, 0x56 and 0x57, so each can be told apart.
    for (int b = 5; b <= 7; ++b) m[static_cast<size_t>(b)].fill(static_cast<uint8_t>(0x50 + b));
    // Sixteen information bytes, of which bytes 10 to 15 are zero.
    device.InfoBytes() = {0x12, 0x34, 0x00, 0x2A, 0x01, 0x02, 0x03, 0x00, 0x00, 0x05, 0, 0, 0, 0, 0, 0};
}

// The first stream of the first two scenarios: 2025-03-10 from 08:00 every 20 minutes, 30 slots, slot 10
// missed. Returns the block after its end record.
int FirstStreamOf2025(M1Device& device) {
    StreamWriter first(device, 8);
    // 31 records end in block 18: the marker links the block after them.
    first.Put(MarkerRecord(2025, 3, 19, 1));
    Minutes t{10, 8, 0};
    for (int i = 0; i < 30; ++i, t = Step(t, 20)) {
        // Slot 10 falls at 08:00 + 200 minutes = 11:20 and is written as a bare time with flag
        // bits 00.
        if (i == 10)
            first.Put(TimeSlotRecord(t.Day, t.Hour, t.Minute));
        else
            first.Put(NthReading(t, i), kReadingFlags);
    }
    // After 31 records n is 31, so Block() is 8 + 10 = 18, where the last record sits in slot 0;
    // the result is 19, the block the marker links.
    return first.Block() + 1;
}

// A first stream over a month's end: 12 slots every 20 minutes from 20:00 on the last day, a marker for
// the new month, 12 slots from 00:00.
void MonthEnd(M1Device& device, int year, int month, int lastDay, bool januaryFlag) {
    StreamWriter first(device, 8);
    // December rolls over into January of the next year: 2027-12 gives 2028-01.
    const int nextMonth = month == 12 ? 1 : month + 1;
    const int nextYear = month == 12 ? year + 1 : year;
    // Marker 0, 12 readings, then the new month's marker in record 13 (block 12, slot 1).
    first.Put(MarkerRecord(year, month, 12, 1));
    Minutes t{lastDay, 20, 0};
    for (int i = 0; i < 12; ++i, t = Step(t, 20)) first.Put(NthReading(t, i), kReadingFlags);
    // This marker links block 17, the block after the 26th record, which ends in block 16; for
    // January 2028 with the flag its date byte is 0 x 16 + 1 + 64 = 65.
    first.Put(MarkerRecord(nextYear, nextMonth, 17, 1, januaryFlag));
    // Step would have given day lastDay + 1, so the new month's first day is set here.
    t = {1, 0, 0};
    for (int i = 12; i < 24; ++i, t = Step(t, 20)) first.Put(NthReading(t, i), kReadingFlags);
}

}  // namespace

M1Record ReadingRecord(int day, int hour, int minute, int systolic, int diastolic, int rate) {
    M1Record r = Timed(day, hour, minute);
    r[2] = static_cast<uint8_t>(diastolic);
    // Byte 3 holds the difference, not the systolic value: 131/84 stores 84 and 47.
    r[3] = static_cast<uint8_t>(systolic - diastolic);
    r[4] = static_cast<uint8_t>(rate);
    return r;
}

M1Record TimeSlotRecord(int day, int hour, int minute) {
    return Timed(day, hour, minute);
}

M1Record EventRecord(int day, int hour, int minute, uint8_t code, uint8_t byte4) {
    M1Record r = Timed(day, hour, minute);
    r[2] = code;
    r[4] = byte4;
    return r;
}

M1Record MarkerRecord(int year, int month, uint8_t linkBlock, uint8_t linkOffset, bool januaryFlag) {
    // Year mod 4 times 16, plus the month, plus 64 for the January flag: March 2025 gives 1 x 16 +
    // 3 = 19.
    return {0, linkBlock, 0, static_cast<uint8_t>((year % 4) * 16 + month + (januaryFlag ? 64 : 0)),
            linkOffset};
}

void PutRecord(M1Device& device, int block, int slot, const M1Record& record, uint8_t flags) {
    M1Block& b = device.Memory().at(static_cast<size_t>(block));
    const int shift = slot * 2;
    // Clears the slot's two bits before setting them, so a rewrite replaces the old flags; only
    // the low two bits of flags count, and slot 2 uses bits 4-5.
    b[0] = static_cast<uint8_t>((b[0] & ~(3 << shift)) | ((flags & 3) << shift));
    // Slot s occupies bytes 1 + 5s to 5 + 5s, so the three slots fill bytes 1-15.
    std::memcpy(b.data() + 1 + slot * 5, record.data(), 5);
}

std::optional<M1Scenario> ParseM1Scenario(std::string_view name) {
    // Names must match exactly, case included; any other name gives nullopt.
    for (const M1Scenario s : {M1Scenario::Empty, M1Scenario::FirstStream, M1Scenario::SecondStream,
                               M1Scenario::MonthChange, M1Scenario::YearChange, M1Scenario::FullImage}) {
        if (name == M1ScenarioName(s)) return s;
    }
    return std::nullopt;
}

const char* M1ScenarioName(M1Scenario scenario) {
    switch (scenario) {
        case M1Scenario::Empty:
            return "empty";
        case M1Scenario::FirstStream:
            return "first";
        case M1Scenario::SecondStream:
            return "second";
        case M1Scenario::MonthChange:
            return "month";
        case M1Scenario::YearChange:
            return "year";
        case M1Scenario::FullImage:
            return "full";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

void LoadScenario(M1Device& device, M1Scenario scenario) {
    switch (scenario) {
        case M1Scenario::Empty:
            // Both stream starts, 8 and 9, point at blocks that Header left zero.
            Header(device, 8, 9, 2025);
            return;
        case M1Scenario::FirstStream: {
            Header(device, 8, 20, 2025);
            FirstStreamOf2025(device);
            return;
        }
        case M1Scenario::SecondStream: {
            Header(device, 8, 20, 2025);
            FirstStreamOf2025(device);
            StreamWriter second(device, 20);
            // The six records fill blocks 20 and 21; the marker links block 22.
            second.Put(MarkerRecord(2025, 3, 22, 1));
            second.Put(ReadingRecord(10, 9, 10, 131, 84, 77), kReadingFlags);
            second.Put(ReadingRecord(10, 10, 0, 127, 81, 70),
                       kReadingFlags);                       // the time of first-stream slot 6
            second.Put(EventRecord(10, 12, 5, 0x21, 0x05));  // kind 4
            second.Put(EventRecord(10, 14, 30, 0x33, 0));    // kind 5
            second.Put(ReadingRecord(10, 18, 15, 140, 90, 82),
                       kReadingFlags);  // after the first stream's end
            return;
        }
        case M1Scenario::MonthChange:
            Header(device, 8, 18, 2025);
            MonthEnd(device, 2025, 3, 31, false);
            return;
        case M1Scenario::YearChange:
            Header(device, 8, 18, 2027);
            MonthEnd(device, 2027, 12, 31, true);
            return;
        case M1Scenario::FullImage: {
            // The second stream's start lies one past the image.
            Header(device, 8, 248, 2025);
            StreamWriter first(device, 8);
            first.Put(MarkerRecord(2025, 6, 0, 0));
            Minutes t{1, 0, 0};
            // Stops once the next record would go to block 248: blocks 8-247 hold 240 x 3 = 720
            // records, the marker and 719 readings five minutes apart from 1 June 00:00.
            for (int i = 0; first.Block() <= 247; ++i, t = Step(t, 5))
                first.Put(NthReading(t, i), kReadingFlags);
            return;
        }
    }
}

}  // namespace m1sim
