#pragma once
// StatisticsView: the statistics page. It owns the shown study's statistics and whether they are stale, and
// draws the page's four tables on the frames it is given from the study and the settings it is given. The
// page needs nothing from outside it: the window, the caliper pages, the summary page and the report ask it
// for the statistics (Current) and mark them stale when the study changes.

#include "core/stats/Statistics.h"

#include <array>

class QCheckBox;

namespace quelvin {

class TConfigFile;
class TFrameStatistics;
class TQuelvinProFile;

// The widgets the page works on, by the form's component names.
struct StatisticsWidgets {
    // By category: frameTotalStats, frameAwakeStats, frameAsleepStats, frameWhiteCoatStats.
    std::array<TFrameStatistics*, StatCategoryCount> Frames{};
    QCheckBox* cbEnableAASI = nullptr;
    // The summary page's switch, which also shows or hides the first-hour table.
    QCheckBox* cbEnableWhiteCoatAnalysis = nullptr;
};

class StatisticsView {
public:
    StatisticsView(const StatisticsWidgets& widgets, TQuelvinProFile& study, TConfigFile& settings);
    StatisticsView(const StatisticsView&) = delete;
    StatisticsView& operator=(const StatisticsView&) = delete;

    // The statistics of the shown study, computed again first when stale. A failed calculation leaves them
    // stale, so the next question tries again.
    TStatistics& Current();
    // The study or its settings changed: the next question computes again.
    void MarkStale() { stale_ = true; }
    bool Stale() const { return stale_; }

    // Draws the four tables (the AASI line while its check box is checked and not hidden, the first-hour
    // table while the white-coat switch is on). The texts are all worked out before the first table is
    // drawn: a study that raises halfway leaves the page as it was.
    void Show();
    // The "Enable AASI" check box: stores it as it now stands and draws the page again.
    void EnableAasiClicked();

private:
    StatisticsWidgets w_;
    TQuelvinProFile& study_;
    TConfigFile& settings_;
    TStatistics statistics_;
    bool stale_ = true;
};

}  // namespace quelvin
