// The two record streams of a first-generation memory image merged into readings by time.
#include "monitor/merlo1/M1Codec.h"
#include "monitor/merlo1/Merlo1Object.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quelvin;

namespace {

// Tests how TMerlo1Object merges the two record streams of a TM1Memory image into one walk ordered
// by time. Each test writes date markers and time slots through EncodeRecordAt and raw readings
// through PutReading, then either walks with FirstReading and NextReading until a record of kind
// m1kEmpty or counts with ReadingCount. Each stream takes its year and month from its last date
// marker. SetUp fixes the present time at 1 June 2025 and starts the streams at blocks 8 and 20.
TM1DecodedRecord Marker(int year, int month) {
    TM1DecodedRecord r;
    r.Kind = m1kDateMarker;
    r.Year = static_cast<uint16_t>(year);
    r.Month = static_cast<uint16_t>(month);
    r.MarkerByte0 = 33;
    r.MarkerByte4 = 1;
    return r;
}

// A reading's five bytes written straight into the image (the encoder writes only slots and markers).
void PutReading(TM1Memory& image, int block, int slot, int day, int hour, int minute, int sys, int dia,
                int rate, uint8_t flags = 0) {
    TM1BlockData& data = image.Block(block).Data;
    // Day, hour and minute share one 16-bit word, with the minute in the low six bits and the hour
    // in the next five. Day 10 at 09:00 gives 10*2048 + 9*64 = 21056, stored high byte first as
    // 0x52 then 0x40.
    const auto word = static_cast<uint16_t>(day * 2048 + hour * 64 + minute);
    // Byte 0 of a block holds the flags, and each of the three slots takes five bytes after it, so
    // slot 2 starts at byte 11.
    const size_t at = 1 + 5 * static_cast<size_t>(slot);
    data[at] = static_cast<uint8_t>(word >> 8);
    data[at + 1] = static_cast<uint8_t>(word & 0xFF);
    data[at + 2] = static_cast<uint8_t>(dia);
    // The systolic value is stored as its excess over the diastolic, so 120 over 80 stores 40.
    data[at + 3] = static_cast<uint8_t>(sys - dia);
    data[at + 4] = static_cast<uint8_t>(rate);
    // Each slot owns two flag bits. Flags 2 for slot 1 ORs in 8 and leaves the other slots' bits
    // as they were.
    data[0] = static_cast<uint8_t>(data[0] | flags << (2 * slot));
}

struct Seen {
    uint8_t Kind;
    uint8_t Stream;
    int Hour, Minute;
    bool operator==(const Seen&) const = default;
};

// Collects the kind, stream and time of every record the merge yields. The cap at 2001 entries
// turns a walk that never reaches an empty record into a failed comparison rather than an endless
// loop.
std::vector<Seen> Walk(TMerlo1Object& link) {
    std::vector<Seen> seen;
    TM1DecodedRecord r;
    for (link.FirstReading(r); r.Kind != m1kEmpty; link.NextReading(r)) {
        seen.push_back({r.Kind, r.Stream, r.Hour, r.Minute});
        if (seen.size() > 2000) break;
    }
    return seen;
}

class M1Merge : public ::testing::Test {
protected:
    void SetUp() override {
        link.SetPresentTime([] { return EncodeDate(2025, 6, 1); });
        TM1Memory& image = link.Image();
        image.SetFirstStreamStart(8);
        image.SetSecondStreamStart(20);
    }
    TMerlo1Object link;
};

}  // namespace

TEST_F(M1Merge, ByTimeWithTheSecondStreamFirstOnEqualTimes) {
    TM1Memory& image = link.Image();
    image.EncodeRecordAt(8, 0, Marker(2025, 3));
    PutReading(image, 8, 1, 10, 9, 0, 120, 80, 70, 2);
    TM1DecodedRecord slot;
    slot.Kind = m1kTimeSlot;
    slot.Day = 10;
    slot.Hour = 10;
    slot.Minute = 0;
    image.EncodeRecordAt(8, 2, slot);  // clears the block's flags
    // Block 9 slot 0 follows block 8's slot 2, because a stream runs on into the next block.
    PutReading(image, 9, 0, 10, 11, 0, 125, 82, 71);

    image.EncodeRecordAt(20, 0, Marker(2025, 3));
    PutReading(image, 20, 1, 10, 9, 0, 130, 85, 75);  // the first stream's 09:00
    PutReading(image, 20, 2, 10, 10, 30, 131, 86, 76);

    // Records from the stream at block 20 carry Stream 0 and those from block 8 carry Stream 1. On
    // the equal 09:00 times the block-20 reading comes first. The 10:00 time slot is walked but
    // not counted, hence four readings.
    const std::vector<Seen> expected = {
        {m1kReading, 0, 9, 0},   {m1kReading, 1, 9, 0},  {m1kTimeSlot, 1, 10, 0},
        {m1kReading, 0, 10, 30}, {m1kReading, 1, 11, 0},
    };
    EXPECT_EQ(Walk(link), expected);
    EXPECT_EQ(link.ReadingCount(), 4);

    TM1DecodedRecord r;
    link.FirstReading(r);
    EXPECT_EQ(r.Year, 2025);
    EXPECT_EQ(r.Month, 3);
    // ValueA is the systolic rebuilt from the stored difference: 85 + 45 = 130.
    EXPECT_EQ(r.ValueA, 130);
    EXPECT_EQ(r.ValueB, 85);
    EXPECT_EQ(r.ValueC, 75);
    EXPECT_DOUBLE_EQ(TMerlo1Object::RecordTime(r), EncodeDate(2025, 3, 10) + EncodeTime(9, 0, 0, 0));
}

// With both streams at block 8 and nothing but markers up to the last block, the walk runs through
// every block and yields nothing.
TEST_F(M1Merge, AMarkerOnlyStreamToBlock247EndsCleanly) {
    TM1Memory& image = link.Image();
    for (int b = 8; b <= kM1LastBlock; ++b) {
        for (int s = 0; s < 3; ++s) image.EncodeRecordAt(b, s, Marker(2025, 3));
    }
    image.SetSecondStreamStart(8);
    EXPECT_TRUE(Walk(link).empty());
    EXPECT_EQ(link.ReadingCount(), 0);
}

TEST_F(M1Merge, StreamsWithoutAnEmptyRecordOrStartingPastTheImageEnd) {
    TM1Memory& image = link.Image();
    image.EncodeRecordAt(8, 0, Marker(2025, 3));
    for (int b = 8; b <= kM1LastBlock; ++b) {
        for (int s = b == 8 ? 1 : 0; s < 3; ++s) PutReading(image, b, s, 10, 9, 0, 120, 80, 70);
    }
    image.SetSecondStreamStart(250);  // past block 247: reads as empty
    // Blocks 8 to 247 hold 240 * 3 slots; less the one marker, that makes 719 readings. A stream
    // with no empty record ends at the image's last block.
    EXPECT_EQ(link.ReadingCount(), 240 * 3 - 1);
    // Only the start's low byte is a block number: 0x0114 is block 20, whose records are readings here too.
    image.SetSecondStreamStart(0x0114);
    // Blocks 20 to 247 add 228 * 3 = 684 readings to the 719.
    EXPECT_EQ(link.ReadingCount(), 240 * 3 - 1 + 228 * 3);
}

TEST_F(M1Merge, StreamYearsAndMonthsCarryOverAndStartAsZero) {
    TM1Memory& image = link.Image();
    PutReading(image, 8, 0, 10, 9, 0, 120, 80, 70);  // before any marker
    TM1DecodedRecord r;
    link.FirstReading(r);
    EXPECT_EQ(r.Year, 0);
    // Before any marker the year is 0, and RecordTime gives 0.0 rather than a date.
    EXPECT_EQ(TMerlo1Object::RecordTime(r), 0.0);

    image.EncodeRecordAt(8, 0, Marker(2025, 3));
    PutReading(image, 8, 1, 10, 9, 0, 120, 80, 70);
    link.FirstReading(r);
    EXPECT_EQ(r.Month, 3);

    // The next download's stream without a marker keeps March 2025.
    image.Clear();
    image.SetFirstStreamStart(8);
    image.SetSecondStreamStart(20);
    PutReading(image, 8, 0, 11, 9, 0, 120, 80, 70);
    // The marker state outlives Clear of the image, so a stream without a marker goes on with the
    // last year and month.
    link.FirstReading(r);
    EXPECT_EQ(r.Year, 2025);
    EXPECT_EQ(r.Month, 3);
}

TEST_F(M1Merge, EmptyStreamsCountNothing) {
    // An image with nothing written reads as two empty streams.
    EXPECT_EQ(link.ReadingCount(), 0);
}

TEST_F(M1Merge, MarkerYearsFollowThePresent) {
    link.SetPresentTime([] { return EncodeDate(2028, 1, 5); });
    TM1Memory& image = link.Image();
    TM1DecodedRecord december = Marker(2027, 12);
    image.EncodeRecordAt(8, 0, december);
    PutReading(image, 8, 1, 31, 23, 40, 120, 80, 70);
    // The month is written as 65 and reads back as 1. The December marker keeps 2027 although the
    // present is in 2028.
    TM1DecodedRecord january = Marker(2028, 1 + 64);
    image.EncodeRecordAt(8, 2, january);
    PutReading(image, 9, 0, 1, 0, 0, 120, 80, 70);
    TM1DecodedRecord r;
    link.FirstReading(r);
    EXPECT_EQ(r.Year, 2027);
    EXPECT_EQ(r.Month, 12);
    link.NextReading(r);
    EXPECT_EQ(r.Year, 2028);
    EXPECT_EQ(r.Month, 1);
}
