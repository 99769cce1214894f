#pragma once
// What happened on the wire and towards the host, with virtual times: host and monitor frames, line edges,
// notifications, fault rules that fired and notes. Tests print it when they fail.

#include "tools/simcore/SimTypes.h"

#include <mutex>
#include <string>
#include <vector>

namespace simcore {

enum class EntryKind { HostFrame, MonitorFrame, LineEdge, Notification, Fault, Note };

struct TranscriptEntry {
    Nanos Time{};
    EntryKind Kind = EntryKind::Note;
    Bytes Frame;        // host and monitor frames
    std::string Text;   // line name, fault rule, note
    bool On = false;    // line edges
    uint32_t Code = 0;  // notifications
    int32_t Value = 0;
};

class Transcript {
public:
    void AddHostFrame(Nanos time, Bytes frame);
    void AddMonitorFrame(Nanos time, Bytes frame);
    void AddLineEdge(Nanos time, std::string line, bool on);
    void AddNotification(Nanos time, uint32_t code, int32_t value);
    void AddFault(Nanos time, std::string rule);
    void AddNote(Nanos time, std::string text);

    // In order of time; entries of equal time in the order they were added.
    std::vector<TranscriptEntry> Entries() const;
    std::vector<TranscriptEntry> Of(EntryKind kind) const;
    void Clear();
    // One line per entry: seconds with microseconds, a kind letter, the content.
    std::string Dump() const;

private:
    void Add(TranscriptEntry entry);

    mutable std::mutex mutex_;
    std::vector<TranscriptEntry> entries_;
};

}  // namespace simcore
