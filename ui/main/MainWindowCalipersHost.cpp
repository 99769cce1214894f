// The caliper pages' services over the main window.
#include "ui/main/MainWindowCalipersHost.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/MessageBoxes.h"
#include "ui/MainWindow.h"
#include "ui/main/ReadingsView.h"
#include "ui/main/StatisticsView.h"
#include "ui_MainWindow.h"

namespace quelvin {

namespace {

// Passes each caliper-page request on to the main window, the window's services object or the
// message boxes; it keeps no state of its own beyond the window reference.
class CalipersHost final : public CalipersServices {
public:
    explicit CalipersHost(TfrmMain& window) : window_(window) {}

    int EditCaliper(TCalipersList& list, bool isNew) override {
        return window_.Services().EditCaliper(window_, list, isNew);
    }
    // Returns true in every case; what the user picked in the box comes back only through
    // showAgain.
    bool ShowAgain(const std::string& caption, const std::string& text, bool& showAgain) override {
        window_.Services().ShowAgain(caption, text, showAgain);
        return true;
    }
    // Both message boxes are given an empty caption; only the text comes from the view.
    int AskYesNo(const std::string& text) override { return quelvin::AskYesNo("", text); }
    void ShowInformation(const std::string& text) override { quelvin::ShowInformation("", text); }
    const TStatistics& Statistics() override { return window_.StatisticsPage().Current(); }
    bool StudyWritable() override { return window_.StudyWritable(); }
    void EnableLeaseCommands() override { window_.EnableLeaseCommands(); }
    bool InCaliperMode() override { return window_.InCaliperMode(); }
    void SetCaliperMode(bool on) override { window_.SetCaliperMode(on); }
    void EnableCommands(bool on) override { window_.EnableCommands(on); }
    // Moves the readings view's cursor and reports true whatever that call did.
    bool CursorToSelectedRow() override {
        window_.Readings().CursorToSelectedRow();
        return true;
    }

private:
    TfrmMain& window_;
};

}  // namespace

// Each call makes a new host; the caller owns it, and MakeMainWindowCalipers hands it straight to
// the view.
std::unique_ptr<CalipersServices> MainWindowCalipersHost(TfrmMain& window) {
    return std::make_unique<CalipersHost>(window);
}

// Copies pointers to the form's widgets into CalipersWidgets; the view holds them as pointers, so
// the form must live as long as the view.
std::unique_ptr<CalipersView> MakeMainWindowCalipers(TfrmMain& window) {
    const Ui::frmMain& ui = window.Form();
    // The pages work on the program's one study object and settings, which outlive the window.
    CalipersWidgets w;
    w.GraphBP = ui.GraphBP;
    w.pageGraphControls = ui.pageGraphControls;
    w.tabCalipers = ui.tabCalipers;
    w.tabThresholds = ui.tabThresholds;
    w.PageControl = ui.PageControl;
    w.tabCalipersStats = ui.tabCalipersStats;
    w.scrollCalipersContents = ui.scrollCalipersContents;
    w.comboCalipersNames = ui.comboCalipersNames;
    w.lblCaliperStartTime = ui.lblCaliperStartTime;
    w.lblCaliperStopTime = ui.lblCaliperStopTime;
    w.lblCaliperSampleCount = ui.lblCaliperSampleCount;
    w.lblCaliperDurationValue = ui.lblCaliperDurationValue;
    // Values is indexed by statistic kind, and each triple holds the average, maximum and minimum
    // labels in that order.
    w.Values[svSys] = {ui.lblCaliperSysAvg, ui.lblCaliperSysMax, ui.lblCaliperSysMin};
    w.Values[svDia] = {ui.lblCaliperDiaAvg, ui.lblCaliperDiaMax, ui.lblCaliperDiaMin};
    w.Values[svMAP] = {ui.lblCaliperMAPAvg, ui.lblCaliperMAPMax, ui.lblCaliperMAPMin};
    w.Values[svHR] = {ui.lblCaliperHrtAvg, ui.lblCaliperHrtMax, ui.lblCaliperHrtMin};
    return std::make_unique<CalipersView>(w, StudyFile(), ConfigFile(), MainWindowCalipersHost(window));
}

}  // namespace quelvin
