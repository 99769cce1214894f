/*
 * Tests how a blood-pressure reading is kept and read back. A TBPRec is packed into a 16-byte
 * stored record, given a checksum in its last byte and written as hex. Hex text is turned back
 * into bytes along with a validity check. Further tests cover the in-memory byte layout, MAP
 * rounding, year expansion, and how first-generation records become readings or events. A final
 * test covers how a reading's date and time become a day number.
 */
#include "core/studyfile/BPRec.h"
#include "core/studyfile/MonitorConfigRecords.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/RecordHex.h"
#include "core/text/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

// The reading the format's examples use: 120/80, HR 70, MAP 93, 10:30 on 06/15/05.
TBPRec SampleReading() {
    TBPRec r;
    r.Sys = 120;
    r.Dia = 80;
    r.HR = 70;
    r.MAP = 93;
    r.Hour = 10;
    r.Minute = 30;
    r.Month = 6;
    r.Day = 15;
    r.Year = 5;
    return r;
}

// Bytes 1 to 15 of the sample's stored record, two hex digits each; the last pair is the checksum
// 0x52.
const char* const kSampleHex = "007850465D0A1E060F050000000052";

// Each size n gives 2 × (n − 1) characters, for example 16 → 30 and 109 → 216, because byte 0 is
// left out of the text.
TEST(RecordHex, LengthsAndRoundTripsForEveryRecordSize) {
    struct Case {
        std::size_t n;
        std::size_t chars;
    };
    for (const Case c : {Case{16, 30}, Case{93, 184}, Case{83, 164}, Case{109, 216}}) {
        std::vector<uint8_t> record(c.n);
        // Fills the record with a byte pattern so that a shifted or dropped byte would show as a
        // mismatch.
        for (std::size_t i = 0; i < c.n; ++i) record[i] = static_cast<uint8_t>(i * 37 + 11);
        // Without a matching checksum, HexToRecord would report the round trip as not valid.
        SetRecordChecksum(record);
        const std::string hex = RecordToHex(record);
        EXPECT_EQ(hex.size(), c.chars) << c.n;

        // The 0xEE fill shows that HexToRecord leaves byte 0 as it was.
        std::vector<uint8_t> back(c.n, 0xEE);
        RecordCheck check = HexToRecord(hex, back);
        EXPECT_TRUE(check.Valid) << c.n;
        EXPECT_EQ(back[0], 0xEE) << "byte 0 is never stored";
        EXPECT_TRUE(std::equal(record.begin() + 1, record.end(), back.begin() + 1)) << c.n;

        std::string lower = hex;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::vector<uint8_t> fromLower(c.n);
        EXPECT_TRUE(HexToRecord(lower, fromLower).Valid) << c.n;
        EXPECT_TRUE(std::equal(record.begin() + 1, record.end(), fromLower.begin() + 1)) << c.n;
    }
}

// PackBPRec only places the fields; SetRecordChecksum must run before the hex form carries the
// 0x52 that ends kSampleHex.
TEST(RecordHex, TheSampleReadingEncodesWithItsChecksum) {
    StoredBPRec stored = PackBPRec(SampleReading());
    SetRecordChecksum(stored);
    EXPECT_EQ(stored[15], 0x52);
    EXPECT_EQ(RecordToHex(stored), kSampleHex);
}

// A wrong length still returns a check rather than throwing. Computed stays 0x52 in every case.
// Stored is 0 when the last pair is cut, and 0x52 when extra characters follow a whole record.
TEST(RecordHex, WrongLengthsAreChecksumFailuresAndNeverReadPastTheRecord) {
    const std::string good = kSampleHex;
    struct Case {
        std::string text;
        uint8_t stored;
    };
    // 29: the checksum pair is cut (missing byte 0); 31 and 32: a valid record with extra characters.
    for (const Case& c : {Case{good.substr(0, 29), 0}, Case{good + "5", 0x52}, Case{good + "FF", 0x52}}) {
        StoredBPRec stored{};
        const RecordCheck check = HexToRecord(c.text, stored);
        EXPECT_FALSE(check.Valid) << c.text.size();
        EXPECT_EQ(check.Stored, c.stored) << c.text.size();
        EXPECT_EQ(check.Computed, 0x52) << c.text.size();
    }
}

TEST(RecordHex, ANonHexPairIsAConversionError) {
    StoredBPRec stored{};
    std::string text = kSampleHex;
    // Characters 4 and 5 are the pair for byte 3.
    text.replace(4, 2, "ZZ");
    EXPECT_THROW(HexToRecord(text, stored), EConvertError);
}

TEST(BPRec, UnpackingRestoresHighSystolicAndPackingKeepsLowBytes) {
    StoredBPRec stored{};
    // Byte 2 holds only the low byte of the systolic. A low byte of 4 under a diastolic of 100
    // reads back as 256 + 4 = 260, while 120 over 80 stays 120.
    stored[2] = 4;  // 260 stored by its low byte
    stored[3] = 100;
    EXPECT_EQ(UnpackBPRec(stored).Sys, 260);
    stored[2] = 120;
    stored[3] = 80;
    EXPECT_EQ(UnpackBPRec(stored).Sys, 120);

    TBPRec r = SampleReading();
    r.Sys = 260;
    r.Dia = 100;
    r.Spare = 9;
    r.Status = 3;
    // Packing puts Spare in byte 0, the systolic's low byte in byte 2 and Status in byte 14.
    const StoredBPRec packed = PackBPRec(r);
    EXPECT_EQ(packed[0], 9);
    EXPECT_EQ(packed[2], 4);
    EXPECT_EQ(packed[14], 3);
    EXPECT_EQ(UnpackBPRec(packed).Sys, 260);
}

// ToBytes is a different layout from the stored record. Sys takes two bytes, low first (0x0102 →
// 0x02, 0x01). Status and Checksum end up at bytes 18 and 19, and FromBytes must restore an equal
// record.
TEST(BPRec, ByteLayoutIsLittleEndianInFieldOrder) {
    TBPRec r = SampleReading();
    r.Sys = 0x0102;
    r.Flags = 0xAA;
    r.Status = 2;
    r.Checksum = 0x52;
    const auto bytes = r.ToBytes();
    EXPECT_EQ(bytes[1], 0xAA);
    EXPECT_EQ(bytes[2], 0x02);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(bytes[4], 80);
    EXPECT_EQ(bytes[10], 10);
    EXPECT_EQ(bytes[14], 5);
    EXPECT_EQ(bytes[18], 2);
    EXPECT_EQ(bytes[19], 0x52);
    EXPECT_EQ(TBPRec::FromBytes(bytes), r);
}

// Worked values: 120/80 gives 280/3 = 93.33 → 93; 121/80 gives 93.67 → 94; 2/0 gives 0.67 → 1;
// 399/299 gives 997/3 = 332.33 → 332.
TEST(BPRec, MapIsComputedHalfToEven) {
    struct Case {
        uint16_t sys, dia, map;
    };
    // (Sys + 2 Dia) / 3 is never a tie: its fraction is 0, 1/3 or 2/3.
    for (const Case c : {Case{120, 80, 93}, Case{121, 80, 94}, Case{122, 80, 94}, Case{0, 0, 0},
                         Case{1, 0, 0}, Case{2, 0, 1}, Case{260, 100, 153}, Case{399, 299, 332}})
        EXPECT_EQ(ReadingMAP(c.sys, c.dia), c.map) << c.sys << "/" << c.dia;
    // Nearest in whole numbers: adding 1 before dividing by 3 rounds 2/3 up and 1/3 down.
    for (uint16_t sys = 0; sys < 400; sys += 7)
        for (uint16_t dia = 0; dia < 300; dia += 11)
            EXPECT_EQ(ReadingMAP(sys, dia), (sys + 2 * dia + 1) / 3) << sys << "/" << dia;
}

// Two-digit years 0–90 become 20xx and 91–99 become 19xx; values of 100 and above pass through
// unchanged.
TEST(BPRec, YearsFlagsAndErrorBits) {
    EXPECT_EQ(ExpandYear(5), 2005);
    EXPECT_EQ(ExpandYear(90), 2090);
    EXPECT_EQ(ExpandYear(91), 1991);
    EXPECT_EQ(ExpandYear(105), 105);

    EXPECT_EQ(ReadingFlagLetters(6), "r+");
    EXPECT_EQ(ReadingFlagLetters(15), "rt-+");
    EXPECT_EQ(ReadingFlagLetters(0), "");

    EXPECT_EQ(ErrorBitsText(6), "2,2");
    EXPECT_EQ(ErrorBitsText(0), "");
    EXPECT_EQ(ErrorBitsText(255), "1,2,2,3,4,5,6,7");
    EXPECT_EQ(ErrorBitsText(128), "7");
}

// Kind and Stream decide whether a record is taken and what Flags, Code and Status it gets. Date
// markers and time slots are refused. Readings are taken, with Flags 4 when Stream is 0. Event 1
// is taken when ValueC is 144 but not when it is 4. The other fields are filled even when the
// record is refused.
TEST(BPRec, FirstGenerationRecordsBecomeReadingsAndEvents) {
    TM1DecodedRecord m;
    m.Year = 2005;
    m.Month = 6;
    m.Day = 15;
    m.Hour = 10;
    m.Minute = 30;
    m.ValueA = 121;
    m.ValueB = 80;
    m.ValueC = 70;

    struct Case {
        uint8_t kind;
        uint8_t stream;
        uint16_t c;
        bool taken;
        uint8_t flags, code, status;
    };
    const Case cases[] = {
        {m1kDateMarker, 1, 70, false, 0, 0, 0}, {m1kTimeSlot, 1, 70, false, 0, 0, 0},
        {m1kReading, 1, 70, true, 0, 0, 0},     {m1kReading, 0, 70, true, 4, 0, 0},
        {m1kEvent1, 1, 144, true, 0, 1, 3},     {m1kEvent1, 1, 4, false, 0, 1, 3},
        {m1kEvent2, 1, 70, true, 0, 2, 3},      {9, 0, 70, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        m.Kind = c.kind;
        m.Stream = c.stream;
        m.ValueC = c.c;
        TBPRec r;
        EXPECT_EQ(TQuelvinProFile::Merlo1RecordToBPRec(m, r), c.taken) << int(c.kind);
        EXPECT_EQ(r.Flags, c.flags) << int(c.kind);
        EXPECT_EQ(r.Code, c.code) << int(c.kind);
        EXPECT_EQ(r.Status, c.status) << int(c.kind);
        EXPECT_EQ(r.Sys, 121);
        // MAP comes from ReadingMAP(121, 80) = 281/3 = 93.67 → 94, and the year is stored as 2005
        // → 5.
        EXPECT_EQ(r.MAP, 94);
        EXPECT_EQ(r.Year, 5);
        EXPECT_EQ(r.HR, c.c);
    }
}

// A month of 0, 30 February and hour 24 each give 0 instead of a day number.
TEST(BPRec, ReadingTimesAreZeroWhenImpossible) {
    // 06/15/2005 is day 38518 after 12/30/1899; 10:30 is 0.4375 of a day.
    EXPECT_DOUBLE_EQ(TQuelvinProFile::EncodeReadingTime(5, 6, 15, 10, 30), 38518.4375);
    EXPECT_EQ(TQuelvinProFile::EncodeReadingTime(5, 0, 15, 10, 30), 0);
    EXPECT_EQ(TQuelvinProFile::EncodeReadingTime(5, 2, 30, 10, 30), 0);
    EXPECT_EQ(TQuelvinProFile::EncodeReadingTime(5, 6, 15, 24, 0), 0);
}

}  // namespace
