#pragma once
// How a simulated first-generation monitor starts (scenario, fault script, whether DTR and RTS power it),
// shared by monitor-sim and tests that run the same monitor in-process.

#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"

#include <string>

namespace m1sim {

struct M1SetupData {
    M1Scenario Scenario = M1Scenario::SecondStream;
    std::string FaultFile;  // empty: no faults
    bool LinesRequired = true;
};

// Raises std::runtime_error (a fault file that cannot be read) or simcore::EFaultRuleError.
void ApplyM1Setup(const M1SetupData& setup, M1Device& device);

}  // namespace m1sim
