/*
 * Shared base of the simulated monitors: it holds the monitor's clock, a pacer for each direction,
 * the queue of output items and the byte counts. A derived monitor times host bytes with Arrival
 * and puts its replies on the line with Queue, QueueUnpaced or QueueHangup. The transport then
 * asks NextDue and collects items with TakeOutput, which is the only place bytes to the host are
 * counted. With no transcript given, the Note calls record nothing.
 */
#include "tools/simcore/SerialDevice.h"

#include <algorithm>

namespace simcore {

SerialDevice::SerialDevice(Transcript* transcript, const DeviceDateTime& start, uint32_t baud)
    : transcript_(transcript), inPacer_(baud), outPacer_(baud) {
    clock_.Set(start, Nanos::zero());
}

void SerialDevice::SetBaud(uint32_t baud) {
    inPacer_.SetBaud(baud);
    outPacer_.SetBaud(baud);
}

// Readings that fell due under the clock before the jump are taken first, then those the jump
// brought due. The result is always true, since this monitor has a clock.
bool SerialDevice::AdvanceClock(Nanos by, Nanos time) {
    TakeDueReadings(time);
    clock_.Advance(by, time);
    TakeDueReadings(time);
    return true;
}

std::optional<Nanos> SerialDevice::NextDue() const {
    if (out_.empty()) return std::nullopt;
    return out_.front().Due;
}

std::vector<OutputItem> SerialDevice::TakeOutput(Nanos upTo) {
    std::vector<OutputItem> items;
    // Items leave in queue order, so the first one not yet due stops the loop even if a later one
    // is already due. A hangup item is not counted as a byte.
    while (!out_.empty() && out_.front().Due <= upTo) {
        if (!out_.front().Hangup) ++bytesOut_;
        items.push_back(out_.front());
        out_.pop_front();
    }
    return items;
}

Nanos SerialDevice::Arrival(Nanos writeTime) {
    ++bytesIn_;
    return inPacer_.Next(writeTime);
}

void SerialDevice::Queue(ByteView bytes, Nanos ready, bool newChunk, const std::vector<size_t>& splitAt) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        OutputItem item;
        // The out pacer decides each byte's time from `ready`, so bytes queued together follow one
        // another on the line.
        item.Due = outPacer_.Next(ready);
        item.Byte = bytes[i];
        // Example: five bytes with newChunk false and splitAt {3}; only the byte at offset 3
        // starts a chunk.
        item.ChunkStart =
            (i == 0 && newChunk) || std::find(splitAt.begin(), splitAt.end(), i) != splitAt.end();
        out_.push_back(item);
    }
}

// The out pacer is not consulted, so its timing for later paced bytes stays as it was.
void SerialDevice::QueueUnpaced(ByteView bytes, Nanos due) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        OutputItem item;
        item.Due = due;
        item.Byte = bytes[i];
        item.ChunkStart = i == 0;
        out_.push_back(item);
    }
}

void SerialDevice::QueueHangup(Nanos due) {
    OutputItem item;
    item.Due = due;
    item.Hangup = true;
    out_.push_back(item);
}

// Dropped items were never taken, so BytesToHost never counts them.
void SerialDevice::DropOutput() {
    out_.clear();
}

void SerialDevice::Note(Nanos time, const std::string& text) {
    if (transcript_ != nullptr) transcript_->AddNote(time, text);
}

void SerialDevice::NoteFault(Nanos time, const std::string& rule) {
    if (transcript_ != nullptr) transcript_->AddFault(time, rule);
}

void SerialDevice::NoteLineEdge(ControlLine line, bool on, Nanos time) {
    const char* name = line == ControlLine::Break ? "BRK" : line == ControlLine::DTR ? "DTR" : "RTS";
    if (transcript_ != nullptr) transcript_->AddLineEdge(time, name, on);
}

void SerialDevice::NoteHostFrame(Nanos time, ByteView bytes) {
    if (transcript_ != nullptr) transcript_->AddHostFrame(time, Bytes(bytes.begin(), bytes.end()));
}

void SerialDevice::NoteMonitorFrame(Nanos time, ByteView bytes) {
    if (transcript_ != nullptr) transcript_->AddMonitorFrame(time, Bytes(bytes.begin(), bytes.end()));
}

}  // namespace simcore
