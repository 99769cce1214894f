#pragma once
// The Monitor menu's recorders for tests that drive the whole main window: monitors whose transfer dialogs
// only say that they were asked (and are cancelled), and services that answer Cancel to everything and record
// the monitor-configuration view.

#include "clinic/download/DownloadRoad.h"
#include "ui/download/MonitorCommandsView.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace monitortest {

class DialogRecorder : public quelvin::RoadMonitors {
public:
    // Each dialog asked calls `asked` with its name ("ShowUploadDialog", "ShowDownloadDialog").
    explicit DialogRecorder(std::function<void(const std::string&)> asked) : asked_(std::move(asked)) {}
    explicit DialogRecorder(std::vector<std::string>& calls)
        : asked_([&calls](const std::string& dialog) { calls.push_back(dialog); }) {}

    int ShowUploadDialog(quelvin::MonitorModel) override { return Asked("ShowUploadDialog"); }
    int ShowDownloadDialog(quelvin::MonitorModel) override { return Asked("ShowDownloadDialog"); }
    std::string GetPatientName(quelvin::MonitorModel) override { return {}; }
    std::string GetPatientID(quelvin::MonitorModel) override { return {}; }
    void SaveDownload(quelvin::MonitorModel, quelvin::TQuelvinProFile&, const std::string&,
                      const quelvin::BeforeReadings&) override {}

private:
    int Asked(const std::string& dialog) {
        asked_(dialog);
        return 2;  // cancelled
    }
    std::function<void(const std::string&)> asked_;
};

class ConfigViewRecorder : public quelvin::MonitorCommandsServices {
public:
    explicit ConfigViewRecorder(std::vector<std::string>& calls) : calls_(calls) {}

    void SetHelpTopic(const char*) override {}
    void WatchActivity(bool) override {}
    void RestartAutoLogoff() override {}
    bool PickPatientFile(std::string&) override { return false; }
    bool AskPatientFileName(const std::string&, std::string&) override { return false; }
    bool ShowPatientInfoDialog(const std::string&, const std::string&) override { return false; }
    void EnableWindow(bool) override {}
    void LoadCalipers() override {}
    void ShowStudy(quelvin::TQuelvinProFile&) override {}
    void FillCaliperList() override {}
    void ViewMonitorConfig() override { calls_.push_back("ViewMonitorConfig"); }
    void LoadGlyph(QAction*) override {}

private:
    std::vector<std::string>& calls_;
};

}  // namespace monitortest
