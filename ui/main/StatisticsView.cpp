#include "ui/main/StatisticsView.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "graphs/FrameStatistics.h"
#include "ui/main/StatisticsPageTexts.h"
#include "ui/main/StatisticsTables.h"

#include <QCheckBox>

namespace quelvin {

StatisticsView::StatisticsView(const StatisticsWidgets& widgets, TQuelvinProFile& study,
                               TConfigFile& settings)
    : w_(widgets), study_(study), settings_(settings) {}

TStatistics& StatisticsView::Current() {
    if (!stale_) return statistics_;
    statistics_.Calculate(&study_, &settings_);
    statistics_.ComputeSummary();
    statistics_.ComputeLoads();
    stale_ = false;
    return statistics_;
}

void StatisticsView::Show() {
    // One look at each file for the page, and every value from one version of each.
    const IniSnapshot studyLook = study_.Snapshot();
    const IniSnapshot settingsLook = settings_.Snapshot();
    TStatistics& statistics = Current();
    const StatisticsOffsets offsets = ReadStatisticsOffsets();
    // The check box's own visibility, not the page's: reports ask while another page is in front.
    const bool aasi = !w_.cbEnableAASI->isHidden() && w_.cbEnableAASI->isChecked();
    const auto tables = StatisticsPageTexts(statistics, study_, offsets, aasi);
    for (std::size_t k = 0; k < w_.Frames.size(); ++k) DrawStatisticsTable(*w_.Frames[k], tables[k]);
    w_.Frames[scFirstHour]->setVisible(w_.cbEnableWhiteCoatAnalysis->isChecked());
}

void StatisticsView::EnableAasiClicked() {
    settings_.SetEnableAASI(w_.cbEnableAASI->isChecked());
    Show();
}

}  // namespace quelvin
