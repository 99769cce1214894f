/*
 * Reads the statistics tables' column offsets from the language library and draws one worked-out
 * table on its frame, in a fixed order.
 */
#include "ui/main/StatisticsTables.h"

#include "core/runtime/ResourceDLL.h"
#include "graphs/FrameStatistics.h"

namespace quelvin {

namespace {

constexpr const char* kOffsetTable = "NUM_STAT_TABLE_X_OFFSETS";
constexpr const char* kLayout = "TxtStatisticsTable";

}  // namespace

StatisticsOffsets ReadStatisticsOffsets() {
    StatisticsOffsets offsets{};
    // Without a library the zero-filled array is returned, so every column is drawn at x 0.
    if (ResourceObject != nullptr)
        ResourceObject->ReadInt16Table(kOffsetTable, offsets, kStatisticsOffsetCount, kStatisticsOffsetCount);
    return offsets;
}

void DrawStatisticsTable(TFrameStatistics& frame, const StatisticsTableText& table) {
    // The layout is loaded before any cell is drawn. The dipping and AASI lines are drawn only
    // when they are set, which happens only on the 24-hour table.
    frame.LoadLayout(kLayout);
    for (int row = 0; row < StatVariableCount; ++row)
        for (int column = 0; column < 4; ++column) {
            const StatisticsCellText& cell =
                table.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            frame.DrawCell(row, column, cell.Text, cell.Alignment, cell.XOffset);
        }
    frame.DrawLine1(table.Load);
    if (table.Dip) frame.DrawLine2(*table.Dip);
    if (table.Aasi) frame.DrawLine3(*table.Aasi);
    frame.DrawTitle(table.Title);
}

}  // namespace quelvin
