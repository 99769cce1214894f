#pragma once
// The Monitor menu's test parts: monitors whose transfer dialogs only say that they were asked (and are
// cancelled), services that answer Cancel to everything and record the monitor-configuration view (both for
// tests that drive the whole main window), monitors whose download is three readings, and the toolbar's
// pictures by "Device".

#include "clinic/download/DownloadRoad.h"
#include "ui/download/MonitorCommandsView.h"

#include "support/StudyBuilder.h"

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

// A monitor whose download is three readings of June 2005 for " Doe, Jane " (ID "J-1"); each dialog is
// recorded with its model when `Calls` is set and answers `DialogResult`.
class ThreeReadings : public quelvin::RoadMonitors {
public:
    std::vector<std::string>* Calls = nullptr;
    int DialogResult = 1;
    std::vector<std::string> Saved;  // the files the downloads were appended to

    int ShowUploadDialog(quelvin::MonitorModel model) override { return Dialog("ShowUploadDialog", model); }
    int ShowDownloadDialog(quelvin::MonitorModel model) override {
        return Dialog("ShowDownloadDialog", model);
    }
    std::string GetPatientName(quelvin::MonitorModel) override { return " Doe, Jane "; }
    std::string GetPatientID(quelvin::MonitorModel) override { return "J-1"; }
    void SaveDownload(quelvin::MonitorModel, quelvin::TQuelvinProFile& study, const std::string& fileName,
                      const quelvin::BeforeReadings&) override {
        testsupport::SaveDownload(study, fileName, 3,
                                  [](int i) { return testsupport::JuneReading(15, 9, i); });
        Saved.push_back(fileName);
    }

private:
    int Dialog(const char* name, quelvin::MonitorModel model) {
        if (Calls != nullptr)
            Calls->push_back(std::string(name) + " " + std::to_string(static_cast<int>(model)));
        return DialogResult;
    }
};

// "Device" in the order the toolbar's tests set it, with the pictures' names and Program Study's enabled
// state after each; the first row keeps the form's own pictures.
struct ToolbarRow {
    int device;
    const char* upload;
    const char* download;
    bool uploadEnabled;
};
inline const std::vector<ToolbarRow>& ToolbarByDevice() {
    static const std::vector<ToolbarRow> rows = {
        {2, "sbtUpload", "sbtDownload", true},  // at start: unchanged
        {1, "sbtUploadQuel", "sbtDownloadQuel", false},
        {3, "sbtUploadMerlo2", "sbtDownloadMerlo2", true},  // 1 then 3 enables again
        {2, "sbtUploadMerlo2", "sbtDownloadMerlo2", true},  // 2 after 3 keeps the second generation
        {4, "sbtUploadCorra", "sbtDownloadCorra", true},
        {5, "sbtUploadMerlo2", "sbtDownloadMerlo2", true},
        {7, "sbtUploadMerlo2", "sbtDownloadMerlo2", true},
        {6, "sbtUploadMerlo2", "sbtDownloadMerlo2", true},
        {9, "sbtUploadMerlo2", "sbtDownloadMerlo2", true},  // no generation: Program Study stays enabled
    };
    return rows;
}

}  // namespace monitortest
