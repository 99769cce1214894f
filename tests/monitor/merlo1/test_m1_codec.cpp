// The first-generation wire commands and record format, against bytes written out from the protocol's
// description.
#include "monitor/merlo1/M1Codec.h"
#include "monitor/merlo1/M1Memory.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

using namespace quelvin;
using testsupport::HexBytes;
using testsupport::ToHex;

// The command is 'R', 'D', a zero byte and the block number. With zero data, the reply checksum is
// the command's sum: 0x52 + 0x44 + 0x00 + 0x05 = 0x9B.
TEST(M1Codec, ReadCommandAndItsReplyChecksum) {
    const std::vector<uint8_t> command = M1ReadCommand(5);
    EXPECT_EQ(ToHex(command), "52440005");
    const std::array<uint8_t, 16> zeros{};
    EXPECT_EQ(M1ReplyChecksum(command, zeros), 0x9B);
    EXPECT_EQ(ToHex(M1ReadInfoCommand()), "52590000");
}

TEST(M1Codec, WriteCommandsCarryTheSumOfTheTwentyBytesBefore) {
    TM1BlockData data{};
    // Data bytes 0 to 15 show in order in the hex, between the four command bytes and the
    // checksum.
    std::iota(data.begin(), data.end(), uint8_t{0});
    // 'W' + 'R' + 8 + (0 + ... + 15) = 0x57 + 0x52 + 0x08 + 0x78 = 0x121
    EXPECT_EQ(ToHex(M1WriteCommand(8, data)), "57520008000102030405060708090A0B0C0D0E0F29");
    // 'W' + 'Y' + 0 + 0x78 = 0x128
    EXPECT_EQ(ToHex(M1WriteInfoCommand(data)), "57590000000102030405060708090A0B0C0D0E0F28");
}

TEST(M1Codec, WakeUpStringIs26UThenA) {
    const std::vector<uint8_t> command = M1WakeUpCommand();
    EXPECT_EQ(std::string(command.begin(), command.end()), std::string(26, 'U') + "A??");
}

TEST(M1Codec, TimeWord) {
    // The word packs day, hour and minute in 5, 5 and 6 bits from the top: 0x7A9E = 01111 01010
    // 011110, giving 15, 10 and 30.
    const TM1TimeWord time = DecodeTimeWord(0x7A9E);
    EXPECT_EQ(time.Day, 15);
    EXPECT_EQ(time.Hour, 10);
    EXPECT_EQ(time.Minute, 30);
}

namespace {

struct KindCase {
    const char* Record;
    uint8_t Kind;
    uint16_t Day, Hour, Minute, A, B, C, Month;
};

}  // namespace

// The kinds are told apart by which of bytes 2 to 4 are zero. For a reading, ValueA is byte 2 plus
// byte 3, ValueB is byte 2 and ValueC is byte 4; the flags passed in come back in every record.
TEST(M1Codec, KindTable) {
    const KindCase cases[] = {
        {"0000000000", m1kEmpty, 0, 0, 0, 0, 0, 0, 0},
        {"7A9E000000", m1kTimeSlot, 15, 10, 30, 0, 0, 0, 0},
        // Day 0, byte 2 = 0 and byte 3 = 0x13: a marker for March, whatever its time word's low bits say.
        {"0021001301", m1kDateMarker, 0, 0, 0, 0, 0, 0, 3},
        {"7A9E500042", m1kEvent1, 15, 10, 30, 0, 0x50, 0x42, 0},
        {"7A9E500000", m1kEvent2, 15, 10, 30, 0, 0x50, 0, 0},
        {"7A9E503C48", m1kReading, 15, 10, 30, 0x50 + 0x3C, 0x50, 0x48, 0},
        // A reading's byte 4 may be 0 (no pulse) and its byte 3 set: still a reading.
        {"7A9E503C00", m1kReading, 15, 10, 30, 0x50 + 0x3C, 0x50, 0, 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.Record);
        const std::vector<uint8_t> bytes = HexBytes(c.Record);
        const TM1DecodedRecord r = DecodeM1Record(std::span<const uint8_t, 5>(bytes.data(), 5), 2, 2025);
        EXPECT_EQ(r.Kind, c.Kind);
        EXPECT_EQ(r.Day, c.Day);
        EXPECT_EQ(r.Hour, c.Hour);
        EXPECT_EQ(r.Minute, c.Minute);
        EXPECT_EQ(r.ValueA, c.A);
        EXPECT_EQ(r.ValueB, c.B);
        EXPECT_EQ(r.ValueC, c.C);
        EXPECT_EQ(r.Month, c.Month);
        EXPECT_EQ(r.Flags, 2u);
    }
}

TEST(M1Codec, DateMarkerKeepsItsBytesZeroAndFour) {
    const std::vector<uint8_t> bytes = HexBytes("0721001306");
    // The marker's year comes from the present year and byte 3, as the next test works through.
    const TM1DecodedRecord r = DecodeM1Record(std::span<const uint8_t, 5>(bytes.data(), 5), 0, 2025);
    ASSERT_EQ(r.Kind, m1kDateMarker);
    EXPECT_EQ(r.MarkerByte0, 0x07);
    EXPECT_EQ(r.MarkerByte4, 0x06);
    EXPECT_EQ(r.Year, 2025);
}

TEST(M1Codec, MarkerYearIsTheLatestYearNotAfterThePresentWithThoseTwoBits) {
    struct Case {
        uint8_t Byte3;
        int Present;
        uint16_t Year, Month;
    };
    // Byte 3's low nibble is the month, and bits 4 and 5 are the year mod 4: 0x3C gives month 12
    // and 3, and the latest year up to 2028 that is 3 mod 4 is 2027; 0x03 with 2025 gives 2024.
    const Case cases[] = {
        {0x3C, 2028, 2027, 12},
        {0x41, 2028, 2028, 1},  // bit 6 is the builder's January flag: not part of the year
        {0x13, 2025, 2025, 3},
        {0x03, 2025, 2024, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Byte3);
        const std::array<uint8_t, 5> bytes = {0x00, 0x21, 0x00, c.Byte3, 0x01};
        const TM1DecodedRecord r = DecodeM1Record(bytes, 0, c.Present);
        EXPECT_EQ(r.Kind, m1kDateMarker);
        EXPECT_EQ(r.Year, c.Year);
        EXPECT_EQ(r.Month, c.Month);
    }
}

TEST(M1Codec, EncodeSlotAndMarkerAndClearTheFlagByte) {
    TM1BlockData block{};
    // The 0xFF fill shows which bytes get written: byte 0, the flag byte, is cleared, and the
    // records take five bytes each from position 1.
    block.fill(0xFF);
    TM1DecodedRecord slot;
    slot.Kind = m1kTimeSlot;
    slot.Day = 15;
    slot.Hour = 10;
    slot.Minute = 30;
    EncodeM1Record(block, 0, slot);
    TM1DecodedRecord marker;
    marker.Kind = m1kDateMarker;
    marker.Year = 2028;
    // Month 1 plus 64 sets bit 6, and 2028 mod 4 is 0, so byte 3 comes out 0x41.
    marker.Month = 1 + 64;
    marker.MarkerByte0 = 33;
    marker.MarkerByte4 = 1;
    EncodeM1Record(block, 1, marker);
    TM1DecodedRecord other;
    other.Kind = m1kReading;
    other.ValueA = 120;
    // A reading is not written as such: its five bytes come out as zeros.
    EncodeM1Record(block, 2, other);
    EXPECT_EQ(ToHex(block),
              "00"
              "7A9E000000"
              "0021004101"
              "0000000000");
}

TEST(M1Codec, RecordTimeIsZeroForAnImpossibleDate) {
    TM1DecodedRecord r;
    r.Year = 2025;
    r.Month = 3;
    r.Day = 15;
    r.Hour = 10;
    r.Minute = 30;
    // RecordTime is the date plus the time of day; an impossible year or hour gives 0.0.
    EXPECT_DOUBLE_EQ(RecordTime(r), EncodeDate(2025, 3, 15) + EncodeTime(10, 30, 0, 0));
    r.Year = 0;
    EXPECT_EQ(RecordTime(r), 0.0);
    r.Year = 2025;
    r.Hour = 24;
    EXPECT_EQ(RecordTime(r), 0.0);
}

TEST(M1Codec, InformationSummaryFromInfoAndHeader) {
    const std::vector<uint8_t> info = HexBytes("0102 0304 050607 0000 09 000000000000");
    const std::vector<uint8_t> header = HexBytes("0008 0022 01 00 00 AA 0200 05DE 0000 0000");
    TM1BlockData infoBlock{};
    TM1BlockData headerBlock{};
    std::copy(info.begin(), info.end(), infoBlock.begin());
    std::copy(header.begin(), header.end(), headerBlock.begin());
    // Awake word 0x0200 = 8:00 -> 800 = 0x0320; asleep word 0x05DE = 23:30 -> 2330 = 0x091A.
    EXPECT_EQ(ToHex(BuildM1InfoSummary(infoBlock, headerBlock)),
              "0201"
              "0403"
              "07060500"
              "09"
              "0800"
              "2200"
              "0100"
              "0000"
              "DC00"
              "2003"
              "1A09");
}

TEST(M1Codec, ClockBytesAreBcdOfYearModFourToSecond) {
    TM1BlockData info{};
    info.fill(0x77);
    // 2027 mod 4 = 3 leads, then month, day, hour, minute and second, each in BCD, over the last
    // six of the sixteen bytes; the first ten keep 0x77.
    EncodeM1Clock(info, EncodeDate(2027, 12, 31) + EncodeTime(23, 59, 58, 0));
    EXPECT_EQ(ToHex(info),
              "77777777777777777777"
              "031231235958");
}
