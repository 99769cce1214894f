// Exports that read the monitor out (configuration, readings, host pages) and the raw access.

#include "monitor_link/exports/ExportShim.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace m2link;

namespace {

// Pages run from 0 to 31, each 8 bytes.
constexpr uint16_t kLastPage = 31;

// Both bounds are clamped to page 31. If first ends up above last, no page is read and the result
// is 1. Page p lands at offset 8 * (p - first); for example, pages 2 to 4 fill 24 bytes, with page
// 3 at offset 8. On a failed page it returns 0, and the pages before it are already copied and
// notified.
uint16_t ReadPages(TMerlo2& link, uint16_t first, uint16_t last, uint8_t* buffer) {
    first = std::min(first, kLastPage);
    last = std::min(last, kLastPage);
    for (uint16_t page = first; page <= last; ++page) {
        std::array<uint8_t, 8> data{};
        // The bounds stay at or below 31, so the narrowing cast is exact and page <= last cannot
        // loop forever.
        if (!link.ReadScratchpadPage(static_cast<uint8_t>(page), data)) return 0;
        std::copy(data.begin(), data.end(), buffer + 8 * (page - first));
        link.Notify(mnPageRead, page);
    }
    return 1;
}

// Only last is clamped. A first above 31 skips the loop and returns 1 with nothing written. The
// caller's data must supply 8 bytes per page in the range. Writing stops at the first failed page,
// and the earlier pages stay written.
uint16_t WritePages(TMerlo2& link, uint16_t first, uint16_t last, const uint8_t* data) {
    last = std::min(last, kLastPage);
    for (uint16_t page = first; page <= last; ++page) {
        if (!link.WriteScratchpadPage(static_cast<uint8_t>(page), ByteView(data + 8 * (page - first), 8)))
            return 0;
        // The host is notified after each page, so it can follow the progress.
        link.Notify(mnPageWritten, page);
    }
    return 1;
}

uint16_t CopyReading(const char* name, uint16_t n, TM2DllBPRec* reading) {
    if (reading == nullptr) return 0;
    return RunOnLink<uint16_t>(name, 0, [&](TMerlo2& link) {
        *reading = link.StoredReading(n);
        return 1;
    });
}

uint16_t CopyWideReading(const char* name, uint16_t n, TM2ReadingEx* reading) {
    if (reading == nullptr) return 0;
    return RunOnLink<uint16_t>(name, 0, [&](TMerlo2& link) {
        *reading = n < link.StoredReadingCount() ? WidenReading(link.StoredReading(n)) : TM2ReadingEx{};
        return 1;
    });
}

uint16_t ReadPagesExport(const char* name, uint16_t first, uint16_t last, uint8_t* buffer) {
    if (buffer == nullptr) return 0;
    // The buffer must hold 8 bytes for each page in the clamped range.
    return RunOnLink<uint16_t>(name, 0, [&](TMerlo2& link) { return ReadPages(link, first, last, buffer); });
}

uint16_t WritePagesExport(const char* name, uint16_t first, uint16_t last, const uint8_t* data) {
    if (data == nullptr) return 0;
    return RunOnLink<uint16_t>(name, 0, [&](TMerlo2& link) { return WritePages(link, first, last, data); });
}

}  // namespace

// Exports call only the routines above, never each other.
extern "C" {

// ---- Configuration and readings ----

uint16_t Download(TM2UploadRecord* record) noexcept {
    if (record == nullptr) return 0;
    return RunOnLink<uint16_t>("Download", 0, [&](TMerlo2& link) { return Result(link.Download(*record)); });
}

uint16_t DumpParams(TM2UploadRecord* record) noexcept {
    if (record == nullptr) return 0;
    return RunOnLink<uint16_t>("DumpParams", 0,
                               [&](TMerlo2& link) { return Result(link.DumpParams(*record)); });
}

uint16_t DumpBP(void) noexcept {
    return RunOnLink<uint16_t>("DumpBP", 0, [](TMerlo2& link) { return Result(link.DumpBP()); });
}

uint16_t GetBPCount(int16_t* count) noexcept {
    if (count == nullptr) return 0;
    *count = -1;
    return RunOnLink<uint16_t>("GetBPCount", 0, [&](TMerlo2& link) {
        // A negative count from the link means the read failed, and it is reported that way. The
        // value is also narrowed to 16 bits.
        const int32_t n = link.ReadReadingCount();
        *count = static_cast<int16_t>(n);
        return Result(n >= 0);
    });
}

uint16_t GetBP(uint16_t n, TM2DllBPRec* reading) noexcept {
    // GetBP and GetBPData behave identically; only the logged name differs.
    return CopyReading("GetBP", n, reading);
}

uint16_t GetBPData(uint16_t n, TM2DllBPRec* reading) noexcept {
    return CopyReading("GetBPData", n, reading);
}

uint16_t GetBPEx(uint16_t n, TM2ReadingEx* reading) noexcept {
    // Identical to GetBPDataEx except for the logged name.
    return CopyWideReading("GetBPEx", n, reading);
}

uint16_t GetBPDataEx(uint16_t n, TM2ReadingEx* reading) noexcept {
    return CopyWideReading("GetBPDataEx", n, reading);
}

// ---- Host pages ----

uint16_t ReadScratchpad(uint8_t* buffer) noexcept {
    // Pages 0 to 7: the buffer must hold 64 bytes.
    return ReadPagesExport("ReadScratchpad", 0, 7, buffer);
}

uint16_t WriteScratchpad(const uint8_t* data) noexcept {
    // The caller must supply 64 bytes for pages 0 to 7.
    return WritePagesExport("WriteScratchpad", 0, 7, data);
}

uint16_t ReadScratchpadEx(uint16_t first, uint16_t last, uint8_t* buffer) noexcept {
    return ReadPagesExport("ReadScratchpadEx", first, last, buffer);
}

uint16_t WriteScratchpadEx(uint16_t first, uint16_t last, const uint8_t* data) noexcept {
    return WritePagesExport("WriteScratchpadEx", first, last, data);
}

// ---- Raw access ----

uint16_t SendCommand(const uint8_t* data, uint16_t length) noexcept {
    if (data == nullptr) return 0;
    // Exactly length bytes are taken from data; a length of 0 sends an empty frame.
    return RunOnLink<uint16_t>("SendCommand", 0,
                               [&](TMerlo2& link) { return Result(link.SendFrame(ByteView(data, length))); });
}

// The reply changes only inside exports on this thread, and a copy right after a sizing call takes no new
// input, so the two see the same reply. Otherwise the input waiting on the port is parsed first: without
// that a reply to SendCommand would be read only by the wait of some later export.
uint16_t GetReply(uint8_t* buffer) noexcept {
    return RunOnLink<uint16_t>("GetReply", 0, [&](TMerlo2& link) {
        // A null buffer marks a sizing call, and the flag is passed so the link can treat it
        // differently from a copying call.
        const Bytes& replyData = link.TakeReply(buffer == nullptr);
        const auto length = static_cast<uint16_t>(replyData.size());
        if (buffer != nullptr) {
            std::copy(replyData.begin(), replyData.end(), buffer);
            // The buffer must hold length + 1 bytes, because a zero is appended after the reply.
            buffer[length] = 0;
        }
        // Returns the reply length rather than a 0/1 result, so an empty reply and a refused call
        // both give 0.
        return length;
    });
}

uint16_t ToshibaCommand(uint8_t reg, uint8_t value1, uint8_t value2, uint16_t timeoutSeconds,
                        uint32_t* reply) noexcept {
    if (reply == nullptr) return 0;
    return RunOnLink<uint16_t>("ToshibaCommand", 0, [&](TMerlo2& link) {
        uint32_t result = 0;
        // The result is written to the caller even when the request did not complete.
        const bool done = link.ToshibaRequest(reg, value1, value2, timeoutSeconds, result);
        *reply = result;
        return Result(done);
    });
}

}  // extern "C"
