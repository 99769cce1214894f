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
struct TKestrelboxConfigOfs {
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
struct TMerlo1ConfigOfs {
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
struct TMerlo2ConfigOfs {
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

// ---- settings records ----
// The records the settings file stores under several keys at once: named report formats, the 24 colours of
// graphs and tables, the options of the text export and the six GDT header defaults. TConfigFile reads and
// writes them (ConfigRecords.cpp).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelvin {

// One named report format. Names and titles are cut to 255 characters on reading.
struct TReportFormat {
    std::string Name;
    std::array<bool, 10> PageFlags{};  // pages 1 to 10 at indexes 0 to 9
    std::array<std::string, 5> Titles;
    int32_t GraphType = 0;
    int32_t GraphScale = 0;
    int32_t SummaryType = 0;
    // Kept by the report-format editor; never written to the file.
    bool Stored = false;
    bool Deleted = false;
};

inline constexpr std::size_t MaxReportFormatText = 255;

// A report-format name becomes part of key names: no control characters, no "[", "]" or "=", no leading ";".
bool IsValidReportFormatName(std::string_view name);

// Colour values are R + 256 * G + 65536 * B (red in the low byte); a negative value names a system colour.
using TColor = int32_t;
inline constexpr std::size_t GraphColorCount = 24;
using TGraphColors = std::array<TColor, GraphColorCount>;

// Indexes 3 to 5 (the diastolic colours) always follow 0 to 2 on reading.
// clang-format off
inline constexpr TGraphColors DefaultGraphColors = {
    0,        255,      32768,    0,        255,      32768,    8388608,  16512,
    0,        8388608,  255,      65280,    16711680, 33023,    8388736,  16512,
    16777215, 8388608,  0,        8454143,  0,        8454143,  16644006, 15521757,
};
// clang-format on

inline constexpr std::array<std::string_view, GraphColorCount> GraphColorKeys = {
    "Graph color sys",       "Graph color above sys", "Graph color below sys",   "Graph color dia",
    "Graph color above dia", "Graph color below dia", "Graph color hrt",         "Graph color threshold",
    "Graph color bar",       "Graph color grid",      "Graph color sys avg",     "Graph color dia avg",
    "Graph color hrt avg",   "Graph color map avg",   "Graph color pp avg",      "Graph color prp avg",
    "Table bar fore color",  "Table bar back color",  "Table sys fore color",    "Table sys back color",
    "Table dia fore color",  "Table dia back color",  "White coat period color", "Sleep period color",
};

// Options of the delimited-text export (and the GDT export's summary switch), per profile.
struct TExportOptions {
    int32_t Delimiter = 9;  // character code
    int32_t StringEnclosure = 0;
    int32_t NumberEnclosure = 0;
    bool AllEdited = true;
    bool AwakeEdited = false;
    bool AsleepEdited = false;
    bool AllOmitted = true;
    bool AwakeOmitted = false;
    bool AsleepOmitted = false;
    bool AMUConfig = false;
    bool Statistics = false;
    bool Demographics = false;
    bool GDTSummary = true;
};

// The GDT header defaults, read from section "GDT" alone and never written by the program.
struct TGDTExportParams {
    std::string RecordType;      // 8000
    std::string ReceiverGDTID;   // 8315
    std::string SenderGDTID;     // 8316
    std::string GDTVersion;      // 9218
    std::string TestIdentifier;  // 8410
    std::string DeviceField;     // 8402
};

}  // namespace quelvin
