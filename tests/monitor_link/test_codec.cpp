// The wire codec: known-answer vectors for the record CRC, packed BCD and both frame forms, the record
// decoders and the values read out of replies. The simulator builds its frames and records with this same
// code, so only these literal bytes would catch a fault in it: keep them written out, never computed.

#include "monitor_link/Bcd.h"
#include "monitor_link/FrameParser.h"
#include "monitor_link/MonitorValues.h"
#include "monitor_link/RecordCrc.h"
#include "monitor_link/RecordDecoders.h"
#include "monitor_link/WireFrame.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

using m2link::Bytes;

using testsupport::HexBytes;

// The array starts zeroed, so a hex string shorter than seven bytes leaves trailing zeros.
std::array<uint8_t, 7> Seven(const std::string& text) {
    const Bytes b = HexBytes(text);
    std::array<uint8_t, 7> out{};
    std::copy(b.begin(), b.end(), out.begin());
    return out;
}

TEST(Codec, KnownAnswerVectors) {
    const std::string digits = "123456789";
    const Bytes ascii(digits.begin(), digits.end());
    // "123456789" is the usual CRC check input. The default start gives 0x0B, and passing 0 as the
    // second argument gives 0xA1.
    EXPECT_EQ(m2link::RecordCrc8(ascii), 0x0B);
    EXPECT_EQ(m2link::RecordCrc8(ascii, 0), 0xA1);

    struct RecordCase {
        const char* body;
        uint8_t crc;
    } records[] = {
        {"78 50 5D 48 9F 05 00", 0x07},  // 120/80, MAP 93, HR 72, 23:59
        {"0A 50 8E 3C C2 81 21", 0x1A},  // 07:30, flags 0x80, code 0x21
        {"07 00 00 00 05 00 00", 0x80},  // schedule 07:00
        {"22 00 00 00 03 01 00", 0xB3},  // schedule 22:00 asleep
        {"24 00 00 00 80 00 00", 0x7F},  // empty schedule entry
        {"10 30 00 00 02 10 10", 0x2E},  // timestamp 10:30, 10 Feb 2010
    };
    // SealRecord puts the CRC in byte 7 after the seven body bytes, and RecordCrcGood must accept
    // each sealed record.
    for (const auto& c : records) {
        const auto sealed = m2link::SealRecord(Seven(c.body));
        EXPECT_EQ(sealed[7], c.crc) << c.body;
        EXPECT_TRUE(m2link::RecordCrcGood(sealed)) << c.body;
    }

    // In every frame vector here, all bytes including the 0x3A or 0x3E lead sum to 0 modulo 256,
    // e.g. 3A+34+04+00+8E = 0x100. The monitor form's second byte is the payload length plus 3,
    // e.g. 04 for one byte and 0B for eight.
    struct FrameCase {
        Bytes frame;
        const char* expected;
    } frames[] = {
        {m2link::EncodeHostFrame(HexBytes("00")), "3A 00 C6"},
        {m2link::EncodeHostFrame(HexBytes("34 04 00")), "3A 34 04 00 8E"},
        {m2link::EncodeHostFrame(HexBytes("34 05 00")), "3A 34 05 00 8D"},
        {m2link::EncodeHostFrame(HexBytes("34 06 00")), "3A 34 06 00 8C"},
        {m2link::EncodeHostFrame(HexBytes("79 02 07")), "3A 79 02 07 44"},
        {m2link::EncodeHostFrame(HexBytes("10 44 07")), "3A 10 44 07 6B"},
        {m2link::EncodeHostFrame(HexBytes("7E 21 00 00")), "3A 7E 21 00 00 27"},
        {m2link::EncodeHostFrame(HexBytes("34 45 45")), "3A 34 45 45 08"},
        {m2link::EncodeMonitorFrame(HexBytes("4B")), "3E 04 4B 73"},
        {m2link::EncodeMonitorFrame(HexBytes("4F")), "3E 04 4F 6F"},
        {m2link::EncodeMonitorFrame(HexBytes("42")), "3E 04 42 7C"},
        {m2link::EncodeMonitorFrame(HexBytes("3F")), "3E 04 3F 7F"},
        {m2link::EncodeMonitorFrame(HexBytes("2C 01")), "3E 05 2C 01 90"},
        {m2link::EncodeMonitorFrame(HexBytes("4D 32 20 32 2E 35 32")), "3E 0A 4D 32 20 32 2E 35 32 52"},
        {m2link::EncodeMonitorFrame(HexBytes("78 50 5D 48 9F 05 00 07")), "3E 0B 78 50 5D 48 9F 05 00 07 9F"},
    };
    for (const auto& c : frames) EXPECT_EQ(c.frame, HexBytes(c.expected)) << c.expected;

    // The engine's reading side of the same monitor frames, from literal bytes to literal payloads.
    struct ParseCase {
        const char* frame;
        const char* payload;
    } parsed[] = {
        {"3E 04 4B 73", "4B"},
        {"3E 05 2C 01 90", "2C 01"},
        {"3E 0A 4D 32 20 32 2E 35 32 52", "4D 32 20 32 2E 35 32"},
        {"3E 0B 78 50 5D 48 9F 05 00 07 9F", "78 50 5D 48 9F 05 00 07"},
        {"3E 03 4B 74", "4B"},  // LEN below 4 carries one byte
    };
    // ParseFrame must remove the whole frame from the buffer, leaving it empty, and hand back only
    // the payload between the length byte and the check byte.
    for (const auto& c : parsed) {
        Bytes buffer = HexBytes(c.frame);
        Bytes payload;
        EXPECT_EQ(m2link::ParseFrame(buffer, payload), m2link::FrameResult::Good) << c.frame;
        EXPECT_EQ(payload, HexBytes(c.payload)) << c.frame;
        EXPECT_TRUE(buffer.empty()) << c.frame;
    }
}

// Each of the 64 bits of the sealed eight-byte record is flipped in turn. The CRC over the damaged
// record must never come out 0, the value a good record gives.
TEST(Codec, EverySingleBitFlipInAGoodRecordIsCaught) {
    const auto good = m2link::SealRecord(Seven("78 50 5D 48 9F 05 00"));
    for (size_t bit = 0; bit < 64; ++bit) {
        auto flipped = good;
        // Bit 13, for example, flips bit 5 of byte 1.
        flipped[bit / 8] = static_cast<uint8_t>(flipped[bit / 8] ^ (1u << (bit % 8)));
        EXPECT_NE(m2link::RecordCrc8(flipped), 0) << "bit " << bit;
    }
}

TEST(Codec, BcdBothWays) {
    struct Case {
        unsigned n;
        uint8_t bcd;
    } cases[] = {
        {0, 0x00}, {7, 0x07}, {10, 0x10}, {24, 0x24}, {31, 0x31}, {59, 0x59}, {99, 0x99},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m2link::ToBcd(c.n), c.bcd) << c.n;
        EXPECT_EQ(m2link::FromBcd(c.bcd), c.n) << c.n;
    }
    // 123 keeps only its last two digits, 23, giving 0x23.
    EXPECT_EQ(m2link::ToBcd(123), 0x23) << "taken modulo 100";
    // 0x1F is read as 1 × 10 + 15 = 25, with no check on the low digit.
    EXPECT_EQ(m2link::FromBcd(0x1F), 25) << "a digit above 9 is taken as it comes";
    // Round-trips every two-digit value from 0 to 99.
    for (unsigned n = 0; n < 100; ++n) EXPECT_EQ(m2link::FromBcd(m2link::ToBcd(n)), n);
}

TEST(Codec, DecodesStoredRecords) {
    // Pressures and heart rate are plain binary bytes: 0x78 = 120, 0x50 = 80, 0x5D = 93, 0x48 =
    // 72.
    const auto reading = m2link::DecodeReadingRecord(m2link::SealRecord(Seven("78 50 5D 48 9F 05 00")));
    EXPECT_EQ(reading.Systolic, 120);
    EXPECT_EQ(reading.Diastolic, 80);
    EXPECT_EQ(reading.MAP, 93);
    EXPECT_EQ(reading.HeartRate, 72);
    EXPECT_EQ(reading.Hour, 23);
    EXPECT_EQ(reading.Minute, 59);
    EXPECT_EQ(reading.Flags, 0);
    EXPECT_EQ(reading.Valid, 1);

    auto record = m2link::SealRecord(Seven("0A 50 8E 3C C2 81 21"));
    auto wide = m2link::DecodeReadingRecord(record);
    EXPECT_EQ(wide.Systolic, 10);
    EXPECT_EQ(wide.Hour, 7);
    EXPECT_EQ(wide.Minute, 30);
    EXPECT_EQ(wide.Flags, 0x80);
    EXPECT_EQ(wide.Code, 0x21);
    // The stored byte gives 10, and WidenReading turns it into 266, which is 10 + 256.
    EXPECT_EQ(+m2link::WidenReading(wide).Systolic, 266);
    // Flipping one bit of the CRC byte must clear Valid.
    record[7] ^= 0x01;
    EXPECT_EQ(m2link::DecodeReadingRecord(record).Valid, 0);

    // The index comes from the second argument, 5, not from the record bytes.
    const auto entry = m2link::DecodeScheduleRecord(m2link::SealRecord(Seven("22 00 00 00 03 01 00")), 5);
    EXPECT_EQ(entry.Index, 5);
    EXPECT_EQ(entry.Hour, 22);
    EXPECT_EQ(entry.Minute, 0);
    EXPECT_EQ(entry.Interval, 3);
    EXPECT_EQ(entry.Kind, 1);
    EXPECT_EQ(entry.Valid, 1);

    int corrections = 0;
    // The correction counts its calls and moves the day on by one, so each use shows up in both
    // the count and the day.
    const m2link::DateCorrectionFn nextDay = [&](uint16_t&, uint16_t&, uint16_t& day) {
        ++corrections;
        ++day;
    };
    const auto stamp = m2link::SealRecord(Seven("10 30 00 00 02 10 10"));
    const auto start = m2link::DecodeTimestampRecord(stamp, 0, nextDay);
    EXPECT_EQ(corrections, 0) << "timestamp 0 is never corrected";
    EXPECT_EQ(+start.Hour, 10);
    EXPECT_EQ(+start.Minute, 30);
    EXPECT_EQ(+start.Second, 0);
    EXPECT_EQ(+start.Month, 2);
    EXPECT_EQ(+start.Day, 10);
    EXPECT_EQ(+start.Year, 2010);
    EXPECT_EQ(start.Valid, 1);
    // The same record decoded as timestamp 3 is corrected once, turning day 10 into 11.
    const auto later = m2link::DecodeTimestampRecord(stamp, 3, nextDay);
    EXPECT_EQ(corrections, 1);
    EXPECT_EQ(later.Index, 3);
    EXPECT_EQ(+later.Day, 11);
}

// "M2 x.yy" reads as x × 100 + yy, so "M2 2.52" is 252. A comma, another prefix, no digits,
// letters, an empty string or a minus sign all give 0.
TEST(Codec, FirmwareVersionParsesDigitsWhateverTheLocale) {
    struct Case {
        const char* text;
        uint16_t version;
    } cases[] = {
        {"M2 2.00", 200}, {"M2 2.01", 201}, {"M2 2.52", 252}, {"M2 2.51", 251}, {"M2 2,52", 0},
        {"M3 2.52", 0},   {"M2 ", 0},       {"M2 abc", 0},    {"", 0},          {"M2 -1.0", 0},
    };
    auto check = [&](const char* where) {
        for (const auto& c : cases)
            EXPECT_EQ(m2link::FirmwareVersionFromText(c.text), c.version) << c.text << where;
    };
    check("");
    // The text is copied because the pointer setlocale returns may be overwritten by a later
    // setlocale call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The cases run again under the first decimal-comma locale the system accepts. If none is
    // installed, only the first pass runs. The previous LC_NUMERIC is restored either way.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            check(" (decimal-comma locale)");
            break;
        }
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(Codec, RepliesDecodeToValues) {
    // The vectors fit counts × 500 / 1024 with ties rounded to even: 640 gives 312.5, which
    // becomes 312, and 896 gives 437.5, which becomes 438.
    EXPECT_EQ(m2link::BatteryHundredthsFromCounts(640), 312);  // 312.5, half to even
    EXPECT_EQ(m2link::BatteryHundredthsFromCounts(896), 438);  // 437.5
    EXPECT_EQ(m2link::BatteryHundredthsFromCounts(1024), 500);
    EXPECT_EQ(m2link::BatteryHundredthsFromCounts(641), 313);

    // 0x0A sets bits 1 and 3, which decode as Display and Scheduler on and StartKey off.
    const auto s = m2link::SwitchesFromStatusByte(0x0A);
    EXPECT_TRUE(s.Display);
    EXPECT_FALSE(s.StartKey);
    EXPECT_TRUE(s.Scheduler);

    // The 18-byte reply holds two copies of seven bytes, each behind a flag byte at offset 0 or 9.
    // A flag of 1 selects that copy, with the first copy preferred.
    Bytes reply(18, 0);
    for (size_t i = 0; i < 7; ++i) {
        reply[1 + i] = static_cast<uint8_t>(0x10 + i);
        reply[10 + i] = static_cast<uint8_t>(0x20 + i);
    }
    reply[0] = 1;
    reply[9] = 1;
    EXPECT_EQ((*m2link::ConfigBytesFromReply(reply))[0], 0x10);
    reply[0] = 0;
    const auto second = m2link::ConfigBytesFromReply(reply);
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)[6], 0x26);
    // Flags of 0 and 2 both leave no copy to take, and a 17-byte reply is rejected whatever it
    // holds.
    reply[9] = 2;
    EXPECT_FALSE(m2link::ConfigBytesFromReply(reply));
    EXPECT_FALSE(m2link::ConfigBytesFromReply(Bytes(17, 1)));

    m2link::ConfigBytes config{};
    // All-zero configuration bytes read as dither on, while 0x10 in byte 1 turns it off.
    EXPECT_TRUE(m2link::TimeDitherOn(config));
    config[1] = 0x10;
    EXPECT_FALSE(m2link::TimeDitherOn(config));
}

}  // namespace
