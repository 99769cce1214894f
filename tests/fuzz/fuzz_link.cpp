// The monitor link's receive side: any bytes as the stream from the cable, fed to the frame parser in
// uneven pieces, and every 8 bytes of the stream and of each good payload decoded as each kind of stored
// record, timestamps with the old-clock date correction.

#include "FuzzSupport.h"

#include "monitor_link/FixDate.h"
#include "monitor_link/FrameParser.h"
#include "monitor_link/RecordDecoders.h"
#include "monitor_link/WireFrame.h"

#include <algorithm>
#include <numeric>

using namespace m2link;
using fuzzsupport::Fail;

namespace {

// What ParseFrame must leave, worked out from the buffer before the call.
void CheckParse(const Bytes& before, FrameResult result, const Bytes& after, const Bytes& payload) {
    // The frame is taken from the first start byte; bytes before it are expected to be dropped,
    // and with no start byte the frame is empty.
    const auto start = std::find(before.begin(), before.end(), kMonitorFrameStart);
    const Bytes frame(start, before.end());
    if (result == FrameResult::Incomplete) {
        if (after != frame) Fail("an incomplete frame was not kept from its start");
        return;
    }
    if (frame.size() < 2) Fail("a frame was taken from fewer than two bytes");
    // Length bytes below 4 count as 4, the shortest frame: a length byte of 2 still takes four
    // bytes, sums all four and yields the single payload byte at index 2.
    const std::size_t length = frame[1] < 4 ? 4 : frame[1];
    if (frame.size() < length) Fail("a frame was taken before all its bytes came");
    // The sum covers the whole frame, start and length bytes included, and only its low byte
    // matters.
    const unsigned sum =
        std::accumulate(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(length), 0u);
    if (result == FrameResult::BadChecksum) {
        if ((sum & 0xFF) == 0) Fail("a frame that adds up to 0 was refused");
        // Dropping just the start byte lets the parser look for another start byte inside the
        // refused frame.
        if (after != Bytes(frame.begin() + 1, frame.end()))
            Fail("a refused frame did not lose just its start");
        return;
    }
    if ((sum & 0xFF) != 0) Fail("a frame with a bad checksum was taken");
    // The payload leaves out the start byte, the length byte and the last byte, the checksum.
    if (payload != Bytes(frame.begin() + 2, frame.begin() + static_cast<std::ptrdiff_t>(length) - 1))
        Fail("the payload is not the frame's middle");
    if (after != Bytes(frame.begin() + static_cast<std::ptrdiff_t>(length), frame.end()))
        Fail("a good frame was not removed whole");
}

void DecodeRecords(const uint8_t* data, std::size_t size, uint16_t toshVersion) {
    TM2DateTime studyStart{};
    // Index 255 marks the study start as unset until the record at index 0 supplies it.
    studyStart.Index = 255;
    // The lambda captures `studyStart` by reference, so records after the first are corrected
    // against the first record's stamp.
    const DateCorrectionFn correction = [&](uint16_t& year, uint16_t& month, uint16_t& day) {
        FixDate(year, month, day, toshVersion, studyStart, false);
    };
    uint8_t index = 0;
    // A tail shorter than 8 bytes is skipped, and the uint8_t index wraps after 256 records.
    for (std::size_t at = 0; at + 8 <= size; at += 8, ++index) {
        StoredRecord record{};
        std::copy(data + at, data + at + 8, record.begin());
        WidenReading(DecodeReadingRecord(record));
        DecodeScheduleRecord(record, index);
        const TM2DateTime stamp = DecodeTimestampRecord(record, index, correction);
        if (index == 0) studyStart = stamp;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first byte doubles as the version passed to the date correction.
    const uint16_t toshVersion = size > 0 ? data[0] : 0;
    DecodeRecords(data, size, toshVersion);

    Bytes buffer;
    Bytes payload;
    std::size_t piece = 1;
    // Piece sizes cycle 1, 2, …, 7, then back to 1, so frames arrive split at shifting points.
    for (std::size_t at = 0; at < size; at += piece, piece = piece % 7 + 1) {
        const std::size_t end = std::min(size, at + piece);
        buffer.insert(buffer.end(), data + at, data + end);
        // Parsing repeats until Incomplete, so every whole frame already buffered is taken before
        // more bytes come.
        for (;;) {
            const Bytes before = buffer;
            const FrameResult result = ParseFrame(buffer, payload);
            CheckParse(before, result, buffer, payload);
            if (result == FrameResult::Incomplete) break;
            if (result == FrameResult::Good) DecodeRecords(payload.data(), payload.size(), toshVersion);
        }
        if (buffer.size() > 255) Fail("the buffer holds more than one frame");
    }
    return 0;
}
