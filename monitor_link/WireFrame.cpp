/*
 * Builds the two wire frame forms: a start byte, a length byte for monitor frames only, the
 * payload, then a checksum over every byte before it. Each finished frame therefore sums to zero
 * modulo 256.
 */
#include "monitor_link/WireFrame.h"

namespace m2link {

uint8_t ZeroSumChecksum(ByteView bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    // Example: bytes summing to 0x13A have low byte 0x3A, and 0x100 - 0x3A gives 0xC6. A low byte
    // of 0 gives 0x100, which the cast turns into 0.
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

Bytes EncodeHostFrame(ByteView payload) {
    Bytes frame;
    frame.reserve(payload.size() + 2);
    frame.push_back(kHostFrameStart);
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(ZeroSumChecksum(frame));
    return frame;
}

Bytes EncodeMonitorFrame(ByteView payload) {
    // The payload is capped at 252 so that LEN, which counts the start, length and checksum bytes
    // as well, still fits one byte.
    const size_t n = payload.size() > kMaxMonitorFrame - 3 ? kMaxMonitorFrame - 3 : payload.size();
    Bytes frame;
    frame.reserve(n + 3);
    frame.push_back(kMonitorFrameStart);
    // Example: a 10-byte payload gives LEN 13, and a 300-byte payload is cut to 252 and gives LEN
    // 255.
    frame.push_back(static_cast<uint8_t>(n + 3));
    frame.insert(frame.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
    frame.push_back(ZeroSumChecksum(frame));
    return frame;
}

}  // namespace m2link
