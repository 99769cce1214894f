#pragma once
// Byte strings and durations shared by the link library's codec, engine and transports.

#include <bit>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace m2link {

static_assert(std::endian::native == std::endian::little, "the link records are little-endian in memory");

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using Nanos = std::chrono::nanoseconds;

}  // namespace m2link
