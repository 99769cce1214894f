// The older model's block layout: checksums, where each reading sits, the progress total of a header and the
// patient ID.

#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/kestrelbox/KestrelboxCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace quelvin;

TEST(KbCodec, ChecksumIsOnePlusTheSumOfTheBlocksBytes) {
    EXPECT_EQ(KbChecksum(std::vector<uint8_t>(132, 0x00)), 0x01);
    // 1 + 132 x 255 = 33661 = 131 x 256 + 125
    EXPECT_EQ(KbChecksum(std::vector<uint8_t>(132, 0xFF)), 0x7D);
    // Only positions 1 to 132 are summed: 1 + 0x02 + 0x03 = 0x06, with the 0xEE at 0 and the 0x40
    // at 133 left out.
    TKbBlock block{};
    block[0] = 0xEE;  // position 0 holds nothing and does not count
    block[1] = 0x02;
    block[132] = 0x03;
    block[133] = 0x40;  // the checksum itself does not count
    EXPECT_EQ(KbBlockChecksum(block), 0x06);
}

TEST(KbCodec, ReadingsSitElevenToADataBlock) {
    struct Case {
        int reading, block, offset;
    };
    // The cases fit block 2 + (n - 1) / 11 and offset 11 x ((n - 1) mod 11): reading 319 gives 318
    // = 28 x 11 + 10, so block 30 at offset 110.
    const Case cases[] = {{1, 2, 0}, {11, 2, 110}, {12, 3, 0}, {23, 4, 0}, {319, 30, 110}};
    for (const Case& c : cases) {
        const TKbReadingPlace place = KbReadingPlace(c.reading);
        EXPECT_EQ(place.Block, c.block) << "reading " << c.reading;
        EXPECT_EQ(place.Offset, c.offset) << "reading " << c.reading;
    }
}

TEST(KbCodec, BlockCountAndTheBlocksAFullTransferSends) {
    struct Case {
        int count, blockCount, lastNeeded;
    };
    // The count sits in header byte 57. BlockCount fits 2 + count / 11, and the last needed block
    // is where the last reading sits, or 1 for none: 11 readings give 3 blocks but need only block
    // 2, while 12 readings need block 3.
    const Case cases[] = {{0, 2, 1}, {1, 2, 2}, {11, 3, 2}, {12, 3, 3}, {25, 4, 4}, {255, 25, 25}};
    for (const Case& c : cases) {
        TKbHeader header{};
        header[57] = static_cast<uint8_t>(c.count);
        EXPECT_EQ(TKestrelbox::BlockCount(header), c.blockCount) << "count " << c.count;
        EXPECT_EQ(KbLastNeededBlock(c.count), c.lastNeeded) << "count " << c.count;
    }
}

TEST(KbCodec, PatientIDStopsAtTheFirstNulAndTakesAtMostTwelve) {
    TKbHeader header{};
    // The ID field starts at byte 26 and is twelve bytes long; the NUL ends it early.
    std::memcpy(header.data() + 26, "AB-7\0XYZ", 8);
    EXPECT_EQ(KbPatientID(header), "AB-7");
    std::memcpy(header.data() + 26, "0123456789ABCDEF", 16);  // runs on into bytes 38-41
    EXPECT_EQ(KbPatientID(header), "0123456789AB");
    header.fill(0);
    EXPECT_EQ(KbPatientID(header), "");
}

TEST(KbCodec, AFreshLinkReadsAsEmptyAndReadingsOutsideTheStoreAsZeros) {
    TKestrelbox link;
    EXPECT_EQ(link.GetReadingCount(), 0);
    EXPECT_EQ(link.GetPatientID(), "");
    // Readings count from 1, so 0 and -1 fall outside the store as well as 320 and beyond.
    for (int i : {-1, 0, 1, 319, 320, 1000}) EXPECT_EQ(link.GetReading(i), TKbReading{}) << i;
    EXPECT_EQ(link.Block(0), TKbBlock{});
    EXPECT_EQ(link.Block(31), TKbBlock{});
}

}  // namespace
