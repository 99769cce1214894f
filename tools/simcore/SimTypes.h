#pragma once
// Byte strings and durations of the simulators (the same standard types the link seams take), and the
// readers of their set-up's words and files.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace simcore {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using Nanos = std::chrono::nanoseconds;

// Upper-case hex, two digits a byte, no separators (transcripts and rule texts).
std::string HexBytes(ByteView bytes);

// A whole number, decimal or "0x" hex, and nothing else; false otherwise.
bool ParseWhole(std::string_view text, unsigned long& value);
// The text of a file a simulator's set-up names (a fault script, readings); raises std::runtime_error
// naming the file and the reason when it cannot be read.
std::string ReadSetupFile(const std::string& path);

}  // namespace simcore
