// The record that programs a second-generation monitor, against bytes written out from its description.
#include "monitor/merlo2/M2UploadRecord.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace quelvin;
using testsupport::FromHex;
using testsupport::ToHex;

namespace {

TDateTime At(int hour, int minute) {
    return EncodeTime(hour, minute, 0, 0);
}

// The record's raw bytes. The expected strings are compared against every byte, so the whole
// layout is checked.
std::string Bytes(const TM2UploadRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The name (40 bytes) and the ID (17 bytes) run past their fields, so the tests show the cut at 32
// and 12 bytes. The hour offset of -5 moves the clock back across midnight.
M2UploadValues LongNameValues() {
    M2UploadValues v;
    v.PatientName =
        "M\xFC"
        "ller-Oberhauser, Wilhelmina Johanna K.";  // 40 bytes of Windows-1252
    v.PatientID = "ID-0123456789-XYZ";
    v.Schedule = {At(7, 0), At(22, 30), 0, 0, 20, 45, 0};
    v.MaxPressure = 260;
    v.StartKeyEnabled = true;
    v.DisplayEnabled = false;
    v.SchedulerEnabled = true;
    v.ConfigByte = 2;
    v.Now = EncodeDate(2026, 12, 13) + EncodeTime(3, 0, 7, 0);
    v.HourOffset = -5;
    return v;
}

}  // namespace

TEST(BuildUploadRecord, WritesEveryByteOfTheRecord) {
    const M2UploadValues v = LongNameValues();
    // The name must be 40 bytes long for its first 32 to be the bytes checked.
    ASSERT_EQ(v.PatientName.size(), 40u);
    const std::string expected =
        // 0-31: the name's first 32 bytes; 32-43: the ID's first 12.
        std::string(
            "M\xFC"
            "ller-Oberhauser, Wilhelmina Jo") +
        "ID-012345678" +
        FromHex(
            "20202020"              // 44-47 spaces
            "161E 0700"             // 48-51 asleep 22:30, awake 07:00
            "0401"                  // 52-53 260 mmHg, low byte first
            "20202020202020202020"  // 54-63 spaces
            "00000000000000"        // 64-70 firmware text: none
            "01 00 01 02"           // 71-74 start key, display, scheduler, configuration byte
            "0401"                  // 75-76 260 mmHg
            // 77-124 the schedule: index, hour, minute, interval code, kind, valid
            "000000FF0100 010700050100 02161E030000 031800050100"
            "041800800000 051800800000 061800800000 071800800000"
            // 125-194 timestamps 0-4: none
            "0000000000000000000000000000 0000000000000000000000000000"
            "0000000000000000000000000000 0000000000000000000000000000"
            "0000000000000000000000000000"
            // 195-208 the clock, 03:00:07 on 13 December 2026 less 5 hours: index 0, 22:00:07,
            // month 12, day 12, year 2026, valid 0
            "00 1600 0000 0700 0C00 0C00 EA07 00"
            "0000");  // 209-210 reading count
    // The expected bytes cover the whole record, 211 bytes by the ranges listed above.
    ASSERT_EQ(expected.size(), sizeof(TM2UploadRecord));
    // Compared as hex so that a failure shows which bytes differ.
    EXPECT_EQ(ToHex(Bytes(BuildUploadRecord(v))), ToHex(expected));
}

TEST(BuildUploadRecord, ShortTextsArePaddedWithSpaces) {
    M2UploadValues v = LongNameValues();
    v.PatientName = "Ann Lee";
    v.PatientID = "42";
    const std::string bytes = Bytes(BuildUploadRecord(v));
    // A short name and ID are padded with spaces, not zeros, to 32 and 12 bytes.
    EXPECT_EQ(bytes.substr(0, 32), "Ann Lee" + std::string(25, ' '));
    EXPECT_EQ(bytes.substr(32, 12), "42" + std::string(10, ' '));
    EXPECT_EQ(bytes.substr(44, 4), "    ");
    EXPECT_EQ(bytes.substr(54, 10), std::string(10, ' '));

    v.PatientName.clear();
    v.PatientID.clear();
    // Empty texts give 32 + 12 + 4 = 48 spaces from byte 0.
    EXPECT_EQ(Bytes(BuildUploadRecord(v)).substr(0, 48), std::string(48, ' '));
}

TEST(BuildUploadRecord, ClockCarriesTheHourOffsetAcrossDays) {
    struct Case {
        int offset;
        const char* clock;  // bytes 195-208
    };
    // 31 December 2026 23:30:59.
    const TDateTime now = EncodeDate(2026, 12, 31) + EncodeTime(23, 30, 59, 0);
    // All cases start from 23:30:59 on 31 December 2026. An offset of +1 moves to 00:30:59 on 1
    // January 2027, with year 2027 written as EB07. An offset of -23 stays on 31 December at
    // 00:30:59.
    for (const Case c : {Case{0, "00 1700 1E00 3B00 0C00 1F00 EA07 00"},
                         Case{1, "00 0000 1E00 3B00 0100 0100 EB07 00"},       // 1 January 2027 00:30:59
                         Case{23, "00 1600 1E00 3B00 0100 0100 EB07 00"},      // 1 January 2027 22:30:59
                         Case{-23, "00 0000 1E00 3B00 0C00 1F00 EA07 00"}}) {  // 00:30:59, same day
        M2UploadValues v = LongNameValues();
        v.Now = now;
        v.HourOffset = c.offset;
        // The clock is a one-byte index, then hour, minute, second, month, day and year as two
        // bytes each, low byte first, then a valid byte. For example, hour 23 is 1700 and year
        // 2026 is EA07.
        EXPECT_EQ(ToHex(Bytes(BuildUploadRecord(v)).substr(195, 14)), ToHex(FromHex(c.clock))) << c.offset;
    }
}

TEST(BuildUploadRecord, SwitchesAndPressure) {
    M2UploadValues v = LongNameValues();
    v.StartKeyEnabled = false;
    v.DisplayEnabled = true;
    v.SchedulerEnabled = false;
    v.ConfigByte = 7;
    v.MaxPressure = 220;
    const std::string bytes = Bytes(BuildUploadRecord(v));
    // Bytes 71-74 are the start key, display and scheduler switches and the configuration byte,
    // followed by the pressure again at 75-76. 220 is 0xDC, written DC00.
    EXPECT_EQ(ToHex(bytes.substr(71, 6)), "00010007DC00");
    EXPECT_EQ(ToHex(bytes.substr(52, 2)), "DC00");
}
