/*
 * Starts a monitor from its setup data: scenario memory, then the line requirement, then the fault
 * file's rules; if reading or parsing the file throws, the first two steps are already applied.
 */
#include "tools/m1sim/M1Setup.h"

namespace m1sim {

void ApplyM1Setup(const M1SetupData& setup, M1Device& device) {
    LoadScenario(device, setup.Scenario);
    device.SetLinesRequired(setup.LinesRequired);
    if (setup.FaultFile.empty()) return;
    for (M1FaultRule& rule : ParseM1FaultScript(simcore::ReadSetupFile(setup.FaultFile)))
        device.Faults().Add(std::move(rule));
}

}  // namespace m1sim
