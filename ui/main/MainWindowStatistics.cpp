// The statistics page: the main window's statistics recomputed only when stale, and the four tables drawn.
#include "ui/MainWindow.h"
#include "ui/main/StatisticsCommands.h"
#include "ui/main/StatisticsPageTexts.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameStatistics.h"
#include "ui_frmMain.h"

#include <QCheckBox>

#include <array>

namespace quelvin {

namespace {

constexpr int kOffsetCount = 12;
constexpr const char* kOffsetTable = "NUM_STAT_TABLE_X_OFFSETS";
constexpr const char* kLayout = "TxtStatisticsTable";

void Draw(TFrameStatistics& frame, const StatisticsTableText& table) {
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

}  // namespace

// A failed calculation leaves the flag set, so the next showing tries again.
void TfrmMain::RefreshStatistics() {
    if (!StatisticsStale) return;
    Statistics.Calculate(&StudyFile(), &ConfigFile());
    Statistics.ComputeSummary();
    Statistics.ComputeLoads();
    StatisticsStale = false;
}

// The texts are all worked out before the first table is drawn: a study that raises halfway leaves the page
// as it was rather than half of it new.
void TfrmMain::ShowStatistics() {
    RefreshStatistics();
    std::array<int16_t, kOffsetCount> offsets{};
    if (ResourceObject != nullptr)
        ResourceObject->ReadInt16Table(kOffsetTable, offsets, kOffsetCount, kOffsetCount);
    // The check box's own visibility, not the page's: reports ask while another page is in front.
    const bool aasi = !ui->cbEnableAASI->isHidden() && ui->cbEnableAASI->isChecked();
    const auto tables = StatisticsPageTexts(Statistics, StudyFile(), offsets, aasi);
    const std::array<TFrameStatistics*, StatCategoryCount> frames{
        ui->frameTotalStats, ui->frameAwakeStats, ui->frameAsleepStats, ui->frameWhiteCoatStats};
    for (std::size_t k = 0; k < frames.size(); ++k) Draw(*frames[k], tables[k]);
    ui->frameWhiteCoatStats->setVisible(ui->cbEnableWhiteCoatAnalysis->isChecked());
}

void EnableAASIClick(TfrmMain& window) {
    ConfigFile().SetEnableAASI(window.ui->cbEnableAASI->isChecked());
    window.ShowStatistics();
}

}  // namespace quelvin
