/*
 * Picks a study's four thresholds from its patient record when the record's awake systolic
 * threshold is nonzero, otherwise from the settings, and reports which source was used.
 */
#include "core/stats/StudyThresholds.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"

namespace quelvin {

bool GetStudyThresholds(TQuelvinProFile& study, TConfigFile& settings, int32_t& awakeSys, int32_t& awakeDia,
                        int32_t& asleepSys, int32_t& asleepDia) {
    const TQuelvinProSparsePatientData patient = study.GetSparsePatientData();
    if (patient.AwakeSysThresh != 0) {
        awakeSys = patient.AwakeSysThresh;
        awakeDia = patient.AwakeDiaThresh;
        asleepSys = patient.AsleepSysThresh;
        asleepDia = patient.AsleepDiaThresh;
        return false;
    }
    awakeSys = settings.GetAwakeSysThresh();
    awakeDia = settings.GetAwakeDiaThresh();
    asleepSys = settings.GetAsleepSysThresh();
    asleepDia = settings.GetAsleepDiaThresh();
    // True is what TStatistics stores and ThresholdsFromSettings returns.
    return true;
}

}  // namespace quelvin
