#pragma once
// The three monitor-configuration records a test stores, as the monitors (or the older product's files) give
// them: plain byte arrays with named offsets, the last byte being the checksum. Words are little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quelvin {

using TKestrelboxConfigRec = std::array<uint8_t, 93>;  // older model, key "QuelConfig"
using TMerlo1ConfigRec = std::array<uint8_t, 83>;      // first generation, key "MerloConfig"
using TMerlo2ConfigRec = std::array<uint8_t, 109>;     // second generation, key "Merlo2Config"

// Older model, by the labels of the older product's files, at the places the import puts them.
struct KestrelboxConfigOfs {
    static constexpr std::size_t AmuSwVer = 1, AmuHwVer = 2, Sys1SwVer = 3, Sys1HwVer = 4, Sys2SwVer = 5,
                                 Sys2HwVer = 6;
    static constexpr std::size_t SiteId = 9;
    static constexpr std::size_t PatientId = 26, PatientIdLength = 13;
    static constexpr std::size_t ReportOn = 39, QltOn = 40;
    static constexpr std::size_t Limits = 41, LimitCount = 9;  // gt_sys, lt_sys, del_sys, .. del_pp
    static constexpr std::size_t GtHr = 50, LtHr = 51, DelHr = 52, PerAccpt = 53, ValidOn = 54, ValOpt1 = 55,
                                 ValOpt2 = 56, ValOpt3 = 57;
    static constexpr std::size_t CycleNo = 58, TparOn = 59, MaxPrs = 60, MinPrs = 61, PrsMod = 62,
                                 DeflRt = 63, TTimes = 64, DisplayOn = 65, StrStp = 66;
    static constexpr std::size_t NumPeriods = 67;
    static constexpr std::size_t PeriodPairs = 68,
                                 PeriodPairCount = 6;  // (timper_start n, timper_interval n)
    static constexpr std::size_t NumRetry = 80;        // num_retry 1..6
    static constexpr std::size_t StYear = 86, FromHr = 87, FromMin = 88, ToHr = 89, ToMin = 90, AmuType = 91;
    static constexpr std::size_t Checksum = 92;
};

// First generation, as far as the system reads or builds it.
struct Merlo1ConfigOfs {
    static constexpr std::size_t PatientId = 1, PatientIdLength = 12;
    static constexpr std::size_t PatientName = 13, PatientNameLength = 32;
    static constexpr std::size_t ReadingCount = 45;     // word
    static constexpr std::size_t FirmwareVersion = 47;  // word: high byte major, low byte minor
    static constexpr std::size_t InfoSummary = 47, InfoSummaryLength = 23;
    static constexpr std::size_t SwitchWord = 60;                                // bit 0: display on
    static constexpr std::size_t MaxPressure = 64;                               // word, mmHg
    static constexpr std::size_t AwakeStart = 66;                                // word, hour * 100 + minute
    static constexpr std::size_t AsleepStart = 68;                               // word, hour * 100 + minute
    static constexpr std::size_t Periods = 70, PeriodCount = 4, PeriodSize = 3;  // hour, minute, interval
    static constexpr std::size_t Checksum = 82;
};

// Second generation, as far as the system reads it.
struct Merlo2ConfigOfs {
    static constexpr std::size_t PatientId = 1, PatientIdLength = 12;
    static constexpr std::size_t PatientName = 13, PatientNameLength = 32;
    static constexpr std::size_t FirmwareVersion = 45, FirmwareVersionLength = 7;  // characters, NUL = none
    static constexpr std::size_t StudyDate = 52;                                   // 8-byte date-time
    static constexpr std::size_t AsleepHour = 60, AsleepMinute = 61, AwakeHour = 62, AwakeMinute = 63;
    static constexpr std::size_t MaxPressure = 64;  // word
    static constexpr std::size_t Display = 66, StartKey = 67;
    // Hour (BCD, 0x24 unused), minute (BCD), interval code, period kind, one spare byte.
    static constexpr std::size_t Schedule = 68, ScheduleCount = 8, ScheduleEntrySize = 5;
    static constexpr std::size_t Checksum = 108;
};

inline uint16_t GetRecordWord(std::span<const uint8_t> record, std::size_t at) {
    return static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
}

inline void PutRecordWord(std::span<uint8_t> record, std::size_t at, uint16_t value) {
    record[at] = static_cast<uint8_t>(value & 0xFF);
    record[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace quelvin
