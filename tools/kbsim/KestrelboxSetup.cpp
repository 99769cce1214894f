/*
 * Applies a KbSetupData to a device in a fixed order: the reading-count check, the code script,
 * then generated readings or a study started at time zero, then the patient ID and start options,
 * and last any fault file's rules.
 */
#include "tools/kbsim/KestrelboxSetup.h"

#include <stdexcept>

namespace kbsim {

void ApplyKbSetup(const KbSetupData& setup, KestrelboxDevice& device) {
    // Checked before anything is set, so a count above 255 leaves the device unchanged.
    if (setup.Readings > kMaxReadings)
        throw std::runtime_error("the older monitor holds at most 255 readings");
    // Set before the readings are generated or the study begins, both of which use these codes.
    device.SetCodeScript(setup.Codes);
    if (setup.Study.empty())
        device.SetReadings(GeneratedReadings(setup.Readings, setup.Codes));
    else
        device.BeginStudy(simcore::StudySchedule::Parse(setup.Study), Nanos::zero());
    device.SetPatientID(setup.PatientID);
    device.SetStartDelay(setup.StartDelay);
    device.SetStartOnOpen(setup.StartOnOpen);
    device.SetExtraBlockOnMultiple(setup.ExtraBlock);
    if (setup.FaultFile.empty()) return;
    for (KbFaultRule& rule : ParseKbFaultScript(simcore::ReadSetupFile(setup.FaultFile)))
        device.Faults().Add(std::move(rule));
}

}  // namespace kbsim
