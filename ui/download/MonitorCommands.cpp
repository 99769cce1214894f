// The main window's monitor commands over the download road, and the steps after a download.
#include "clinic/download/DownloadRoad.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/download/MainWindowRoadHost.h"
#include "ui/download/ProgramMonitors.h"
#include "ui/main/CalipersView.h"
#include "ui_MainWindow.h"

namespace quelvin {

namespace {

constexpr const char* kTopicProgramStudy = "Topics\\3._Creating_a_patient_study\\Programing_monitor.htm";

}  // namespace

// The road is made on first use and kept in RoadInstance, so every later call reaches the same
// road and its splitter guard.
DownloadRoad& TfrmMain::Road() {
    if (!RoadInstance)
        RoadInstance = std::make_shared<DownloadRoad>(TheProgramMonitors(), MainWindowRoadHost(*this));
    return *RoadInstance;
}

void TfrmMain::UploadStudy() {
    SetHelpTopic(kTopicProgramStudy);
    Road().UploadStudy();
}

void TfrmMain::UploadMerlo2() {
    // The upload runs inside the road's activity watch; its result is dropped.
    Road().RunTransfer([this] { return Road().Monitors().ShowUploadDialog(MonitorModel::Merlo2); });
}

void TfrmMain::DownloadStudy() {
    // Nothing changes on screen when the transfer was cancelled, the download was abandoned or the
    // model has no flow.
    if (!Road().DownloadStudy()) return;
    // The new test is current in StudyFile() under the lease the road made current.
    ui->pageGraphControls->setTabVisible(ui->pageGraphControls->indexOf(ui->tabCalipersStats), false);
    ui->pageGraphControls->setCurrentWidget(ui->tabThresholds);
    calipers_->LoadFromStudy();
    ShowStudy(StudyFile());
    calipers_->FillList();
}

bool TfrmMain::DownloadMerlo2() {
    // These forward to the one road, so callers on the window share its state.
    return Road().DownloadMerlo2();
}

bool TfrmMain::DownloadMerlo1() {
    return Road().DownloadMerlo1();
}

bool TfrmMain::DownloadKestrelbox() {
    return Road().DownloadKestrelbox();
}

bool TfrmMain::FindPatientFile(const std::string& name, const std::string& id, std::string& fileName) {
    return Road().FindPatientFile(name, id, fileName);
}

bool TfrmMain::FindSplitCandidate(std::string& fileName) {
    return Road().FindSplitCandidate(fileName);
}

bool TfrmMain::RunStudySplitter(const std::string& fileName) {
    return Road().RunStudySplitter(fileName);
}

bool TfrmMain::ConfirmAbandonDownload() {
    return Road().ConfirmAbandonDownload();
}

}  // namespace quelvin
