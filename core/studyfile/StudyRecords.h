#pragma once
// The records in which a study file hands out a reading's text row, the patient and a test's monitor
// diagnostics.

#include "core/text/DateTime.h"

#include <array>
#include <cstdint>
#include <string>

namespace quelvin {

// The text row of one reading, in column order.
struct TQuelvinBPStr {
    static constexpr int ColumnCount = 10;

    std::string Number;  // padded number with the flag letters
    std::string Time;
    std::string Date;
    std::string Sys;
    std::string Dia;
    std::string HR;
    std::string MAP;
    std::string Error;
    std::string Code;
    std::string Comment;

    // Column i (0..9) in the order above.
    std::string& operator[](int column);
    const std::string& operator[](int column) const;
    bool operator==(const TQuelvinBPStr&) const = default;
};

struct TQuelvinProPatientData {
    std::string Name;
    std::string ID;
    std::array<std::string, 10> Address;
    std::string Phone;
    std::string Race;
    std::string Gender;
    std::string Birthday;
    std::string Height;
    std::string Weight;
    // mmHg; 0 means the configured threshold applies.
    int16_t AwakeSysThresh = 0;
    int16_t AwakeDiaThresh = 0;
    int16_t AsleepSysThresh = 0;
    int16_t AsleepDiaThresh = 0;

    bool operator==(const TQuelvinProPatientData&) const = default;
};

struct TQuelvinProSparsePatientData {
    std::string Name;
    std::string ID;
    uint16_t TestCount = 0;
    TDateTime TestBeginDate = 0;  // of the current test
    TDateTime TestEndDate = 0;
    int16_t AwakeSysThresh = 0;
    int16_t AwakeDiaThresh = 0;
    int16_t AsleepSysThresh = 0;
    int16_t AsleepDiaThresh = 0;
};

// The read-only "DIAGNOSTICS n" section of a test; -1 for each value the file does not hold.
struct TMonitorDiagnostics {
    int16_t TimeoutCount = -1;
    int16_t RetryOffCount = -1;
    int16_t ReinflateCount = -1;
    int8_t RetryCount = -1;
    int16_t SQCount = -1;
    int16_t SQMean = -1;
    int8_t MaxSQ = -1;
    int8_t MinSQ = -1;
    int8_t Spare1 = -1;
    int16_t TimeCount = -1;
    int16_t TimeMean = -1;
    int8_t MaxTime = -1;
    int8_t MinTime = -1;
    int8_t Spare2 = -1;

    bool operator==(const TMonitorDiagnostics&) const = default;
};

}  // namespace quelvin
