#pragma once
// `TM1Memory`: the first-generation monitor's memory image as the host holds it, 248 blocks of 16 bytes with
// the reply bookkeeping of the last read, and the accessors of its header (block 0), patient texts (blocks
// 2-4) and records. Words are big-endian. Blocks 8-247 hold the two record streams, three 5-byte records a
// block after a flag byte; record n of a stream starting at block s sits in block s + n div 3, slot n mod 3.

#include "core/studyfile/M1DecodedRecord.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

inline constexpr int kM1BlockCount = 248;
inline constexpr int kM1BlockSize = 16;
inline constexpr int kM1FirstRecordBlock = 8;
inline constexpr int kM1LastBlock = kM1BlockCount - 1;
inline constexpr int kM1MinPressure = 50;
inline constexpr int kM1MaxPressure = 305;  // header byte 7 holds the pressure minus 50

using TM1BlockData = std::array<uint8_t, kM1BlockSize>;

struct TM1Block {
    TM1BlockData Data{};
    uint8_t Checksum = 0;  // as the block's reply carried it
    uint8_t Received = 0;  // reply bytes received
    uint8_t Expected = 0;  // reply bytes expected
};

class TM1Memory {
public:
    // Blocks outside 0-247 are refused with std::out_of_range.
    TM1Block& Block(int n);
    const TM1Block& Block(int n) const;
    // The 248 x 16 data bytes in block order.
    std::vector<uint8_t> Bytes() const;
    // Every block's data and bookkeeping to 0.
    void Clear();

    uint16_t ReadWordBE(int block, int offset) const;
    void WriteWordBE(int block, int offset, uint16_t value);

    // Header.
    uint16_t FirstStreamStart() const { return ReadWordBE(0, 0); }
    void SetFirstStreamStart(uint16_t block) { WriteWordBE(0, 0, block); }
    uint16_t SecondStreamStart() const { return ReadWordBE(0, 2); }
    void SetSecondStreamStart(uint16_t block) { WriteWordBE(0, 2, block); }
    void SetDisplaySwitch(uint8_t on);
    void SetHeaderByte6(uint8_t value);
    // Stores the pressure minus 50; false (the header untouched) outside 50-305, which the byte cannot hold.
    bool SetMaxPressure(int mmHg);
    // hour x 64 + minute
    void SetAwakeWord(uint16_t word) { WriteWordBE(0, 8, word); }
    void SetAsleepWord(uint16_t word) { WriteWordBE(0, 10, word); }

    // Patient texts (bytes, NUL-padded): the ID in block 2 (at most 16 bytes), the name in blocks 3-4 (at
    // most 32). Reading stops at the first NUL; writing cuts a longer text and never touches another block.
    static constexpr size_t kPatientIDLength = 16;
    static constexpr size_t kPatientNameLength = 32;
    std::string GetPatientID() const;
    void SetPatientID(std::string_view id);
    std::string GetPatientName() const;
    void SetPatientName(std::string_view name);

    // The 5 bytes of record `slot` (0-2) of `block` and its two flag bits. A block outside 0-247 reads as
    // an empty record (all zero).
    std::array<uint8_t, 5> RecordBytes(int block, int slot) const;
    uint32_t RecordFlags(int block, int slot) const;
    // Record n of the stream starting at `streamStart` (only its low byte counts as the block number),
    // decoded with DecodeM1Record; empty outside the image, which ends a stream.
    void DecodeRecordAt(uint16_t streamStart, int n, int presentYear, TM1DecodedRecord& decoded) const;
    // EncodeM1Record into the image.
    void EncodeRecordAt(int block, int slot, const TM1DecodedRecord& decoded);

private:
    std::array<TM1Block, kM1BlockCount> blocks_{};
};

}  // namespace quelvin
