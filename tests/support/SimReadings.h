#pragma once
// Whether a reading the link library hands out is the simulated monitor's reading it came from, for the
// download tests and the download benchmark.

#include "monitor_link/include/m2dllprj.h"
#include "tools/m2sim/SimRecords.h"

namespace testsupport {

// The record keeps the systolic by its low byte and the time as hour and minute.
inline bool SameReading(const TM2DllBPRec& got, const m2sim::SimReading& want) {
    return got.Systolic == (want.Systolic & 0xFF) && got.Diastolic == want.Diastolic && got.MAP == want.MAP &&
           got.HeartRate == want.HeartRate && got.Hour * 60 + got.Minute == want.MinuteOfDay &&
           got.Flags == want.Flags && got.Code == want.Code && got.Valid == 1;
}

}  // namespace testsupport
