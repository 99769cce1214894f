#pragma once
// How a simulated monitor starts, as monitor-sim takes it on its command line. Tests set up an in-process
// monitor with the same function, so that a run over a pseudo-terminal and one in virtual time start from
// the same monitor.

#include "tools/m2sim/M2Device.h"

#include <string>
#include <string_view>
#include <vector>

namespace m2sim {

struct SimSetupData {
    size_t ReadingCount = 72;  // generated readings (GenerateReadings with Seed), unless a file is given
    uint32_t Seed = 1;
    std::string ReadingsFile;
    std::string Firmware = "M2 2.52";
    std::string SerialNumber = "SIM000000001";
    uint16_t ToshVersion = 0x0140;
    bool Awake = false;     // no break needed
    std::string FaultFile;  // a fault script (README.md)
    // The patient as a programming leaves it in the host pages (name bytes 0-31, ID bytes 32-43, blank
    // padded); empty leaves those bytes blank.
    std::string PatientName;  // at most 32 bytes
    std::string PatientID;    // at most 12 bytes
};

// A readings file: one reading a line, "systolic diastolic map heart-rate hh:mm [flags [code]]" in
// decimal; blank lines and lines starting with "#" are skipped. Raises std::runtime_error naming the line.
std::vector<SimReading> ParseReadings(std::string_view text);

// Gives the device the setup's readings, firmware text, serial number, controller version, fault rules,
// wakefulness and patient. Raises std::runtime_error (a file that cannot be read, a bad line) or
// EFaultRuleError.
void ApplySetup(const SimSetupData& setup, M2Device& device);

}  // namespace m2sim
