#pragma once
// Byte strings and durations of the simulators: the same standard types the link seams take.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace simcore {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using Nanos = std::chrono::nanoseconds;

// Upper-case hex, two digits a byte, no separators (transcripts and rule texts).
std::string HexBytes(ByteView bytes);

}  // namespace simcore
