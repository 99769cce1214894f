#pragma once
// Building the two frame forms of the wire: host frames ":" payload checksum, and monitor frames
// ">" LEN payload checksum. In both, all bytes of a frame add up to 0 modulo 256.

#include "monitor_link/LinkTypes.h"

namespace m2link {

inline constexpr uint8_t kHostFrameStart = 0x3A;     // ':'
inline constexpr uint8_t kMonitorFrameStart = 0x3E;  // '>'
inline constexpr size_t kMaxMonitorFrame = 255;      // LEN is one byte

// The byte that makes the given bytes add up to 0 modulo 256.
uint8_t ZeroSumChecksum(ByteView bytes);

Bytes EncodeHostFrame(ByteView payload);

// Payloads longer than 252 bytes do not fit a frame and are cut there.
Bytes EncodeMonitorFrame(ByteView payload);

}  // namespace m2link
