#include "tools/m1sim/M1Setup.h"

#include "core/fs/WholeFile.h"

#include <cstring>
#include <stdexcept>

namespace m1sim {

void ApplyM1Setup(const M1SetupData& setup, M1Device& device) {
    LoadScenario(device, setup.Scenario);
    device.SetLinesRequired(setup.LinesRequired);
    if (setup.FaultFile.empty()) return;
    std::string text;
    if (const int error = quelvin::ReadWholeFileAt(setup.FaultFile, text); error != 0)
        throw std::runtime_error("cannot read " + setup.FaultFile + ": " + std::strerror(error));
    for (M1FaultRule& rule : ParseM1FaultScript(text)) device.Faults().Add(std::move(rule));
}

}  // namespace m1sim
