#pragma once
// How a simulated older-model monitor starts (readings or a study, codes, patient ID, start of the
// conversation, fault script), shared by monitor-sim and tests that run the same monitor in-process.

#include "tools/kbsim/KestrelboxDevice.h"

#include <string>

namespace kbsim {

struct KbSetupData {
    size_t Readings = 100;  // generated, from 31 December 20:00 every 20 minutes
    // A study schedule (simcore::StudySchedule::Parse; kinds are the condition byte, 1 awake, 2 asleep):
    // no readings at first, a study from the clock's time at the set-up instead. Empty: generated readings.
    std::string Study;
    KbCodeScript Codes = DefaultCodeScript();
    std::string PatientID = "KB-SIM-0001";
    Nanos StartDelay{};
    bool StartOnOpen = false;
    bool ExtraBlock = false;
    std::string FaultFile;  // empty: no faults
};

// Raises std::runtime_error (a fault file that cannot be read, too many readings), std::invalid_argument (a
// bad study) or simcore::EFaultRuleError.
void ApplyKbSetup(const KbSetupData& setup, KestrelboxDevice& device);

}  // namespace kbsim
