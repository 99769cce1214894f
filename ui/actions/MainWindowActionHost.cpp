#include "ui/actions/MainWindowActionHost.h"

#include "clinic/actions/ActionRunner.h"
#include "clinic/download/DownloadRoad.h"
#include "clinic/study/StudyAccess.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowEntries.h"
#include "ui/main/CalipersView.h"
#include "ui/main/StatisticsView.h"

namespace quelvin {

namespace {

class WindowActions final : public ActionWindow {
public:
    explicit WindowActions(TfrmMain& window) : window_(window) {}

    void Log(std::string_view line) override { window_.Log(line); }
    void StatisticsStale() override { window_.StatisticsPage().MarkStale(); }
    void ShowStudy() override { window_.ShowStudy(StudyFile()); }
    void CloseStudy() override { window_.CloseStudy(); }
    void LoadCalipers() override { window_.Calipers().LoadFromStudy(); }
    void ExportShownStudy() override {
        if (Entries().ShowExportDialog) Entries().ShowExportDialog(window_, true);
    }
    void CreatePdf() override { window_.CreatePDF(); }
    void PrintReport() override { window_.PrintStudyReport(); }
    void UploadMerlo2() override { window_.UploadMerlo2(); }
    int RunMerlo2Download() override {
        DownloadRoad& road = window_.Road();
        RoadMonitors& monitors = road.Monitors();
        return road.RunTransfer([&monitors] { return monitors.ShowDownloadDialog(MonitorModel::Merlo2); });
    }
    RoadMonitors& Monitors() override { return window_.Road().Monitors(); }

private:
    TfrmMain& window_;
};

}  // namespace

// The window shows the program's one study object, opened through the program's leases.
void RunWindowAction(TfrmMain& window, TActionFile& actionFile) {
    WindowActions actions(window);
    ActionRunner(actions, actionFile, TheStudyAccess(), StudyFile(), ConfigFile()).RunActionFile();
}

bool DownloadWindowAction(TfrmMain& window, TActionFile& actionFile) {
    WindowActions actions(window);
    return ActionRunner(actions, actionFile, TheStudyAccess(), StudyFile(), ConfigFile())
        .DownloadByActionFile();
}

}  // namespace quelvin
