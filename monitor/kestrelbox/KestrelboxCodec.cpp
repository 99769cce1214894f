/*
 * Derives the older model's block checksum, where each reading sits, how many blocks a reading
 * count needs and the patient ID, all from the fixed block layout.
 */
#include "monitor/kestrelbox/KestrelboxCodec.h"

#include <algorithm>
#include <numeric>

namespace quelvin {

uint8_t KbChecksum(std::span<const uint8_t> bytes) {
    // Starting at 1 counts the 0x01 start byte, which the block positions do not hold.
    const unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 1U);
    return static_cast<uint8_t>(sum & 0xFFU);
}

uint8_t KbBlockChecksum(const TKbBlock& block) {
    return KbChecksum(std::span<const uint8_t>(block).subspan(1, kKbChecksumPos - 1));
}

TKbReadingPlace KbReadingPlace(int reading) {
    const int index = reading - 1;
    return {2 + index / kKbReadingsPerBlock,
            (index % kKbReadingsPerBlock) * static_cast<int>(kKbReadingSize)};
}

int KbBlockCount(int readingCount) {
    return readingCount / kKbReadingsPerBlock + 2;
}

int KbLastNeededBlock(int readingCount) {
    // For 22 readings this gives 2 + 21 div 11 = 3, while KbBlockCount gives 4.
    return readingCount <= 0 ? 1 : 2 + (readingCount - 1) / kKbReadingsPerBlock;
}

std::string KbPatientID(const TKbHeader& header) {
    const auto first = header.begin() + static_cast<std::ptrdiff_t>(kKbPatientIDStart);
    const auto last = first + static_cast<std::ptrdiff_t>(kKbPatientIDLength);
    return std::string(first, std::find(first, last, uint8_t{0}));
}

}  // namespace quelvin
