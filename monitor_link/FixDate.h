#pragma once
// The date correction for monitors whose old secondary controller keeps a wrong leap-year rule: such a
// clock treats a year as a leap year when (year mod 10) and 3 is 0, so its dates drift by a day around
// February of some years. Pure functions of the date and what the link knows about the monitor.

#include "monitor_link/include/m2dllprj.h"

#include <cstdint>

namespace m2link {

// The value that switches the correction off through OverrideFixDate.
inline constexpr uint16_t kFixDateOverrideValue = M2_FIXDATE_OVERRIDE;

// Codes of FixDate: 0 switched off, 1-12 the condition that decided (see FixDate.cpp).
enum FixDateCode : uint16_t {
    fdOverridden = 0,
    fdNoControllerVersion = 1,
    fdNewController = 2,
    fdNoStudyStart = 3,
    fdStudyAfterFebruary = 4,
    fdFalseLeapAfterFebruary = 5,
    fdFalseLeapBeforeMarch = 6,
    fdFalseLeapDay = 7,
    fdMissedLeapAfterFebruary = 9,
    fdMissedLeapBeforeMarch = 10,
    fdNoRuleApplies = 11,
    fdImpossibleDate = 12,
};

bool CalendarLeapYear(int year);
// Not a calendar leap year, but the old clock counts a 29 February in it.
bool ClockFalseLeapYear(int year);
// A calendar leap year whose 29 February the old clock does not count.
bool ClockMissedLeapYear(int year);

// Corrects year, month and day read from a monitor with secondary-controller version `toshVersion` whose
// study began at `studyStart` (index 255: unknown), and returns the code of the rule that applied.
uint16_t FixDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t toshVersion,
                 const TM2DateTime& studyStart, bool overridden);

}  // namespace m2link
