/*
 * Holds the monitor's memory as 248 blocks of 16 data bytes with reply bookkeeping, and reads and
 * writes its fields. Accessors taking a block number go through the bounds-checked Block, except
 * the record readers, which check the block themselves and answer with zeros instead of throwing.
 * Patient texts are stored NUL-padded across whole blocks through the two text helpers. Records
 * are decoded and encoded through the codec, addressed by a stream's start block and a record
 * number.
 */
#include "monitor/merlo1/M1Memory.h"

#include "monitor/merlo1/M1Codec.h"

#include <algorithm>
#include <stdexcept>

namespace quelvin {

namespace {

// The 248 blocks, 0-247.
bool InImage(int block) {
    return block >= 0 && block < kM1BlockCount;
}

// Reads 16 bytes a block from `first` on, stopping at the first NUL.
std::string ReadText(const TM1Memory& memory, int first, int blocks) {
    std::string text;
    for (int b = first; b < first + blocks; ++b) {
        for (uint8_t byte : memory.Block(b).Data) {
            // A NUL ends the text even mid-block; a text filling all its blocks ends at their last
            // byte, e.g. 16 bytes for the ID.
            if (byte == 0) return text;
            text.push_back(static_cast<char>(byte));
        }
    }
    return text;
}

// Fills the blocks with the text, cut at their length, and NULs.
void WriteText(TM1Memory& memory, int first, int blocks, std::string_view text) {
    // Cut to the blocks' room first: 2 blocks take at most 32 bytes.
    text = text.substr(0, static_cast<size_t>(blocks) * kM1BlockSize);
    for (int b = first; b < first + blocks; ++b) {
        TM1BlockData& data = memory.Block(b).Data;
        // Each block is cleared before copying, so a shorter new text leaves no tail of the old
        // one.
        data.fill(0);
        const size_t from = static_cast<size_t>(b - first) * kM1BlockSize;
        // Blocks past the text's end stay all zero; a 20-byte name fills block 3 and 4 bytes of
        // block 4.
        if (from >= text.size()) continue;
        const std::string_view part = text.substr(from, kM1BlockSize);
        std::transform(part.begin(), part.end(), data.begin(),
                       [](char c) { return static_cast<uint8_t>(c); });
    }
}

}  // namespace

TM1Block& TM1Memory::Block(int n) {
    if (!InImage(n)) throw std::out_of_range("block outside the monitor's memory");
    return blocks_[static_cast<size_t>(n)];
}

const TM1Block& TM1Memory::Block(int n) const {
    if (!InImage(n)) throw std::out_of_range("block outside the monitor's memory");
    return blocks_[static_cast<size_t>(n)];
}

std::vector<uint8_t> TM1Memory::Bytes() const {
    std::vector<uint8_t> bytes;
    // 248 x 16 = 3968 bytes.
    bytes.reserve(static_cast<size_t>(kM1BlockCount) * kM1BlockSize);
    for (const TM1Block& block : blocks_) bytes.insert(bytes.end(), block.Data.begin(), block.Data.end());
    return bytes;
}

void TM1Memory::Clear() {
    // Checksums and reply counts are reset too, not only the data.
    blocks_.fill(TM1Block{});
}

uint16_t TM1Memory::ReadWordBE(int block, int offset) const {
    const TM1BlockData& data = Block(block).Data;
    // at() throws std::out_of_range for an offset past 14, as the word's second byte must lie
    // within 16; bytes 0x01, 0x2C give 300.
    return static_cast<uint16_t>(data.at(static_cast<size_t>(offset)) << 8 |
                                 data.at(static_cast<size_t>(offset) + 1));
}

void TM1Memory::WriteWordBE(int block, int offset, uint16_t value) {
    TM1BlockData& data = Block(block).Data;
    // High byte first.
    data.at(static_cast<size_t>(offset)) = static_cast<uint8_t>(value >> 8);
    data.at(static_cast<size_t>(offset) + 1) = static_cast<uint8_t>(value & 0xFF);
}

void TM1Memory::SetDisplaySwitch(uint8_t on) {
    Block(0).Data[4] = on;
}

void TM1Memory::SetHeaderByte6(uint8_t value) {
    Block(0).Data[6] = value;
}

bool TM1Memory::SetMaxPressure(int mmHg) {
    if (mmHg < kM1MinPressure || mmHg > kM1MaxPressure) return false;
    // E.g. 180 mmHg stores 130; 305 stores 255, the byte's top.
    Block(0).Data[7] = static_cast<uint8_t>(mmHg - kM1MinPressure);
    return true;
}

std::string TM1Memory::GetPatientID() const {
    return ReadText(*this, 2, 1);
}

void TM1Memory::SetPatientID(std::string_view id) {
    WriteText(*this, 2, 1, id);
}

std::string TM1Memory::GetPatientName() const {
    return ReadText(*this, 3, 2);
}

void TM1Memory::SetPatientName(std::string_view name) {
    WriteText(*this, 3, 2, name);
}

std::array<uint8_t, 5> TM1Memory::RecordBytes(int block, int slot) const {
    std::array<uint8_t, 5> record{};
    // Slot 2 takes bytes 11-15, the block's last; a slot outside 0-2 reads as zeros.
    if (!InImage(block) || slot < 0 || slot > 2) return record;
    const TM1BlockData& data = blocks_[static_cast<size_t>(block)].Data;
    std::copy_n(data.begin() + 1 + 5 * slot, 5, record.begin());
    return record;
}

uint32_t TM1Memory::RecordFlags(int block, int slot) const {
    if (!InImage(block) || slot < 0 || slot > 2) return 0;
    // Two bits per slot from the flag byte's low end: flag 0x24 gives 0 for slot 0, 1 for slot 1
    // and 2 for slot 2.
    return static_cast<uint32_t>(blocks_[static_cast<size_t>(block)].Data[0] >> (2 * slot)) & 3u;
}

void TM1Memory::DecodeRecordAt(uint16_t streamStart, int n, int presentYear,
                               TM1DecodedRecord& decoded) const {
    // Only the low byte of the start counts; start 8, record 7 is block 10, slot 1.
    const int block = (streamStart & 0xFF) + n / 3;
    const int slot = n % 3;
    const std::array<uint8_t, 5> record = RecordBytes(block, slot);
    decoded = DecodeM1Record(record, RecordFlags(block, slot), presentYear);
}

void TM1Memory::EncodeRecordAt(int block, int slot, const TM1DecodedRecord& decoded) {
    // A block outside 0-247 throws std::out_of_range through Block.
    EncodeM1Record(Block(block).Data, slot, decoded);
}

}  // namespace quelvin
