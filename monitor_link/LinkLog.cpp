/*
 * Every line goes through WriteLogLine, which prefixes local time and a tag and appends under one
 * process-wide mutex. The Lines On helpers load the atomic flag word on every call, so a new word
 * takes effect from the next line.
 */
#include "monitor_link/LinkLog.h"

#include "core/fs/WholeFile.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace m2link {

std::atomic<uint16_t> DebugFlags{0};

namespace {

std::mutex& LogMutex() {
    // A function-local static is built on its first call, which lets PrepareLog fix its
    // construction, and so its destruction, relative to other statics.
    static std::mutex mutex;
    return mutex;
}

bool FlagOn(uint16_t bit) {
    const uint16_t flags = DebugFlags.load();
    // kDebugQuiet overrides every bit: flags 0x24 give no information lines.
    return (flags & bit) != 0 && (flags & kDebugQuiet) == 0;
}

std::string TimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, so threads logging at once do not share the C
    // library's static result.
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace

void PrepareLog() {
    LogMutex();
}

bool RawLinesOn() {
    return FlagOn(kDebugRaw);
}
bool PacketLinesOn() {
    return FlagOn(kDebugPackets);
}
bool InfoLinesOn() {
    return FlagOn(kDebugInfo);
}

bool OutLinesOn() {
    const uint16_t flags = DebugFlags.load();
    return flags != 0 && (flags & kDebugQuiet) == 0;
}

void WriteLogLine(std::string_view text, std::string_view tag) {
    std::string line = TimeOfDay();
    line += ' ';
    line += tag;
    line += ' ';
    line += text;
    line += "\r\n";
    int error = 0;
    {
        std::lock_guard<std::mutex> lock(LogMutex());
        // Only the append is under the lock; a nonzero error is reported to standard error
        // instead, and the caller carries on.
        error = quelvin::AppendLineToFile("log.txt", line);
    }
    if (error != 0) DebugOut(FormatText("Logfile - IOResult = %d", error));
}

void LogHexDump(ByteView bytes, std::string_view tag) {
    WriteLogLine(HexText(bytes), tag);
}

void LogInfo(std::string_view text) {
    if (InfoLinesOn()) WriteLogLine(text, "INF");
}

void DebugOut(std::string_view text) {
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string HexText(ByteView bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // Example: byte 0x3A gives '3' then 'A'.
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::string BytesToPrintable(ByteView bytes) {
    std::string text;
    for (uint8_t b : bytes) text += FormatText("<%2.2x>", b);
    return text;
}

std::string FormatText(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    // A first call with no buffer only measures the length. It needs its own va_list copy, because
    // args cannot be reused after vsnprintf has consumed it.
    const int n = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // One extra byte holds vsnprintf's terminating zero, and the size is then trimmed back to
        // n; an empty or failing format gives an empty string.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return text;
}

}  // namespace m2link
