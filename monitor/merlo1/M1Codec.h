#pragma once
// The first-generation monitor's wire commands and record format: the commands' bytes and sums, reply
// checksums, the record decoder and encoder, and the information summary. Pure functions.

#include "core/studyfile/M1DecodedRecord.h"
#include "core/text/DateTime.h"
#include "monitor/merlo1/M1Memory.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quelvin {

inline constexpr char kM1WakeReply[] = "OKBP400";
inline constexpr size_t kM1WakeReplyLength = 7;
inline constexpr size_t kM1ReadReplyLength = 17;  // 16 data bytes and the checksum
inline constexpr size_t kM1WriteReplyLength = 2;  // the second byte is 'A' when accepted
inline constexpr uint8_t kM1Accepted = 'A';

// The 8-bit sum of the bytes (modulo 256).
uint8_t M1Sum(std::span<const uint8_t> bytes);
// What a read reply's last byte must be: the sum of the command and the reply's data bytes.
uint8_t M1ReplyChecksum(std::span<const uint8_t> command, std::span<const uint8_t> replyData);

// 26 x "U", then "A??" (29 bytes).
std::vector<uint8_t> M1WakeUpCommand();
// "RD" 0x00 n; "RY" 0x00 0x00.
std::vector<uint8_t> M1ReadCommand(uint8_t block);
std::vector<uint8_t> M1ReadInfoCommand();
// "WR" 0x00 n, the 16 bytes, the sum of the 20 bytes before it; "WY" likewise with block number 0.
std::vector<uint8_t> M1WriteCommand(uint8_t block, const TM1BlockData& data);
std::vector<uint8_t> M1WriteInfoCommand(const TM1BlockData& data);

struct TM1TimeWord {
    uint16_t Day = 0;     // bits 11-15
    uint16_t Hour = 0;    // bits 6-10
    uint16_t Minute = 0;  // bits 0-5
};
TM1TimeWord DecodeTimeWord(uint16_t word);

// The year of a date marker's byte 3: the latest year not after `presentYear` whose value mod 4 equals bits
// 4-5 (bit 6, the builder's January flag, does not count). The month is bits 0-3 (M1MarkerMonth).
uint16_t M1MarkerYear(uint8_t byte3, int presentYear);
uint16_t M1MarkerMonth(uint8_t byte3);

// Decodes one record (5 bytes) with its flag bits. Kinds in the order tested: empty, time slot, date marker
// (day 0, byte 2 = 0: year and month from byte 3, hour, minute, value A and value C 0, marker bytes 0 and 4
// kept), event 1 (byte 2, byte 4 set, byte 3 = 0), event 2 (byte 2 set, bytes 3 and 4 = 0), reading. Value A
// is byte 2 + byte 3 for a reading, else byte 3; value B byte 2; value C byte 4. Records other than markers
// leave year and month 0: the merge gives them their stream's. Stream stays 0.
TM1DecodedRecord DecodeM1Record(std::span<const uint8_t, 5> record, uint32_t flags, int presentYear);

// Writes the record into slot `slot` (0-2) of `block` and sets the block's flag byte to 0. A time slot:
// day x 2048 + hour x 64 + minute, bytes 2-4 zero. A date marker: time word = MarkerByte0 (the link block in
// record byte 1), byte 2 = 0, byte 3 = (year mod 4) x 16 + month (the month may carry the January flag 64),
// byte 4 = MarkerByte4 (the link offset). Any other kind: five zero bytes.
void EncodeM1Record(TM1BlockData& block, int slot, const TM1DecodedRecord& decoded);

// EncodeDate(year, month, day) + EncodeTime(hour, minute); 0 when either is invalid.
TDateTime RecordTime(const TM1DecodedRecord& decoded);

// The 23-byte information summary from the information block and the header block (both as the monitor
// holds them); numbers little-endian.
using TM1InfoSummary = std::array<uint8_t, 23>;
TM1InfoSummary BuildM1InfoSummary(const TM1BlockData& info, const TM1BlockData& header);

// Information-block bytes 10-15: year mod 4, month, day, hour, minute, second as packed BCD.
void EncodeM1Clock(TM1BlockData& info, TDateTime time);

}  // namespace quelvin
