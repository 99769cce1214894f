#pragma once
// `TAMUConfig`: whichever configuration record a test holds, decoded into one record for display and export.
// Never stored, so its period arrays hold the eight periods a second-generation monitor can run.

#include "core/text/DateTime.h"

#include <array>
#include <cstdint>
#include <string>

namespace quelvin {

struct TAMUConfig {
    static constexpr std::size_t MaxPeriods = 8;

    bool OlderTypeOne = false;
    bool OlderOther = false;
    bool IsMerlo1 = false;
    bool IsMerlo2 = false;
    uint16_t MinPressure = 0;
    uint16_t MaxPressure = 0;
    uint8_t DeflationRate = 0;
    bool PressureMode = false;
    bool StartKey = false;
    bool Display = false;
    bool QualityOn = false;
    bool TTimes = false;
    std::string HardwareVersion;
    std::string FirmwareVersion;
    uint8_t PeriodCount = 0;
    // Index q - 1 holds period q.
    std::array<uint8_t, MaxPeriods> StartHour{};
    std::array<uint8_t, MaxPeriods> StartMinute{};
    std::array<uint8_t, MaxPeriods> EndHour{};
    std::array<uint8_t, MaxPeriods> EndMinute{};
    std::array<uint8_t, MaxPeriods> Interval{};  // minutes; 0 when unknown
    std::array<uint8_t, MaxPeriods> Retries{};
    TDateTime SleepTime = 0;  // time of day
    TDateTime WakeTime = 0;
    std::array<uint8_t, 9> Limits{};  // index i - 1 holds limit i

    bool operator==(const TAMUConfig&) const = default;
};

}  // namespace quelvin
