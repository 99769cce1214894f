#pragma once
// The study a simulated second-generation monitor runs once programmed: its eight schedule entries as a
// day of periods, and the reading it stores at each moment the schedule asks for.
//
// The entries, sorted by time (hour 24: the end of the day; of equal times the smaller interval code
// first), each close a stretch of the day: a minute of the day belongs to the first entry whose time is
// later than it, and takes that entry's interval code and kind (after the last entry the first one's,
// round the clock). Codes 0-8 are 5, 10, 15, 20, 30, 45, 60, 90 and 120 minutes; any other (128 an empty
// entry, 255 none) takes no readings. The programming of the program writes the entries so.

#include "tools/m2sim/SimRecords.h"
#include "tools/simcore/StudySchedule.h"

#include <array>

namespace m2sim {

// The minutes of an interval code; 0 for a code that takes no readings.
int IntervalMinutes(uint8_t code);

simcore::StudySchedule ScheduleOfSlots(const std::array<SimScheduleSlot, 8>& slots);

// Reading `n` (from 0) of a study, taken at `when`: the study's values (simcore::StudyValues), the mean
// pressure from them, flags and code 0.
SimReading StudyReading(size_t n, const simcore::DeviceDateTime& when);

}  // namespace m2sim
