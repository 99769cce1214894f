#pragma once
// The simulated monitor's stored data and how it is laid out in the 8-byte records of the dumps.

#include "monitor_link/LinkTypes.h"
#include "tools/simcore/DeviceClock.h"

#include <array>
#include <cstddef>
#include <vector>

namespace m2sim {

using SimRecordBytes = std::array<uint8_t, 8>;

struct SimReading {
    uint16_t Systolic = 120;  // stored as its low 8 bits
    uint8_t Diastolic = 80;
    uint8_t MAP = 93;
    uint8_t HeartRate = 72;
    uint16_t MinuteOfDay = 0;  // 0-1439 (12 bits stored)
    uint8_t Flags = 0;         // the four flag bits, in bits 4-7
    uint8_t Code = 0;
    bool operator==(const SimReading&) const = default;
};

struct SimScheduleSlot {
    uint8_t Hour = 24;  // 24: empty
    uint8_t Minute = 0;
    uint8_t Interval = 0x80;
    uint8_t Kind = 0;
    bool operator==(const SimScheduleSlot&) const = default;
};

struct SimTimestamp {
    bool Valid = false;
    simcore::DeviceDateTime Time{2000, 0, 0, 0, 0, 0};
};

SimRecordBytes EncodeReadingRecord(const SimReading& reading);
SimRecordBytes EncodeScheduleRecord(const SimScheduleSlot& slot);
SimRecordBytes EncodeTimestampRecord(const SimTimestamp& stamp);

// Plausible readings, the same for the same seed: pressures that sometimes pass 255, minutes every 20.
std::vector<SimReading> GenerateReadings(size_t count, uint32_t seed = 1);

}  // namespace m2sim
