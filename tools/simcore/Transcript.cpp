/*
 * Records transcript entries under one mutex: each Add method fills the fields of its kind and
 * passes the entry to Add, which only appends. Readers get a time-sorted copy, so entries may
 * arrive out of time order and from several threads. Of and Dump both read through Entries and so
 * see the same order.
 */
#include "tools/simcore/Transcript.h"

#include <algorithm>
#include <cstdio>

namespace simcore {

void Transcript::Add(TranscriptEntry entry) {
    // Every writer passes through here, and Entries and Clear take the same lock, so concurrent
    // adds never touch the vector at once.
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
}

void Transcript::AddHostFrame(Nanos time, Bytes frame) {
    TranscriptEntry e;
    e.Time = time;
    e.Kind = EntryKind::HostFrame;
    e.Frame = std::move(frame);
    Add(std::move(e));
}

void Transcript::AddMonitorFrame(Nanos time, Bytes frame) {
    TranscriptEntry e;
    e.Time = time;
    e.Kind = EntryKind::MonitorFrame;
    e.Frame = std::move(frame);
    Add(std::move(e));
}

void Transcript::AddLineEdge(Nanos time, std::string line, bool on) {
    TranscriptEntry e;
    e.Time = time;
    e.Kind = EntryKind::LineEdge;
    e.Text = std::move(line);
    e.On = on;
    Add(std::move(e));
}

void Transcript::AddNotification(Nanos time, uint32_t code, int32_t value) {
    TranscriptEntry e;
    e.Time = time;
    e.Kind = EntryKind::Notification;
    e.Code = code;
    e.Value = value;
    Add(std::move(e));
}

void Transcript::AddFault(Nanos time, std::string rule) {
    TranscriptEntry e;
    e.Time = time;
    e.Kind = EntryKind::Fault;
    e.Text = std::move(rule);
    Add(std::move(e));
}

void Transcript::AddNote(Nanos time, std::string text) {
    TranscriptEntry e;
    e.Time = time;
    e.Kind = EntryKind::Note;
    e.Text = std::move(text);
    Add(std::move(e));
}

std::vector<TranscriptEntry> Transcript::Entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The monitor schedules its frames ahead: order by time, keeping the order of equal times.
    std::vector<TranscriptEntry> sorted = entries_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TranscriptEntry& a, const TranscriptEntry& b) { return a.Time < b.Time; });
    return sorted;
}

std::vector<TranscriptEntry> Transcript::Of(EntryKind kind) const {
    std::vector<TranscriptEntry> out;
    // Entries takes the lock itself, and std::mutex is not recursive, so Of must not hold it. The
    // filtered result keeps time order.
    for (const auto& e : Entries()) {
        if (e.Kind == kind) out.push_back(e);
    }
    return out;
}

void Transcript::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

std::string Transcript::Dump() const {
    std::string text;
    for (const auto& e : Entries()) {
        char time[32];
        // Seconds with six decimals in a field of 12: 1 500 000 000 ns prints as "    1.500000 ",
        // followed by a space.
        std::snprintf(time, sizeof time, "%12.6f ", static_cast<double>(e.Time.count()) / 1e9);
        text += time;
        switch (e.Kind) {
            case EntryKind::HostFrame:
                text += "H  " + HexBytes(e.Frame);
                break;
            case EntryKind::MonitorFrame:
                text += "M  " + HexBytes(e.Frame);
                break;
            case EntryKind::LineEdge:
                text += "L  " + e.Text + (e.On ? " 1" : " 0");
                break;
            case EntryKind::Notification:
                text += "N  " + std::to_string(e.Code) + " " + std::to_string(e.Value);
                break;
            case EntryKind::Fault:
                text += "F  " + e.Text;
                break;
            case EntryKind::Note:
                text += "-  " + e.Text;
                break;
        }
        text += '\n';
    }
    return text;
}

}  // namespace simcore
