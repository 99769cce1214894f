#pragma once
// The simulated monitor's stored data and how it is laid out in the 8-byte records of the dumps.

#include "monitor_link/LinkTypes.h"
#include "tools/m2sim/DeviceClock.h"

#include <array>
#include <cstddef>
#include <vector>

namespace m2sim {

using TRecord = std::array<uint8_t, 8>;

struct TSimReading {
    uint16_t Systolic = 120;   // stored as its low 8 bits
    uint8_t Diastolic = 80;
    uint8_t MAP = 93;
    uint8_t HeartRate = 72;
    uint16_t MinuteOfDay = 0;  // 0-1439 (12 bits stored)
    uint8_t Flags = 0;         // the four flag bits, in bits 4-7
    uint8_t Code = 0;
    bool operator==(const TSimReading&) const = default;
};

struct TSimScheduleSlot {
    uint8_t Hour = 24;         // 24: empty
    uint8_t Minute = 0;
    uint8_t Interval = 0x80;
    uint8_t Kind = 0;
    bool operator==(const TSimScheduleSlot&) const = default;
};

struct TSimTimestamp {
    bool Valid = false;
    TDeviceDateTime Time{2000, 0, 0, 0, 0, 0};
};

TRecord EncodeReadingRecord(const TSimReading& reading);
TRecord EncodeScheduleRecord(const TSimScheduleSlot& slot);
TRecord EncodeTimestampRecord(const TSimTimestamp& stamp);

// Plausible readings, the same for the same seed: pressures that sometimes pass 255, minutes every 20.
std::vector<TSimReading> GenerateReadings(size_t count, uint32_t seed = 1);

}  // namespace m2sim
