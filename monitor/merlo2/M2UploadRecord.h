#pragma once
// The 211-byte configuration record that programs a second-generation monitor for a new study, built from
// plain values (what the program-study dialog has just stored in the settings) so that it is a pure function.

#include <string>

#include "core/text/DateTime.h"
#include "monitor/merlo2/M2Schedule.h"
#include "monitor_link/include/m2dllprj.h"

namespace quelvin {

struct M2UploadValues {
    // Windows-1252 bytes, as the settings hold them; cut to 32 and 12 bytes.
    std::string PatientName;
    std::string PatientID;
    M2ScheduleValues Schedule;
    int MaxPressure = 0;  // mmHg
    bool StartKeyEnabled = false;
    bool DisplayEnabled = false;
    bool SchedulerEnabled = false;
    int ConfigByte = 0;
    TDateTime Now = 0;   // the present time
    int HourOffset = 0;  // added to the present time for the monitor's clock, -23 to 23
};

inline constexpr std::size_t M2PatientNameBytes = 32;
inline constexpr std::size_t M2PatientIDBytes = 12;

// Bytes 0-63 are spaces with the name at 0, the ID at 32, asleep and awake hour and minute at 48-51 and the
// pressure at 52-53; 71-74 the switches and configuration byte, 75-76 the pressure, then the schedule and
// the clock (index 0, valid 0). Everything else is 0.
TM2UploadRecord BuildUploadRecord(const M2UploadValues& values);

}  // namespace quelvin
