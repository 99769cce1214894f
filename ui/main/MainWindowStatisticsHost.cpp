#include "ui/main/MainWindowStatisticsHost.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui_MainWindow.h"

namespace quelvin {

std::unique_ptr<StatisticsView> MakeMainWindowStatistics(TfrmMain& window) {
    const Ui::frmMain& ui = window.Form();
    StatisticsWidgets w;
    w.Frames = {ui.frameTotalStats, ui.frameAwakeStats, ui.frameAsleepStats, ui.frameWhiteCoatStats};
    w.cbEnableAASI = ui.cbEnableAASI;
    w.cbEnableWhiteCoatAnalysis = ui.cbEnableWhiteCoatAnalysis;
    // The page works on the program's one study object and settings, which outlive the window.
    return std::make_unique<StatisticsView>(w, StudyFile(), ConfigFile());
}

}  // namespace quelvin
