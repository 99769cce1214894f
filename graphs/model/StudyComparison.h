#pragma once
// The hourly-average page of a study without its widgets: the 28 x 8 texts of the hourly grid (alone, side
// by side with a comparison test, or as their difference), the row heights, the 25 hour slots of both tests
// for the hourly graph, the threshold choice and the graph's title. The main window's page and the report's
// hourly and comparison pages both build it here, so both show the same numbers.

#include <array>
#include <cstdint>
#include <string>

#include "core/text/DateTime.h"
#include "graphs/model/TimeGraph.h"

namespace quelvin {

class TConfigFile;
class TQuelvinProFile;
class TStatistics;

inline constexpr int ComparisonRows = 28;  // row 0 the header, 1 to 3 the summaries, 4 to 27 the hours
inline constexpr int ComparisonCols = 8;
inline constexpr int ComparisonFirstHourRow = 4;
inline constexpr int32_t SingleRowHeight = 21;
inline constexpr int32_t DoubleRowHeight = 48;  // three lines

// Compare modes: the study alone, both tests, their difference.
enum : int { cmHourlyAverages = 0, cmBothStudies = 1, cmDifference = 2 };

struct TStudyComparison {
    int StartHour = 0;
    // Both tests shown (three lines per cell, separated by "\r"); false for the study alone.
    bool Double = false;
    // Windows-1252 texts by [row][column]; of row 0 only column 1 is set (the header's caption). No braces:
    // Clang 14 crashes on a brace initialiser of nested arrays of strings, and the strings start empty
    // anyway.
    std::array<std::array<std::string, ComparisonCols>, ComparisonRows> Cells;
    // Rows 1 to 27; row 0 keeps the header's own height (0 here).
    std::array<int32_t, ComparisonRows> RowHeights{};
    // The graph: its span on the fixed day, the time of each slot, the values by study (0 the study, 1 the
    // comparison) and kind; PRP is the average x 10, rounded.
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    std::array<TDateTime, HourlySlots> SlotTimes{};
    std::array<std::array<THourlyValues, AvgGraphKindCount>, 2> Slots{};
    // Difference mode keeps the thresholds off the scale.
    bool PlaceholderThresholds = false;
    std::string Title;
    std::string DateA;
    std::string DateB;

    const std::string& Cell(int column, int row) const {
        return Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
};

// The fixed day the hourly graph is drawn on: 14 April 1956.
TDateTime HourlyGraphDay();

// Builds the page of `study`'s current test and `comparison`'s current test (the same test while no other
// was chosen) in `mode`, from `startHour` (below 0: the hour of the study's test begin, 0 when that cannot be
// read). `statistics` is the study's, up to date. Texts come from the language library; "%d" and "%.1f"
// through the core's Format. Raises what reading either test raises.
TStudyComparison BuildStudyComparison(TQuelvinProFile& study, TQuelvinProFile& comparison,
                                      TStatistics& statistics, TConfigFile& settings, int mode,
                                      int startHour);

// The graph's value of an hour's average rate-pressure product: ten times it, rounded half to even.
int32_t HourlyPrpValue(long double average);

// Puts the graph part into `graph`: cursor 0, span, pressure range 0 to 200, 25 readings at the slot times
// and both tests' hourly values. Thresholds are the caller's (SetStudyGraphThresholds with
// PlaceholderThresholds).
void ApplyStudyComparison(const TStudyComparison& table, TTimeGraph& graph);

}  // namespace quelvin
