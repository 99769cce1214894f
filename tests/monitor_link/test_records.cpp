// The records that cross the library boundary: every field lands at the byte the interface fixes.

#include "monitor_link/RecordDecoders.h"
#include "monitor_link/include/m2dllprj.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the object's bytes as memory holds them, so the checks see the real layout, padding
// included.
template <typename T>
std::vector<uint8_t> Raw(const T& value) {
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

TEST(Records, UploadRecordFieldsSitAtTheirBytes) {
    TM2UploadRecord rec;
    // Zeroing first makes every byte the test does not set read as 0.
    std::memset(&rec, 0, sizeof rec);
    for (int i = 0; i < 64; ++i) rec.HostData[i] = static_cast<uint8_t>(0x80 + i);
    std::memcpy(rec.Firmware, "M2 2.52", 7);
    rec.StartKeyEnabled = 1;
    rec.DisplayEnabled = 2;
    rec.SchedulerEnabled = 3;
    rec.ConfigByte = 0x44;
    rec.MaxPressure = 0x0123;
    for (int i = 0; i < 8; ++i) {
        rec.Schedule[i].Index = static_cast<uint8_t>(i);
        rec.Schedule[i].Hour = static_cast<uint8_t>(10 + i);
        rec.Schedule[i].Valid = 1;
    }
    for (int k = 0; k < 4; ++k) {
        rec.Timestamps[k].Index = static_cast<uint8_t>(k);
        rec.Timestamps[k].Year = static_cast<uint16_t>(2010 + k);
        rec.Timestamps[k].Valid = 1;
    }
    rec.Timestamp4.Index = 4;
    rec.Timestamp4.Minute = 0x0A0B;
    rec.Clock.Second = 0x0C0D;
    rec.Clock.Valid = 1;
    rec.ReadingCount = 0x012C;

    const auto b = Raw(rec);
    // A size of 211 shows there is no padding. It adds up as 64 HostData + 7 Firmware + 3 flags +
    // 1 ConfigByte + 2 MaxPressure + 8×6 schedule + 4×14 timestamps + 14 Timestamp4 + 14 Clock + 2
    // ReadingCount.
    ASSERT_EQ(b.size(), 211u);
    EXPECT_EQ(b[0], 0x80);
    EXPECT_EQ(b[63], 0x80 + 63);
    EXPECT_EQ(std::string(b.begin() + 64, b.begin() + 71), "M2 2.52");
    EXPECT_EQ(b[71], 1);
    EXPECT_EQ(b[72], 2);
    EXPECT_EQ(b[73], 3);
    EXPECT_EQ(b[74], 0x44);
    // MaxPressure 0x0123 is stored low byte first, at 75 and then 76.
    EXPECT_EQ(b[75], 0x23);
    EXPECT_EQ(b[76], 0x01);
    // The schedule entries start at 77 and take 6 bytes each, ending at 125, where the timestamps
    // begin.
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(b[77 + 6 * i], i) << "schedule index " << i;
        EXPECT_EQ(b[77 + 6 * i + 1], 10 + i) << "schedule hour " << i;
        EXPECT_EQ(b[77 + 6 * i + 5], 1) << "schedule valid " << i;
    }
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(b[125 + 14 * k], k) << "timestamp index " << k;
        // The year is at offsets 11-12 of each 14-byte entry, low byte first. 2010 is 0x07DA, so
        // the bytes are 0xDA and then 0x07.
        EXPECT_EQ(b[125 + 14 * k + 11] | b[125 + 14 * k + 12] << 8, 2010 + static_cast<int>(k))
            << "year " << k;
        EXPECT_EQ(b[125 + 14 * k + 13], 1) << "timestamp valid " << k;
    }
    // Timestamp4 starts at 125 + 4×14 = 181, and its Minute sits at +3..+4.
    EXPECT_EQ(b[181], 4);
    EXPECT_EQ(b[181 + 3], 0x0B);
    EXPECT_EQ(b[181 + 4], 0x0A);
    // Clock follows at 195, with Second at +5..+6 and Valid at +13. ReadingCount closes the record
    // at 209-210.
    EXPECT_EQ(b[195 + 5], 0x0D);
    EXPECT_EQ(b[195 + 6], 0x0C);
    EXPECT_EQ(b[195 + 13], 1);
    EXPECT_EQ(b[209], 0x2C);
    EXPECT_EQ(b[210], 0x01);
}

TEST(Records, SmallRecordsAreLittleEndianAndPacked) {
    TM2ReadingEx x;
    // Filling with 0xEE means bytes 13-15 reading 0 proves that WidenReading wrote them.
    std::memset(&x, 0xEE, sizeof x);
    TM2DllBPRec r{10, 80, 60, 70, 7, 30, 0x21, 0x80, 1};
    x = m2link::WidenReading(r);
    const auto b = Raw(x);
    ASSERT_EQ(b.size(), 16u);
    // The first field of the widened reading is two bytes, low first. 266 is larger than the 10
    // the source record holds.
    EXPECT_EQ(b[0] | b[1] << 8, 266);
    EXPECT_EQ(b[2], 80);
    EXPECT_EQ(b[8], 7);
    EXPECT_EQ(b[9], 30);
    EXPECT_EQ(b[10], 0x21);
    EXPECT_EQ(b[11], 0x80);
    EXPECT_EQ(b[12], 1);
    EXPECT_EQ(b[13], 0);
    EXPECT_EQ(b[14], 0);
    EXPECT_EQ(b[15], 0);

    TM2USBDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    info.ListIndex = 0x01020304;
    info.Flags = 0x55;
    const auto u = Raw(info);
    // ListIndex is a 4-byte little-endian value at 80..83, and Flags follows directly at 84.
    EXPECT_EQ(u[80], 0x04);
    EXPECT_EQ(u[83], 0x01);
    EXPECT_EQ(u[84], 0x55);

    TM2Diagnostics d;
    std::memset(&d, 0, sizeof d);
    d.SignalQualityCount = 0xBEEF;
    d.TimeMin = 9;
    const auto g = Raw(d);
    // SignalQualityCount sits at the odd offset 7, low byte first, which is possible only in a
    // packed layout.
    EXPECT_EQ(g[7], 0xEF);
    EXPECT_EQ(g[8], 0xBE);
    EXPECT_EQ(g[19], 9);
}

}  // namespace
