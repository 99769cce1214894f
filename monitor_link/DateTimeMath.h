#pragma once
// Calendar arithmetic on the library's date-time record: whether it is a possible date and time, and
// whole seconds between and after such times.

#include "monitor_link/include/m2dllprj.h"

#include <cstdint>
#include <optional>

namespace m2link {

// A real calendar date with hour 0-23, minute and second 0-59.
bool IsPossibleDateTime(const TM2DateTime& time);

// Seconds since 1 January 1970 of a possible date and time; nothing otherwise.
std::optional<int64_t> ToEpochSeconds(const TM2DateTime& time);

// `time` moved by `seconds` (a possible date and time in, one out); index and valid are kept.
TM2DateTime AddSeconds(const TM2DateTime& time, int64_t seconds);

}  // namespace m2link
