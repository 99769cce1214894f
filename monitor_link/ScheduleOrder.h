#pragma once
// The order in which programming writes the schedule entries: by time of day, empty entries last.

#include "monitor_link/include/m2dllprj.h"

namespace m2link {

// Selection sort of the eight entries, whole entries moved: at each position the entry with the smallest
// hour * 60 + minute among the rest (hour 24, an empty entry, sorts last); of equal times a later entry
// is taken only when its interval code is smaller. Index bytes are left as they were.
void SortScheduleEntries(TM2UploadRecord& record);

}  // namespace m2link
