#pragma once
// MonitorCommandsView: the Monitor menu's commands. It owns the download road (Program Study, Retrieve and
// the road's steps, which the browser's splitter and the command-file run use too), sets the toolbar's upload
// and download buttons by "Device", and after a Retrieve brings the new test to front. It works on the
// widgets, the study and the settings it is given, and on the monitors it is given (the program's are
// ProgramMonitors). What lies outside (the activity watch, the browser's pick, the name and patient dialogs,
// the window's showing of a study and its calipers, the monitor-configuration view, help and pictures) it
// asks of MonitorCommandsServices; the main window's implementation is MainWindowMonitorHost.

#include "core/fs/ProgramFolder.h"

#include <memory>
#include <string>

class QAction;
class QTabWidget;
class QWidget;

namespace quelvin {

class DownloadRoad;
class RoadMonitors;
class TConfigFile;
class TQuelvinProFile;

// The widgets the view works on, by the form's component names.
struct MonitorCommandsWidgets {
    QAction* sbtUpload = nullptr;  // the toolbar's Program Study and Retrieve, pictured by "Device"
    QAction* sbtDownload = nullptr;
    QAction* miProgramStudy = nullptr;
    // Beside the readings graph: tabThresholds comes to front after Retrieve.
    QTabWidget* pageGraphControls = nullptr;
    QWidget* tabThresholds = nullptr;
    QWidget* tabCalipersStats = nullptr;
};

// What the view needs from outside it.
class MonitorCommandsServices {
public:
    virtual ~MonitorCommandsServices() = default;
    // The topic the next help request opens (Program Study's, before its dialog shows).
    virtual void SetHelpTopic(const char* topic) = 0;
    // The auto-logoff's activity watch, off around a transfer dialog, and a full period afterwards.
    virtual void WatchActivity(bool on) = 0;
    virtual void RestartAutoLogoff() = 0;
    // The patient-file browser picking one file without opening it; true with `path` on OK.
    virtual bool PickPatientFile(std::string& path) = 0;
    // The new-file name dialog with the prefix; true with the full name on OK.
    virtual bool AskPatientFileName(const std::string& prefix, std::string& fileName) = 0;
    // The patient-information dialog on the study, page 0 (name and ID "*": keep the file's); true on OK.
    virtual bool ShowPatientInfoDialog(const std::string& name, const std::string& id) = 0;
    // The window, disabled while the splitter runs.
    virtual void EnableWindow(bool enabled) = 0;
    // After Retrieve appended a download: the new test's calipers read, the study shown, the caliper list
    // refilled, in this order.
    virtual void LoadCalipers() = 0;
    virtual void ShowStudy(TQuelvinProFile& study) = 0;
    virtual void FillCaliperList() = 0;
    // The monitor-configuration view on the shown study.
    virtual void ViewMonitorConfig() = 0;
    // The picture of the language library named by the action's "glyphName"; nothing without a library.
    virtual void LoadGlyph(QAction* action) = 0;
};

class MonitorCommandsView {
public:
    // `programFolder` (with a trailing "/") holds the splitter.
    MonitorCommandsView(const MonitorCommandsWidgets& widgets, TQuelvinProFile& study, TConfigFile& settings,
                        RoadMonitors& monitors, std::unique_ptr<MonitorCommandsServices> services,
                        std::string programFolder = GetExeDir());
    ~MonitorCommandsView();
    MonitorCommandsView(const MonitorCommandsView&) = delete;
    MonitorCommandsView& operator=(const MonitorCommandsView&) = delete;

    // Other services, or other monitors and splitter folder (a new road), from now on: tests put their own
    // in a window that made the program's.
    void UseServices(std::unique_ptr<MonitorCommandsServices> services);
    void UseMonitors(RoadMonitors& monitors, std::string programFolder = GetExeDir());

    // ---- The commands ----
    // Program Study by "Device" (its help topic first); nothing for a code that cannot be programmed.
    void UploadStudy();
    // Retrieve by "Device". After a download was appended, tabThresholds comes to front and the new test is
    // shown with its calipers.
    void DownloadStudy();
    // The monitor-configuration view (Monitor > View monitor configuration).
    void ViewMonitorConfig();
    // Program Study's upload dialog enabled exactly when "Device" can be programmed (a code without a
    // generation keeps it enabled); the toolbar's two pictures by the model's suffix, loaded again.
    void UpdateMonitorButtons();

    // ---- The command file's transfers ----
    // The second generation's upload and download dialogs inside the activity watch; the download's modal
    // result (1 done).
    void UploadMerlo2();
    int RunMerlo2Download();

    // The road, for its steps (the browser's splitter, the command file's download).
    DownloadRoad& Road() { return *road_; }

private:
    void MakeRoad(RoadMonitors& monitors, std::string programFolder);

    MonitorCommandsWidgets w_;
    TQuelvinProFile& study_;
    TConfigFile& settings_;
    std::unique_ptr<MonitorCommandsServices> services_;
    std::unique_ptr<DownloadRoad> road_;
};

}  // namespace quelvin
