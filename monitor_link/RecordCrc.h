#pragma once
// The CRC-8 that closes each 8-byte record the monitor stores (readings, schedule entries, timestamps).

#include "monitor_link/LinkTypes.h"

#include <array>

namespace m2link {

// Bitwise, lowest bit first, polynomial 0x8C (reflected 0x31).
uint8_t RecordCrc8(ByteView bytes, uint8_t init = 0xFF);

// A record is good when the CRC over all 8 bytes, its stored CRC included, is 0.
bool RecordCrcGood(const std::array<uint8_t, 8>& record);

// The 8-byte record made of 7 data bytes and their CRC.
std::array<uint8_t, 8> SealRecord(const std::array<uint8_t, 7>& data);

}  // namespace m2link
