/*
 * Turns the first-generation monitor's commands into wire bytes and converts its records, time
 * words, information summary and clock between wire bytes and program values. Short commands are
 * two letters, 0 and a block number. Write commands add 16 data bytes and the 8-bit sum of the
 * first 20. A read reply is checked against M1ReplyChecksum. The record encoder writes the layout
 * the decoder reads: a big-endian time word in bytes 0-1 and values in bytes 2-4.
 */
#include "monitor/merlo1/M1Codec.h"

#include "core/text/Bcd.h"

#include <algorithm>
#include <numeric>

namespace quelvin {

namespace {

std::vector<uint8_t> Command(char a, char b, uint8_t block) {
    return {static_cast<uint8_t>(a), static_cast<uint8_t>(b), 0x00, block};
}

std::vector<uint8_t> WriteCommand(char a, char b, uint8_t block, const TM1BlockData& data) {
    // Four command bytes, 16 data bytes and the sum make 21 bytes; byte 2 stays 0.
    std::vector<uint8_t> command(4 + kM1BlockSize + 1, 0);
    command[0] = static_cast<uint8_t>(a);
    command[1] = static_cast<uint8_t>(b);
    command[3] = block;
    std::copy(data.begin(), data.end(), command.begin() + 4);
    command.back() = M1Sum(std::span<const uint8_t>(command).first(4 + kM1BlockSize));
    return command;
}

// Low byte first; bits above 16 are dropped.
void PutLE16(TM1InfoSummary& summary, size_t at, unsigned value) {
    summary[at] = static_cast<uint8_t>(value & 0xFF);
    summary[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

uint8_t M1Sum(std::span<const uint8_t> bytes) {
    // Unlike the older model's checksum, this sum starts at 0.
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u) & 0xFF);
}

uint8_t M1ReplyChecksum(std::span<const uint8_t> command, std::span<const uint8_t> replyData) {
    // Reducing each sum before adding gives the same low byte as summing all the bytes at once.
    return static_cast<uint8_t>((M1Sum(command) + M1Sum(replyData)) & 0xFF);
}

std::vector<uint8_t> M1WakeUpCommand() {
    std::vector<uint8_t> command(26, static_cast<uint8_t>('U'));
    for (char c : {'A', '?', '?'}) command.push_back(static_cast<uint8_t>(c));
    return command;
}

std::vector<uint8_t> M1ReadCommand(uint8_t block) {
    return Command('R', 'D', block);
}

std::vector<uint8_t> M1ReadInfoCommand() {
    return Command('R', 'Y', 0);
}

std::vector<uint8_t> M1WriteCommand(uint8_t block, const TM1BlockData& data) {
    return WriteCommand('W', 'R', block, data);
}

std::vector<uint8_t> M1WriteInfoCommand(const TM1BlockData& data) {
    return WriteCommand('W', 'Y', 0, data);
}

TM1TimeWord DecodeTimeWord(uint16_t word) {
    // Word 0x1234 (4660) gives day 2, hour 8 and minute 52, since 2 x 2048 + 8 x 64 + 52 = 4660.
    return {static_cast<uint16_t>(word >> 11), static_cast<uint16_t>((word >> 6) & 0x1F),
            static_cast<uint16_t>(word & 0x3F)};
}

uint16_t M1MarkerYear(uint8_t byte3, int presentYear) {
    const int code = (byte3 >> 4) & 3;
    // Byte 0x25 gives code 2 and month 5. With present year 11, (11 - 2) mod 4 = 1 step back gives
    // 10, and 10 mod 4 is 2. The double modulo keeps the step in 0-3 when the difference is
    // negative.
    const int back = ((presentYear - code) % 4 + 4) % 4;
    return static_cast<uint16_t>(presentYear - back);
}

uint16_t M1MarkerMonth(uint8_t byte3) {
    return static_cast<uint16_t>(byte3 & 0x0F);
}

TM1DecodedRecord DecodeM1Record(std::span<const uint8_t, 5> record, uint32_t flags, int presentYear) {
    TM1DecodedRecord decoded;
    decoded.Flags = flags;
    const TM1TimeWord time = DecodeTimeWord(static_cast<uint16_t>(record[0] << 8 | record[1]));
    decoded.Day = time.Day;
    decoded.Hour = time.Hour;
    decoded.Minute = time.Minute;
    const uint8_t b2 = record[2];
    const uint8_t b3 = record[3];
    const uint8_t b4 = record[4];
    decoded.ValueA = b3;
    decoded.ValueB = b2;
    decoded.ValueC = b4;
    // The order of the tests decides the kind: a record whose three values are all zero is empty
    // only when its time is zero too, and a time slot otherwise.
    const bool noValues = b2 == 0 && b3 == 0 && b4 == 0;
    if (noValues && time.Day == 0 && time.Hour == 0 && time.Minute == 0) {
        decoded.Kind = m1kEmpty;
    } else if (noValues) {
        decoded.Kind = m1kTimeSlot;
    } else if (time.Day == 0 && b2 == 0) {
        decoded.Kind = m1kDateMarker;
        decoded.Year = M1MarkerYear(b3, presentYear);
        decoded.Month = M1MarkerMonth(b3);
        decoded.Hour = 0;
        decoded.Minute = 0;
        decoded.ValueA = 0;
        decoded.ValueC = 0;
        decoded.MarkerByte0 = record[0];
        decoded.MarkerByte4 = b4;
    } else if (b3 == 0 && b4 != 0) {
        decoded.Kind = m1kEvent1;
    } else if (b3 == 0) {
        decoded.Kind = m1kEvent2;
    } else {
        decoded.Kind = m1kReading;
        decoded.ValueA = static_cast<uint16_t>(b2 + b3);
    }
    return decoded;
}

void EncodeM1Record(TM1BlockData& block, int slot, const TM1DecodedRecord& decoded) {
    // Slots 0-2 fill bytes 1-15 after this flag byte.
    block[0] = 0;
    const size_t at = 1 + 5 * static_cast<size_t>(slot);
    uint16_t word = 0;
    uint8_t b3 = 0;
    uint8_t b4 = 0;
    if (decoded.Kind == m1kTimeSlot) {
        word = static_cast<uint16_t>(decoded.Day * 2048 + decoded.Hour * 64 + decoded.Minute);
    } else if (decoded.Kind == m1kDateMarker) {
        word = decoded.MarkerByte0;
        // Year 10 and month 5 give 2 x 16 + 5 = 0x25, which M1MarkerYear and M1MarkerMonth read
        // back as code 2 and month 5.
        b3 = static_cast<uint8_t>((decoded.Year % 4) * 16 + decoded.Month);
        b4 = decoded.MarkerByte4;
    }
    block.at(at) = static_cast<uint8_t>(word >> 8);
    block.at(at + 1) = static_cast<uint8_t>(word & 0xFF);
    block.at(at + 2) = 0;
    block.at(at + 3) = b3;
    block.at(at + 4) = b4;
}

TDateTime RecordTime(const TM1DecodedRecord& decoded) {
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(decoded.Year, decoded.Month, decoded.Day, date)) return 0;
    // Seconds are always 0; an invalid date or time gives 0 rather than part of a value.
    if (!TryEncodeTime(decoded.Hour, decoded.Minute, 0, 0, time)) return 0;
    return date + time;
}

TM1InfoSummary BuildM1InfoSummary(const TM1BlockData& info, const TM1BlockData& header) {
    TM1InfoSummary summary{};
    PutLE16(summary, 0, static_cast<unsigned>(info[0] << 8 | info[1]));
    PutLE16(summary, 2, static_cast<unsigned>(info[2] << 8 | info[3]));
    // Info bytes 4-6 form one 24-bit number: its low 16 bits go to summary bytes 4-5 and its top
    // byte to bytes 6-7; info bytes 7 and 8 are not used.
    const unsigned three = static_cast<unsigned>(info[4] << 16 | info[5] << 8 | info[6]);
    PutLE16(summary, 4, three & 0xFFFF);
    PutLE16(summary, 6, three >> 16);
    summary[8] = info[9];
    PutLE16(summary, 9, static_cast<unsigned>(header[0] << 8 | header[1]));
    PutLE16(summary, 11, static_cast<unsigned>(header[2] << 8 | header[3]));
    PutLE16(summary, 13, header[4]);
    PutLE16(summary, 15, header[6]);
    PutLE16(summary, 17, header[7] + 50u);
    const auto clockTime = [&](size_t at) {
        const unsigned word = static_cast<unsigned>(header[at] << 8 | header[at + 1]);
        // The bits above bit 5 times 100, plus bits 0-5: 8 x 64 + 52 = 564 becomes 852.
        return (word >> 6) * 100 + (word & 0x3F);
    };
    PutLE16(summary, 19, clockTime(8));
    PutLE16(summary, 21, clockTime(10));
    return summary;
}

void EncodeM1Clock(TM1BlockData& info, TDateTime time) {
    DateTimeParts parts;
    DecodeDateTime(time, parts);
    // Only year mod 4 is kept; bytes outside 10-15 are left as they are.
    const int values[] = {parts.Year % 4, parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second};
    for (size_t i = 0; i < 6; ++i) info[10 + i] = IntToBCD(values[i]);
}

}  // namespace quelvin
