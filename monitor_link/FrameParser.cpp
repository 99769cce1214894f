/*
 * Takes at most one frame per call off the front of the receive buffer. Garbage before the start
 * byte is dropped. After a bad checksum the parser resynchronises on the next start byte.
 */
#include "monitor_link/FrameParser.h"

#include "monitor_link/WireFrame.h"

#include <algorithm>

namespace m2link {

FrameResult ParseFrame(Bytes& buffer, Bytes& payload) {
    const auto start = std::find(buffer.begin(), buffer.end(), kMonitorFrameStart);
    buffer.erase(buffer.begin(), start);
    if (buffer.size() < 2) return FrameResult::Incomplete;

    const size_t len = buffer[1];
    // Example: LEN 7 gives a 4-byte payload in a 7-byte frame; LEN 2 gives 1 and 4.
    const size_t payloadLength = len < 4 ? 1 : len - 3;
    const size_t frameLength = payloadLength + 3;
    if (buffer.size() < frameLength) return FrameResult::Incomplete;

    unsigned sum = 0;
    // All frameLength bytes, the start byte and LEN included, must sum to 0 modulo 256.
    for (size_t i = 0; i < frameLength; ++i) sum += buffer[i];
    if ((sum & 0xFF) != 0) {
        buffer.erase(buffer.begin());
        return FrameResult::BadChecksum;
    }
    payload.assign(buffer.begin() + 2, buffer.begin() + static_cast<std::ptrdiff_t>(2 + payloadLength));
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(frameLength));
    return FrameResult::Good;
}

}  // namespace m2link
