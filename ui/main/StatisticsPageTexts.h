#pragma once
// What the four tables of the statistics page show, worked out from the main window's statistics and the
// shown study without any widget: cells, the load, dipping and AASI lines and the title of each table. The
// main window draws them on its frames (MainWindowStatistics.cpp).

#include "core/stats/Statistics.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quelvin {

class TQuelvinProFile;

struct StatisticsCellText {
    std::string Text;
    uint8_t Alignment = 1;
    int32_t XOffset = 0;
};

struct StatisticsTableText {
    // Rows: the variables in the order of TStatistics; columns: mean, SD, maximum, minimum.
    std::array<std::array<StatisticsCellText, 4>, StatVariableCount> Cells{};
    std::string Load;                 // line 1
    std::optional<std::string> Dip;   // line 2, table 0 only
    std::optional<std::string> Aasi;  // line 3, table 0 only, when the AASI is shown
    std::string Title;
};

// Where a row's standard deviation goes: right-aligned at x offset 1 (the statistics page), or left-aligned
// at x 0 (the caliper statistics page).
enum class SdPlacement { AtOffset, AtStart };

// The four cells of one variable's row: the mean rounded half to even "%d" (left, x 0), the standard
// deviation "+/- %.1f", and maximum and minimum "%d (hh:nn)" right-aligned at x offsets 2 and 3; without
// readings "---  (--:--)" for both (left, x 0).
std::array<StatisticsCellText, 4> StatisticsRowCells(const TStatValues& values,
                                                     std::span<const int16_t> xOffsets, SdPlacement sd);

// The tables of categories 0 (24 hours), 1 (awake), 2 (asleep) and 3 (first hour). `xOffsets` are the
// values of the number table "NUM_STAT_TABLE_X_OFFSETS" (1, 2 and 3 place columns 1, 2 and 3; missing ones
// are 0). The statistics must be computed; the study gives the test's times. Raises what reading the study
// raises.
std::array<StatisticsTableText, StatCategoryCount> StatisticsPageTexts(TStatistics& statistics,
                                                                       TQuelvinProFile& study,
                                                                       std::span<const int16_t> xOffsets,
                                                                       bool showAasi);

}  // namespace quelvin
