#pragma once
// Drawing worked-out statistics tables on their frames, for the statistics page and the caliper statistics
// page alike: one layout, one table of x offsets, one drawing order.

#include "ui/main/StatisticsPageTexts.h"

#include <array>
#include <cstdint>

namespace quelvin {

class TFrameStatistics;

// How many values of the number table "NUM_STAT_TABLE_X_OFFSETS" are read.
inline constexpr int kStatisticsOffsetCount = 12;
using StatisticsOffsets = std::array<int16_t, kStatisticsOffsetCount>;

// The x offsets of the language library's number table; 0 where it has none (or no library is loaded).
StatisticsOffsets ReadStatisticsOffsets();

// Loads the layout "TxtStatisticsTable" and draws the cells, the load line, the dipping and AASI lines
// when the table has them, and the title.
void DrawStatisticsTable(TFrameStatistics& frame, const StatisticsTableText& table);

}  // namespace quelvin
