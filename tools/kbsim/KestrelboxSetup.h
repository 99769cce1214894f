#pragma once
// How a simulated older-model monitor starts (readings, patient ID, start of the conversation, fault script),
// shared by monitor-sim and tests that run the same monitor in-process.

#include "tools/kbsim/KestrelboxDevice.h"

#include <string>

namespace kbsim {

struct KbSetupData {
    size_t Readings = 100;  // generated, from 31 December 20:00 every 20 minutes
    std::string PatientID = "KB-SIM-0001";
    Nanos StartDelay{};
    bool StartOnOpen = false;
    bool ExtraBlock = false;
    std::string FaultFile;  // empty: no faults
};

// Raises std::runtime_error (a fault file that cannot be read, too many readings) or
// simcore::EFaultRuleError.
void ApplyKbSetup(const KbSetupData& setup, KestrelboxDevice& device);

}  // namespace kbsim
