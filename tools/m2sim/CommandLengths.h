#pragma once
// Payload lengths of the host commands. Host frames carry no length, so a reader of the host's side of the
// wire (the monitor simulator) frames them by the command byte.

#include <cstddef>
#include <cstdint>

namespace m2sim {

// The payload length (command byte included) of the command that starts with `command`; 0 when the
// command byte is not one the monitor knows.
size_t HostPayloadLength(uint8_t command);

}  // namespace m2sim
