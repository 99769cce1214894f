#pragma once
// The link library's own text log "log.txt" in the current folder, and the debug flag word that decides
// which lines are written. Every line is "hh:nn:ss TAG text" with CR LF; the file is opened for each line,
// so it can be read or deleted while the library runs. A line that cannot be written is dropped.

#include "monitor_link/LinkTypes.h"

#include <atomic>
#include <string>
#include <string_view>

namespace m2link {

// Bits of DebugFlags.
inline constexpr uint16_t kDebugRaw = 0x01;      // received chunks as "RAW" lines
inline constexpr uint16_t kDebugPackets = 0x02;  // good frame payloads as "PKT" lines
inline constexpr uint16_t kDebugInfo = 0x04;     // information lines "INF"
inline constexpr uint16_t kDebugNotify = 0x08;   // notifications with codes 100 and above
inline constexpr uint16_t kDebugStream = 0x10;   // traffic streamed to the host (codes 97-99)
inline constexpr uint16_t kDebugQuiet = 0x20;    // no RAW, PKT, INF or OUT line

// Library-wide, 0 at load. Read by the USB thread's logging too, hence atomic.
extern std::atomic<uint16_t> DebugFlags;

// Whether lines of each kind are written under the present flags.
bool RawLinesOn();
bool PacketLinesOn();
bool InfoLinesOn();
// Sent frames are logged whenever any flag is set and bit 5 is clear.
bool OutLinesOn();

// Makes the log's lock now. A static object that may log while it is destroyed calls this in its constructor,
// so that the lock is destroyed after it.
void PrepareLog();

// Appends one line; lines from several threads never interleave.
void WriteLogLine(std::string_view text, std::string_view tag);
// One line whose text is the bytes as upper-case hex digits without separators.
void LogHexDump(ByteView bytes, std::string_view tag);
// An "INF" line when information lines are on.
void LogInfo(std::string_view text);
// The system's debug output: standard error.
void DebugOut(std::string_view text);

// Upper-case hex, two digits a byte, nothing between.
std::string HexText(ByteView bytes);
// Each byte as "<%2.2x>".
std::string BytesToPrintable(ByteView bytes);

// printf-style formatting for the library's own fixed patterns.
std::string FormatText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace m2link
