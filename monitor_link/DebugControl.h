#pragma once
// What the Debug and UserLog exports do: set the debug flag word, and add a host line to the log.

#include <cstdint>
#include <string_view>

namespace m2link {

class TMerlo2;

// Sets DebugFlags, logs "Debug mode set to: 0x%4.4x" as an information line (so only under the new word's
// rules) and copies bit 3 into the link object when there is one.
void SetDebugMode(uint16_t flags, TMerlo2* link);

// A "USR" line, whatever the flags.
void WriteUserLine(std::string_view text);

}  // namespace m2link
