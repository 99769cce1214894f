#pragma once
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
struct GdtExportParams {
    std::string RecordType;      // 8000
    std::string ReceiverGDTID;   // 8315
    std::string SenderGDTID;     // 8316
    std::string GDTVersion;      // 9218
    std::string TestIdentifier;  // 8410
    std::string DeviceField;     // 8402
};

}  // namespace quelvin
