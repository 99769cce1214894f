#pragma once
// What the real termios port receives from a simulated monitor: read until `n` bytes came or `limit` passed
// without them. The bytes come at once on an idle machine; the limit only ends a wait for bytes that never
// come (or a test's short look for nothing), so by default it leaves room for a loaded machine.

#include "sysio/ports/SerialPort.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> ReceiveBytes(quelvin::SerialPort& port, std::size_t n,
                                         std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::vector<uint8_t> got;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (got.size() < n && std::chrono::steady_clock::now() < end) {
        port.WaitReadable(std::chrono::milliseconds(10));
        const std::vector<uint8_t> chunk = port.ReadAvailable();
        got.insert(got.end(), chunk.begin(), chunk.end());
    }
    return got;
}

}  // namespace testsupport
