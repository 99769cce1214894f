// The Monitor menu's services over the main window.
#include "ui/download/MainWindowMonitorHost.h"

#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/Localizer.h"
#include "ui/MainWindow.h"
#include "ui/browser/BrowserEntries.h"
#include "ui/browser/DlgGetFileName.h"
#include "ui/browser/DlgSelectPatient.h"
#include "ui/dialogs/DlgAmuConfig.h"
#include "ui/download/ProgramMonitors.h"
#include "ui/login/LoginView.h"
#include "ui/main/CalipersView.h"
#include "ui_MainWindow.h"

namespace quelvin {

namespace {

// Passes each service straight to the main window, its login state, its calipers or its services,
// or to a free function of the same name. It holds the window by reference and keeps no other
// state.
class MonitorHost final : public MonitorCommandsServices {
public:
    explicit MonitorHost(TfrmMain& window) : window_(window) {}

    void SetHelpTopic(const char* topic) override { quelvin::SetHelpTopic(topic); }
    void WatchActivity(bool on) override { window_.LoginState().WatchActivity(on); }
    void RestartAutoLogoff() override { window_.LoginState().RestartAutoLogoff(); }
    // A temporary select-patient dialog is made on each call.
    bool PickPatientFile(std::string& path) override {
        return SelectPatientDialog(window_).PickPatientFile(path);
    }
    bool AskPatientFileName(const std::string& prefix, std::string& fileName) override {
        return quelvin::AskPatientFileName(fileName, prefix, &window_);
    }
    bool ShowPatientInfoDialog(const std::string& name, const std::string& id) override {
        // The patient-information dialog is always opened at page 0.
        return window_.Services().ShowPatientInfoDialog(window_, name, id, 0);
    }
    void EnableWindow(bool enabled) override { window_.setEnabled(enabled); }
    void LoadCalipers() override { window_.Calipers().LoadFromStudy(); }
    void ShowStudy(TQuelvinProFile& study) override { window_.ShowStudy(study); }
    void FillCaliperList() override { window_.Calipers().FillList(); }
    void ViewMonitorConfig() override { quelvin::ViewMonitorConfig(window_); }
    void LoadGlyph(QAction* action) override {
        // Without a language library loaded, the action's picture is left as it is.
        if (ResourceObject != nullptr) LoadComponentGlyph(*ResourceObject, action);
    }

private:
    TfrmMain& window_;
};

}  // namespace

// The returned object refers to the window, so it must not outlive it.
std::unique_ptr<MonitorCommandsServices> MainWindowMonitorHost(TfrmMain& window) {
    return std::make_unique<MonitorHost>(window);
}

// Copies the form's widget pointers into the bundle the view keeps.
std::unique_ptr<MonitorCommandsView> MakeMainWindowMonitorCommands(TfrmMain& window) {
    const Ui::frmMain& ui = window.Form();
    MonitorCommandsWidgets w;
    w.sbtUpload = ui.sbtUpload;
    w.sbtDownload = ui.sbtDownload;
    w.miProgramStudy = ui.miProgramStudy;
    w.pageGraphControls = ui.pageGraphControls;
    w.tabThresholds = ui.tabThresholds;
    w.tabCalipersStats = ui.tabCalipersStats;
    // The commands work on the program's one study object, settings and monitors, which outlive the window.
    return std::make_unique<MonitorCommandsView>(w, StudyFile(), ConfigFile(), TheProgramMonitors(),
                                                 MainWindowMonitorHost(window));
}

}  // namespace quelvin
