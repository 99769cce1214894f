#pragma once
// Extracts monitor frames (">" LEN payload checksum) from the bytes received so far.

#include "monitor_link/LinkTypes.h"

namespace m2link {

enum class FrameResult { Incomplete, Good, BadChecksum };

// Scans `buffer` from its start. Bytes before the first ">" are dropped as they are scanned, so the buffer
// never holds more than one frame (at most 255 bytes). A complete frame is removed from the buffer:
// Good puts its payload into `payload`. A complete frame whose bytes do not add up to 0 gives BadChecksum
// and only its ">" is removed, so the caller scans on for a frame that starts inside it.
// LEN counts the whole frame; a LEN below 4 gives one payload byte.
FrameResult ParseFrame(Bytes& buffer, Bytes& payload);

}  // namespace m2link
