/*
 * Reorders the eight schedule entries of an upload record in place with a selection sort by minute
 * of day, ties broken by the smaller interval code.
 */
#include "monitor_link/ScheduleOrder.h"

#include <utility>

namespace m2link {

void SortScheduleEntries(TM2UploadRecord& record) {
    TM2ScheduleEntry* e = record.Schedule;
    auto key = [](const TM2ScheduleEntry& entry) { return entry.Hour * 60 + entry.Minute; };
    // Seven passes suffice: once the first seven are placed, the eighth is too.
    for (int p = 0; p < 7; ++p) {
        int chosen = p;
        for (int q = p + 1; q < 8; ++q) {
            const int kq = key(e[q]);
            const int kc = key(e[chosen]);
            if (kq < kc || (kq == kc && e[q].Interval < e[chosen].Interval)) chosen = q;
        }
        if (chosen != p) std::swap(e[p], e[chosen]);
    }
}

}  // namespace m2link
