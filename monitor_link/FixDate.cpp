/*
 * FixDate tries its conditions in a fixed order, and the first match decides the code. Only the
 * false-leap and missed-leap branches move the date. A final check turns any date that is still
 * impossible into 1 March of the same year, whatever branch ran.
 */
#include "monitor_link/FixDate.h"

#include <chrono>

namespace m2link {

namespace {

using namespace std::chrono;

year_month_day MakeDate(uint16_t y, uint16_t m, uint16_t d) {
    return year_month_day{year{y}, month{m}, day{d}};
}

void Store(const year_month_day& date, uint16_t& y, uint16_t& m, uint16_t& d) {
    y = static_cast<uint16_t>(static_cast<int>(date.year()));
    m = static_cast<uint16_t>(static_cast<unsigned>(date.month()));
    d = static_cast<uint16_t>(static_cast<unsigned>(date.day()));
}

bool OldClockLeapYear(int y) {
    // Example: 2024 gives 4 and 4 & 3 = 0, a leap year to the old clock; 2016 gives 6 and 6 & 3 =
    // 2, so it is not one.
    return ((y % 10) & 3) == 0;
}

}  // namespace

bool CalendarLeapYear(int y) {
    return year{y}.is_leap();
}

bool ClockFalseLeapYear(int y) {
    // Example: 2010 (0 & 3 = 0) is a false leap year; 2016 is a missed one.
    return !CalendarLeapYear(y) && OldClockLeapYear(y);
}

bool ClockMissedLeapYear(int y) {
    return CalendarLeapYear(y) && !OldClockLeapYear(y);
}

uint16_t FixDate(uint16_t& y, uint16_t& m, uint16_t& d, uint16_t toshVersion, const TM2DateTime& studyStart,
                 bool overridden) {
    if (overridden) return fdOverridden;

    const year_month_day date = MakeDate(y, m, d);
    const bool real = date.ok();
    const bool afterFebruary = m >= 3;
    // Only the low byte of the version is compared; 0 there means no version is known.
    const uint8_t versionLow = static_cast<uint8_t>(toshVersion & 0xFF);

    uint16_t code = fdNoRuleApplies;
    if (versionLow == 0) {
        code = fdNoControllerVersion;
    } else if (versionLow > 51) {
        code = fdNewController;  // these controllers keep the calendar's rule
    } else if (studyStart.Index == 255) {
        code = fdNoStudyStart;
    } else if (studyStart.Month > 2) {
        code = fdStudyAfterFebruary;  // the clock was set after the day it gets wrong
    } else if (ClockFalseLeapYear(y)) {
        if (real && afterFebruary) {
            // In a false leap year a real date from March on is moved a day later: a reading
            // stamped 5 March 2010 is stored as 6 March.
            Store(sys_days{date} + days{1}, y, m, d);
            code = fdFalseLeapAfterFebruary;
        } else if (real) {
            code = fdFalseLeapBeforeMarch;
        } else if (m == 2 && d == 29) {
            // 29 February in a year without one is the clock's extra day, and it is stored as 1
            // March.
            m = 3;
            d = 1;
            code = fdFalseLeapDay;
        }
        // Any other impossible date is caught below.
    } else if (ClockMissedLeapYear(y)) {
        if (studyStart.Month == 2 && studyStart.Day == 29) {
            code = fdImpossibleDate;  // the clock was set on the leap day itself and counts it
        } else if (real && afterFebruary) {
            // In a missed leap year the date is moved a day earlier: 5 March 2016 becomes 4 March.
            Store(sys_days{date} - days{1}, y, m, d);
            code = fdMissedLeapAfterFebruary;
        } else if (real) {
            code = fdMissedLeapBeforeMarch;
        }
    }

    // Catches impossible dates left by any branch, including those that matched no rule, such as
    // 31 April.
    if (!MakeDate(y, m, d).ok()) {
        m = 3;
        d = 1;
        code = fdImpossibleDate;
    }
    return code;
}

}  // namespace m2link
