#pragma once
// Reading a date and time typed in a given order of month, day and year.
#include <string_view>
#include "core/text/DateTime.h"

namespace quelvin {

// Parses "date[ time]" with "/" and ":" as separators. The format only fixes the order of month, day and
// year (by which of m, d, y comes first in it; month first when it names none). Month, day, hour and minute
// have 1-2 digits, the year 4; ":ss" is optional; a date alone is midnight. Anything else, or an impossible
// date or time, gives 0 (TryStrToDateTimeFmt: false). Touches no global or locale state.
bool TryStrToDateTimeFmt(std::string_view format, std::string_view text, TDateTime& value);
TDateTime StrToDateTimeFmt(std::string_view format, std::string_view text);

}  // namespace quelvin
