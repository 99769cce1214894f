/*
 * Computes the 8-bit CRC that closes each stored record: SealRecord appends it to seven data
 * bytes, and RecordCrcGood accepts a record whose CRC over all eight bytes comes back to 0.
 */
#include "monitor_link/RecordCrc.h"

namespace m2link {

uint8_t RecordCrc8(ByteView bytes, uint8_t init) {
    uint8_t crc = init;
    for (uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            // The low bits of crc and data decide the feedback.
            const bool mix = ((crc ^ byte) & 1) != 0;
            crc = static_cast<uint8_t>(crc >> 1);
            if (mix) crc ^= 0x8C;
            byte = static_cast<uint8_t>(byte >> 1);
        }
    }
    return crc;
}

bool RecordCrcGood(const std::array<uint8_t, 8>& record) {
    return RecordCrc8(record) == 0;
}

std::array<uint8_t, 8> SealRecord(const std::array<uint8_t, 7>& data) {
    std::array<uint8_t, 8> record{};
    for (size_t i = 0; i < 7; ++i) record[i] = data[i];
    record[7] = RecordCrc8(ByteView(data.data(), data.size()));
    return record;
}

}  // namespace m2link
