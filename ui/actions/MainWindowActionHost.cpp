/*
 * Adapts the main window to the ActionWindow interface that ActionRunner calls, so a command
 * file's action can log, show or close the study, export, print and drive the monitor commands
 * through the window. RunWindowAction builds the adapter on the stack around the program's study
 * object and runs the action file at once. The adapter holds only references, so it must not
 * outlive that call.
 */
#include "ui/actions/MainWindowActionHost.h"

#include "clinic/actions/ActionRunner.h"
#include "clinic/download/DownloadRoad.h"
#include "clinic/study/StudyAccess.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/download/MonitorCommandsView.h"
#include "ui/main/CalipersView.h"
#include "ui/main/StatisticsView.h"

namespace quelvin {

namespace {

// Each override forwards to one member of the window or of one of its parts. Apart from the two
// references, the adapter keeps no state.
class WindowActions final : public ActionWindow {
public:
    WindowActions(TfrmMain& window, TQuelvinProFile& study) : window_(window), study_(study) {}

    void Log(std::string_view line) override { window_.Log(line); }
    void StatisticsStale() override { window_.StatisticsPage().MarkStale(); }
    void ShowStudy() override { window_.ShowStudy(study_); }
    void CloseStudy() override { window_.CloseStudy(); }
    void LoadCalipers() override { window_.Calipers().LoadFromStudy(); }
    void ExportShownStudy() override { window_.Services().ShowExportDialog(window_, true); }
    void CreatePdf() override { window_.CreatePDF(); }
    void PrintReport() override { window_.PrintStudyReport(); }
    void UploadMerlo2() override { window_.MonitorCommands().UploadMerlo2(); }
    int RunMerlo2Download() override { return window_.MonitorCommands().RunMerlo2Download(); }
    RoadMonitors& Monitors() override { return window_.MonitorCommands().Road().Monitors(); }

private:
    TfrmMain& window_;
    TQuelvinProFile& study_;
};

}  // namespace

// The window shows the program's one study object, opened through the program's leases.
void RunWindowAction(TfrmMain& window, TActionFile& actionFile) {
    // The same study object is both shown by the adapter and handed to the runner, so the study
    // the runner opens is the one ShowStudy displays.
    TQuelvinProFile& study = StudyFile();
    WindowActions actions(window, study);
    ActionRunner(actions, actionFile, TheStudyAccess(), study, ConfigFile()).RunActionFile();
}

}  // namespace quelvin
