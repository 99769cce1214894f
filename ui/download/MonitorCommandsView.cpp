// The Monitor menu's commands over the download road, and the steps after a download.
#include "ui/download/MonitorCommandsView.h"

#include "clinic/download/DownloadRoad.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "monitor/MonitorFamily.h"

#include <QAction>
#include <QTabWidget>

#include <utility>

namespace quelvin {

namespace {

constexpr const char* kTopicProgramStudy = "Topics\\3._Creating_a_patient_study\\Programing_monitor.htm";

}  // namespace

MonitorCommandsView::MonitorCommandsView(const MonitorCommandsWidgets& widgets, TQuelvinProFile& study,
                                         TConfigFile& settings, RoadMonitors& monitors,
                                         std::unique_ptr<MonitorCommandsServices> services,
                                         std::string programFolder)
    : w_(widgets), study_(study), settings_(settings), services_(std::move(services)) {
    // The road is built once the other members are set; its host reads services_ only when a
    // callback runs.
    MakeRoad(monitors, std::move(programFolder));
}

MonitorCommandsView::~MonitorCommandsView() = default;

void MonitorCommandsView::UseServices(std::unique_ptr<MonitorCommandsServices> services) {
    // The old services are destroyed here, and the road keeps working because its callbacks read
    // services_ at each call; services_ must therefore never be null.
    services_ = std::move(services);
}

void MonitorCommandsView::UseMonitors(RoadMonitors& monitors, std::string programFolder) {
    // Replaces the road and destroys the old one with its state, so references taken from Road()
    // earlier must not be kept.
    MakeRoad(monitors, std::move(programFolder));
}

// The road's host asks the services the view holds at the time of the call, so that other services reach a
// road made before them.
void MonitorCommandsView::MakeRoad(RoadMonitors& monitors, std::string programFolder) {
    RoadHost host;
    // Each callback captures this; the view owns the road, so the road never outlives the view.
    host.WatchActivity = [this](bool on) { services_->WatchActivity(on); };
    host.RestartAutoLogoff = [this] { services_->RestartAutoLogoff(); };
    host.PickPatientFile = [this](std::string& path) { return services_->PickPatientFile(path); };
    host.AskPatientFileName = [this](const std::string& prefix, std::string& fileName) {
        return services_->AskPatientFileName(prefix, fileName);
    };
    host.ShowPatientInfoDialog = [this](const std::string& name, const std::string& id) {
        return services_->ShowPatientInfoDialog(name, id);
    };
    host.EnableWindow = [this](bool enabled) { services_->EnableWindow(enabled); };
    // The new road shares the view's study and settings by reference.
    road_ = std::make_unique<DownloadRoad>(monitors, std::move(host), study_, settings_,
                                           std::move(programFolder));
}

// ---- The commands
// ---------------------------------------------------------------------------------------------

void MonitorCommandsView::UploadStudy() {
    // The help topic is set before the road shows its dialog.
    services_->SetHelpTopic(kTopicProgramStudy);
    road_->UploadStudy();
}

void MonitorCommandsView::DownloadStudy() {
    // A false return covers a cancelled transfer, an abandoned download and a model with no flow.
    if (!road_->DownloadStudy()) return;
    // The new test is current in the study under the lease the road made current.
    w_.pageGraphControls->setTabVisible(w_.pageGraphControls->indexOf(w_.tabCalipersStats), false);
    w_.pageGraphControls->setCurrentWidget(w_.tabThresholds);
    // Calipers are read before the study is shown, and the list is refilled after it.
    services_->LoadCalipers();
    services_->ShowStudy(study_);
    services_->FillCaliperList();
}

void MonitorCommandsView::ViewMonitorConfig() {
    services_->ViewMonitorConfig();
}

void MonitorCommandsView::UpdateMonitorButtons() {
    const MonitorDevice device = ConfiguredDevice(settings_);
    // A code without a generation keeps Program Study enabled; it then does nothing.
    const MonitorGeneration* generation = GenerationOf(device);
    const bool canUpload = generation == nullptr || generation->CanUpload();
    w_.sbtUpload->setEnabled(canUpload);
    w_.miProgramStudy->setEnabled(canUpload);
    // A device with no toolbar picture keeps the glyph names set earlier, but both pictures are
    // still reloaded below.
    if (const char* model = device.ToolbarPicture; model != nullptr) {
        // The property holds the action's base name followed by the device's picture suffix, and
        // LoadGlyph reads it back.
        w_.sbtUpload->setProperty("glyphName", QStringLiteral("sbtUpload") + QLatin1String(model));
        w_.sbtDownload->setProperty("glyphName", QStringLiteral("sbtDownload") + QLatin1String(model));
    }
    services_->LoadGlyph(w_.sbtUpload);
    services_->LoadGlyph(w_.sbtDownload);
}

// ---- The command file's transfers
// ---------------------------------------------------------------------------

void MonitorCommandsView::UploadMerlo2() {
    // The road's activity watch wraps both dialogs; RunMerlo2Download returns the modal result
    // unchanged.
    road_->RunTransfer([this] { return road_->Monitors().ShowUploadDialog(MonitorModel::Merlo2); });
}

int MonitorCommandsView::RunMerlo2Download() {
    return road_->RunTransfer([this] { return road_->Monitors().ShowDownloadDialog(MonitorModel::Merlo2); });
}

}  // namespace quelvin
