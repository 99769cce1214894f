#pragma once
// The older model's block layout: blocks of 134 bytes whose positions 1-133 hold what followed the 0x01
// start byte (frame bytes 1-3, data 4-131, a frame byte 132, the checksum 133), the header in the data of
// block 1 and 11 readings of 11 bytes in the data of each following block.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quelvin {

constexpr int kKbBlocks = 30;  // the header block and 29 data blocks
constexpr size_t kKbBlockSize = 134;
constexpr size_t kKbBlockBytes = 133;  // after the start byte
constexpr size_t kKbDataStart = 4;     // position of data byte 0
constexpr size_t kKbDataSize = 128;
constexpr size_t kKbChecksumPos = 133;
constexpr size_t kKbReadingSize = 11;
constexpr int kKbReadingsPerBlock = 11;
constexpr int kKbMaxReadings = (kKbBlocks - 1) * kKbReadingsPerBlock;  // 319
constexpr size_t kKbPatientIDStart = 26;
constexpr size_t kKbPatientIDLength = 12;
constexpr size_t kKbCountByte = 57;
constexpr size_t kKbYearByte = 85;

constexpr uint8_t kKbStart = 0x01;
constexpr uint8_t kKbEnd = 0x04;
constexpr uint8_t kKbEnquiry = 0x05;
constexpr uint8_t kKbAck = 0x06;

using TKbBlock = std::array<uint8_t, kKbBlockSize>;
using TKbHeader = std::array<uint8_t, kKbDataSize>;
using TKbReading = std::array<uint8_t, kKbReadingSize>;

// Where reading i (from 1) sits: its block and the offset within that block's data.
struct TKbReadingPlace {
    int Block = 0;
    int Offset = 0;
};

// (1 + the sum of positions 1-132) mod 256: the 8-bit sum of the start byte and the 132 bytes before the
// checksum. `bytes` are positions 1-132.
uint8_t KbChecksum(std::span<const uint8_t> bytes);
// The block's checksum over its positions 1-132.
uint8_t KbBlockChecksum(const TKbBlock& block);
TKbReadingPlace KbReadingPlace(int reading);
// Reading count div 11 + 2: the progress total of a header.
int KbBlockCount(int readingCount);
// The last block a complete transfer of `readingCount` readings has sent: 2 + (count - 1) div 11, or the
// header block alone for none.
int KbLastNeededBlock(int readingCount);
// Header bytes 26-37 up to the first NUL.
std::string KbPatientID(const TKbHeader& header);

}  // namespace quelvin
