#pragma once
// The text form of the study file's records: bytes 1..N-1 of an N-byte record as upper-case hex, byte N-1
// being the checksum NOT(sum of bytes 1..N-2) AND 0xFF. Byte 0 is never stored.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quelvin {

// The checksum of bytes 1..N-2 (N >= 2).
uint8_t RecordChecksum(std::span<const uint8_t> record);
// Puts the checksum into byte N-1.
void SetRecordChecksum(std::span<uint8_t> record);

// Bytes 1..N-1, two upper-case digits each, no separators: 2(N-1) characters.
std::string RecordToHex(std::span<const uint8_t> record);

// The outcome of decoding: `Valid` is false when the stored checksum byte differs from the computed one or
// when the text does not have exactly 2(N-1) characters.
struct RecordCheck {
    bool Valid = false;
    uint8_t Stored = 0;    // byte N-1 as decoded, 0 when the text ended before it
    uint8_t Computed = 0;  // the checksum of bytes 1..N-2 as decoded
};

// Fills bytes 1..N-1 from whole pairs of the text (either case); bytes the text does not reach become 0 and
// characters beyond the record are not read. Byte 0 is left as it is. A pair within the record that is not
// hexadecimal raises EConvertError "'$<pair>' is not a valid integer value".
RecordCheck HexToRecord(std::string_view text, std::span<uint8_t> record);

}  // namespace quelvin
