#pragma once
// Which four thresholds apply to a study: the patient's own, when the study's patient record sets an awake
// systolic threshold, else the settings' (current profile).

#include <cstdint>

namespace quelvin {

class TQuelvinProFile;
class TConfigFile;

// True when the thresholds come from the settings. A patient record with awake Sys 0 gives the settings' four
// values even when it sets the others; with awake Sys set, all four come from the record, zeros included.
bool GetStudyThresholds(TQuelvinProFile& study, TConfigFile& settings, int32_t& awakeSys, int32_t& awakeDia,
                        int32_t& asleepSys, int32_t& asleepDia);

}  // namespace quelvin
