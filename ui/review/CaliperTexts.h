#pragma once
// What the caliper pages show, worked out without widgets: the drop-down's entries and the name they carry,
// the value labels of a time window, the duration, and the statistics table of one caliper with its title.

#include "core/stats/Statistics.h"
#include "core/studyfile/Calipers.h"
#include "ui/main/StatisticsPageTexts.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quelvin {

class TQuelvinProFile;

// The fixed text of a caliper whose start or stop has no column on the graph.
inline constexpr const char* kInvalidCaliperRange = "Invalid time-slice start/stop.";

// The value labels of a window: per variable (svSys .. svPP) mean, maximum and minimum, and the count of
// valid readings.
struct CaliperValueTexts {
    std::array<std::array<std::string, 3>, StatVariableCount> Values;
    std::string SampleCount;
};
// Each label "%3d" (the mean rounded half to even); every label "-" when the window holds no valid
// systolic reading. The count is the systolic count in every case.
CaliperValueTexts CaliperValues(const std::array<TStatValues, StatVariableCount>& summary);

// "hh:nn - hh:nn, name": the name begins at the 16th character.
std::string CaliperEntryText(const TCalipersRec& caliper);
// The name an entry carries: its text from the 16th character on ("" for a shorter text).
std::string CaliperNameOfEntry(std::string_view entry);
// "hh:nn mm/dd/yyyy".
std::string CaliperTimeText(TDateTime time);
// Text 513 with the hours and minutes of stop - start (seconds rounded into the minutes).
std::string CaliperDurationText(TDateTime start, TDateTime stop);

// The title pattern of a caliper's table from text 444: the lead-in up to and including the "\b" of the
// first "\b " is replaced by "\B" + the name (its first 20 characters, trimmed) + "\b "; a text without
// "\b " keeps all of it behind the name. A "%" of the name is doubled, so the name is shown as it stands.
std::string CaliperTitlePattern(std::string_view text444, std::string_view name);

// The table of one enabled caliper on the caliper statistics page. `xOffsets` as for the statistics page.
// The statistics must be computed.
StatisticsTableText CaliperTableText(const TStatistics& statistics, TQuelvinProFile& study,
                                     const TCalipersRec& caliper, std::span<const int16_t> xOffsets);

// Calipers the page lets the user make (New is disabled at this count).
inline constexpr int kMaxPageCalipers = 12;

// The gap between the tables of the caliper statistics page, and to the page's left edge.
inline constexpr int kCaliperTableGap = 16;
// Where table i goes: two per row, kCaliperTableGap pixels apart and from the left.
struct CaliperTablePlace {
    int Left = 0;
    int Top = 0;
    friend bool operator==(const CaliperTablePlace&, const CaliperTablePlace&) = default;
};
CaliperTablePlace CaliperTablePosition(int index, int tableWidth, int tableHeight);

}  // namespace quelvin
