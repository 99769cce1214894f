// The statistics page: the main window's statistics recomputed only when stale, and the four tables drawn.
#include "ui/MainWindow.h"
#include "ui/main/StatisticsCommands.h"
#include "ui/main/StatisticsPageTexts.h"
#include "ui/main/StatisticsTables.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameStatistics.h"
#include "ui_MainWindow.h"

#include <QCheckBox>

#include <array>

namespace quelvin {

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
    // One look at each file for the page, and every value from one version of each.
    const IniSnapshot studyLook = StudyFile().Snapshot();
    const IniSnapshot settingsLook = ConfigFile().Snapshot();
    RefreshStatistics();
    const StatisticsOffsets offsets = ReadStatisticsOffsets();
    // The check box's own visibility, not the page's: reports ask while another page is in front.
    const bool aasi = !ui->cbEnableAASI->isHidden() && ui->cbEnableAASI->isChecked();
    const auto tables = StatisticsPageTexts(Statistics, StudyFile(), offsets, aasi);
    const std::array<TFrameStatistics*, StatCategoryCount> frames{
        ui->frameTotalStats, ui->frameAwakeStats, ui->frameAsleepStats, ui->frameWhiteCoatStats};
    for (std::size_t k = 0; k < frames.size(); ++k) DrawStatisticsTable(*frames[k], tables[k]);
    ui->frameWhiteCoatStats->setVisible(ui->cbEnableWhiteCoatAnalysis->isChecked());
}

void EnableAASIClick(TfrmMain& window) {
    ConfigFile().SetEnableAASI(window.ui->cbEnableAASI->isChecked());
    window.ShowStatistics();
}

}  // namespace quelvin
