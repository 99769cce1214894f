/*
 * Converts fixed-size records to and from the hex text stored in the study file, with a one-byte
 * checksum in the last byte; byte 0 takes no part in either the text or the checksum. Writers call
 * SetRecordChecksum before RecordToHex. Readers get from HexToRecord both the bytes and a
 * RecordCheck that says whether the length and the checksum agree.
 */
#include "core/studyfile/RecordHex.h"

#include "core/text/Exceptions.h"

namespace quelvin {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// For example, with bytes {x, 0x10, 0x20, c}, the sum is 0x30 and the checksum is ~0x30 & 0xFF =
// 0xCF. A record of two bytes sums nothing and gives 0xFF.
uint8_t RecordChecksum(std::span<const uint8_t> record) {
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < record.size(); ++i) sum += record[i];
    return static_cast<uint8_t>(~sum & 0xFFu);
}

void SetRecordChecksum(std::span<uint8_t> record) {
    if (record.size() >= 2) record[record.size() - 1] = RecordChecksum(record);
}

std::string RecordToHex(std::span<const uint8_t> record) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    if (record.size() < 2) return text;
    text.resize(2 * (record.size() - 1));
    for (std::size_t i = 1; i < record.size(); ++i) {
        text[2 * (i - 1)] = kDigits[record[i] >> 4];
        text[2 * (i - 1) + 1] = kDigits[record[i] & 15];
    }
    return text;
}

// For example, with N = 4 and the text "1020", bytes 1..3 become 0x10, 0x20 and 0; Stored is 0,
// and Valid is false because 4 characters are not 6.
RecordCheck HexToRecord(std::string_view text, std::span<uint8_t> record) {
    RecordCheck check;
    if (record.size() < 2) return check;
    const std::size_t stored = record.size() - 1;  // bytes 1..N-1
    for (std::size_t i = 1; i < record.size(); ++i) {
        const std::size_t at = 2 * (i - 1);
        if (at + 2 > text.size()) {
            record[i] = 0;
            continue;
        }
        const int high = HexDigit(text[at]);
        const int low = HexDigit(text[at + 1]);
        if (high < 0 || low < 0)
            throw EConvertError("'$" + std::string(text.substr(at, 2)) + "' is not a valid integer value");
        record[i] = static_cast<uint8_t>(high * 16 + low);
    }
    check.Stored = record[record.size() - 1];
    check.Computed = RecordChecksum(record);
    check.Valid = text.size() == 2 * stored && check.Stored == check.Computed;
    return check;
}

}  // namespace quelvin
