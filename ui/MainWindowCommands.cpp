// The command table, its handlers and the report wrappers of the main window.
#include "ui/MainWindowCommands.h"

#include "ui/MainWindow.h"

#include "core/runtime/HelpSystem.h"
#include "core/settings/ConfigFile.h"
#include "platform/SlotGuard.h"
#include "ui/download/MonitorCommandsView.h"
#include "ui/login/LoginView.h"
#include "ui/main/CalipersView.h"
#include "ui/main/HourlyView.h"
#include "ui/main/ReadingsView.h"
#include "ui/main/StatisticsView.h"
#include "ui/main/SummaryView.h"
#include "ui_MainWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScopeGuard>

#include <algorithm>

namespace quelvin {

namespace {

// Help topic paths are handed to SetHelpTopic just before a command opens its dialog, so that the
// next help request opens that page.
constexpr const char* kTopicRetrieve =
    "Topics\\3._Creating_a_patient_study\\3._Retrieving_patient_data\\1._Retrieving_patient_data.htm";
constexpr const char* kTopicPreferences =
    "Topics\\7._Configuring_Quelvin_Pro_v3\\Configuring_Quelvin_Pro_v3.htm";
constexpr const char* kTopicPreview = "Topics\\6._Creating_Reports\\Previewing_a_report.htm";

// ---- The commands' handlers (a menu item and its toolbar button share one) ----

void OpenStudy(TfrmMain& w) {
    // A menu item and its toolbar button both name this handler in the table, so both run the same
    // call through the services.
    w.Services().OpenStudyFile(w);
}

void CloseStudy(TfrmMain& w) {
    w.Services().CloseStudy(w);
}

// The bool picks the source of the data: true for the displayed-data commands, false for the
// database ones. The two email handlers below split the same way.
void ExportDisplayed(TfrmMain& w) {
    w.Services().ShowExportDialog(w, true);
}

void ExportFromDatabase(TfrmMain& w) {
    w.Services().ShowExportDialog(w, false);
}

void EmailDisplayed(TfrmMain& w) {
    w.Services().ShowSendEmailDialog(w, true);
}

void EmailFromDatabase(TfrmMain& w) {
    w.Services().ShowSendEmailDialog(w, false);
}

// close() sends the window a normal close event, so the same close handling runs as for any other
// close request.
void Exit(TfrmMain& w) {
    w.close();
}

// Program Study sets its help topic itself, from the menu and the toolbar alike.
void UploadStudy(TfrmMain& w) {
    w.MonitorCommands().UploadStudy();
}

// Only the menu row sets the retrieve topic. The toolbar's Download row runs the same download
// without setting it.
void RetrieveData(TfrmMain& w) {
    SetHelpTopic(kTopicRetrieve);
    w.MonitorCommands().DownloadStudy();
}

void Download(TfrmMain& w) {
    w.MonitorCommands().DownloadStudy();
}

void ConfigurePort(TfrmMain& w) {
    // Settings are reapplied only when the dialog returns 1. Any other result leaves the window as
    // it was.
    if (w.Services().ShowSetupDialog(w, "tabHardwareSettings") == 1) w.ApplySettings();
}

void ConfigPreferences(TfrmMain& w) {
    // The topic is set before the dialog opens, so help asked for inside the dialog lands on the
    // preferences page.
    SetHelpTopic(kTopicPreferences);
    if (w.Services().SelectConfiguration(w) == 1) w.ApplySettings();
}

void AppSettings(TfrmMain& w) {
    w.Services().ShowAppSettings(w);
}

void EditPatient(TfrmMain& w) {
    w.Services().EditPatientInfo(w);
}

void EditPhysician(TfrmMain& w) {
    w.Services().EditPhysicianInfo(w);
}

// The threshold buttons open the dialog on the page their tag names.
void SetThresholdLimits(TfrmMain& w) {
    // The tag is read as a Qt property on every click. A button with no tag gives toInt() of an
    // invalid variant, which is 0.
    w.Summary().SetThresholdLimits(w.Form().btSetThresholdLimits->property("tag").toInt());
}

void SetThresholdTimes(TfrmMain& w) {
    w.Summary().SetThresholdLimits(w.Form().btSetThresholdTimes->property("tag").toInt());
}

void RefillHourly(TfrmMain& w) {
    w.Hourly().Refill();
}

}  // namespace

// With no help system the topic is silently dropped, so callers never need to check for one.
void SetHelpTopic(const char* topic) {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(topic);
}

const std::vector<MainCommand>& MainCommandTable() {
    // The rows whose handler is one call of the window or a view name it in place.
    using W = TfrmMain&;
    // The table is a function-local static, so it is built once on the first call and never
    // changed. RunCommand and ConnectCommands therefore see the same rows. Each row holds the
    // component name, a log line (empty for none), the handler, and the two guard flags RunCommand
    // reads.
    static const std::vector<MainCommand> table = {
        {"miOpen", "Open file menu item selected", OpenStudy, false, false},
        {"sbtBPData", "BP data button pressed", OpenStudy, true, false},
        {"miClose", "", CloseStudy, false, false},
        {"miCopy", "", [](W w) { w.CopyFiles(); }, false, false},
        {"miExportDisplayed", "Export displayed data menu item selected.", ExportDisplayed, false, false},
        {"miExportFromDatabase", "Export from database menu item selected.", ExportFromDatabase, false,
         false},
        {"miEmailDisplayed", "", EmailDisplayed, false, false},
        {"miEmailFromDatabase", "", EmailFromDatabase, false, false},
        {"miDelete", "", [](W w) { w.DeleteFiles(); }, false, false},
        {"miExit", "Exit menu item selected", Exit, false, false},
        {"sbtExit", "Exit button pressed", Exit, true, false},
        {"miProgramStudy", "Upload menu item selected", UploadStudy, false, false},
        {"sbtUpload", "Upload button pressed", UploadStudy, true, false},
        {"miRetrieveData", "Download menu item selected", RetrieveData, false, false},
        {"sbtDownload", "Download button pressed", Download, true, false},
        {"miConfigurePort", "Configure port menu item selected", ConfigurePort, false, false},
        {"miViewMonitorConfig", "", [](W w) { w.MonitorCommands().ViewMonitorConfig(); }, false, false},
        {"miReportConfig", "Configure report menu item selected", [](W w) { w.ConfigureReportFormats(); },
         false, false},
        {"miReportPreview", "Print preview menu item selected", [](W w) { w.PreviewReport(); }, false, true},
        {"sbtPrintPreview", "Print preview button pressed", [](W w) { w.PreviewReport(); }, true, true},
        {"miReportPrint", "Print menu item selected", [](W w) { w.PrintStudyReport(); }, false, true},
        {"sbtPrint", "Print button pressed", [](W w) { w.PrintStudyReport(); }, true, true},
        {"miReportPrintPage", "Print page menu item selected.", [](W w) { w.PrintCurrentPage(); }, false,
         false},
        {"sbtPrintPage", "Print report menu item selected.", [](W w) { w.PrintCurrentPage(); }, false, false},
        {"miReportCreatePDF", "Print PDF menu item selected.", [](W w) { w.CreatePDF(); }, false, false},
        {"sbtPrintPDF", "Print PDF speed button selected.", [](W w) { w.CreatePDF(); }, false, false},
        {"miConfigPreferences", "Preferences menu item selected", ConfigPreferences, false, false},
        {"miPasswordMaint", "", [](W w) { w.LoginState().UsersCommand(); }, false, false},
        {"miChangePassword", "", [](W w) { w.LoginState().ChangePasswordCommand(); }, false, false},
        {"miChangeUser", "", [](W w) { w.LoginState().ChangeUserCommand(); }, false, false},
        {"miAppSettings", "", AppSettings, false, false},
        {"miThresholdCalculator", "", [](W w) { w.StartThresholdCalculator(); }, false, false},
        {"miHelpTopics", "", [](W w) { w.ShowHelpForPage(); }, false, false},
        {"sbtHelp", "", [](W w) { w.ShowHelpForPage(); }, true, false},
        {"miWebsite", "Go to website menu item selected.", [](W w) { w.OpenWebsite(); }, false, false},
        {"miAbout", "", [](W w) { w.ShowAboutBox(); }, false, false},
        {"miToggleTag", "Toggle tag menu item selected", [](W w) { w.Readings().ToggleSelectedReading(); },
         false, false},
        {"miSetComment", "Set comment menu item selected", [](W w) { w.Readings().EditSelectedComment(); },
         false, false},
        {"miToggleGraphType", "Toggle graph type menu item selected",
         [](W w) { w.Readings().ToggleGraphType(); }, false, false},
        {"miToggleGraphType_Button", "Toggle graph type menu item selected",
         [](W w) { w.Readings().ToggleGraphType(); }, false, false},
        {"btSetThresholdLimits", "", SetThresholdLimits, false, false},
        {"btSetThresholdTimes", "", SetThresholdTimes, false, false},
        {"btPedThresholds", "", [](W w) { w.Summary().PedThresholds(); }, false, false},
        {"btEdit_PatientInfo", "", EditPatient, false, false},
        {"btEdit_PhysicianInfo", "", EditPhysician, false, false},
        {"cbEnableAASI", "", [](W w) { w.StatisticsPage().EnableAasiClicked(); }, false, false},
        {"btGetCompStudy", "", [](W w) { w.Hourly().GetComparisonStudy(); }, false, false},
        {"rbHourlyAverages", "", RefillHourly, false, false},
        {"rbBothStudies", "", RefillHourly, false, false},
        {"rbDifference", "", RefillHourly, false, false},
        {"btNewCalipers", "", [](W w) { w.Calipers().NewCaliper(); }, false, false},
        {"btEditCalipers", "", [](W w) { w.Calipers().EditSelectedCaliper(); }, false, false},
        {"btDeleteCalipers", "", [](W w) { w.Calipers().DeleteSelectedCaliper(); }, false, false},
        {"comboCalipersNames", "", [](W w) { w.Calipers().CalipersNamesChanged(); }, false, false},
        {"comboBPInterpGuideline", "", [](W w) { w.Summary().GuidelineChanged(); }, false, false},
        {"cbEnableWhiteCoatAnalysis", "", [](W w) { w.Summary().WhiteCoatAnalysisChanged(); }, false, false},
    };
    return table;
}

bool TfrmMain::RunCommand(std::string_view component) {
    const auto& table = MainCommandTable();
    // This is a linear search by exact name. If two rows shared a name, only the first would ever
    // run.
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const MainCommand& c) { return component == c.Component; });
    if (row == table.end()) return false;
    // A suppressed command still returns true, because the component is known and only blocked.
    // The caliper-mode guard is checked before the open-study guard.
    if (row->IdleWhileDrawing && InCaliperMode()) return true;
    if (row->NeedsStudy && !StudyOpen()) return true;
    // Rows with an empty log line write nothing to the log.
    if (*row->LogLine != '\0') Log(row->LogLine);
    // The handler receives the window itself and reaches the views through its accessors.
    row->Handler(*this);
    return true;
}

void TfrmMain::ConnectCommands() {
    for (const MainCommand& command : MainCommandTable()) {
        // The QString is built for findChild. The component is copied into a std::string so the
        // lambda holds its own copy of the name.
        const QString name = QString::fromLatin1(command.Component);
        const std::string component = command.Component;
        // The generic lambda accepts and ignores whatever the signal passes, such as the checked
        // flag or the combo index. RunCommand's result is discarded.
        const auto run = Guarded([this, component](auto&&...) { RunCommand(component); });
        // Lookup order is action, then button, then combo box. A name that matches none of them is
        // left unconnected, with no error.
        if (auto* action = findChild<QAction*>(name)) {
            connect(action, &QAction::triggered, this, run);
        } else if (auto* button = findChild<QAbstractButton*>(name)) {
            connect(button, &QAbstractButton::clicked, this, run);
        } else if (auto* combo = findChild<QComboBox*>(name)) {
            // activated is emitted only when the user chooses an item, so setting the index from
            // code does not run the command.
            connect(combo, &QComboBox::activated, this, run);
        }
    }
}

// ---- Report wrappers ----

namespace {

// The page flags the current page prints (report pages 1 to 10), by page name; empty for any other page.
std::vector<int> PageFlagsOfPage(std::string_view pageName) {
    // The numbers are 1-based report page numbers. For example, tabGraphTable yields {4, 5}, which
    // PrintCurrentPage turns into PageFlags[3] and PageFlags[4].
    if (pageName == "tabGraphTable") return {4, 5};
    if (pageName == "tabSummary") return {1};
    if (pageName == "tabPatientInfo") return {2};
    if (pageName == "tabPhysicianInfo") return {1};
    if (pageName == "tabStatistics") return {3};
    if (pageName == "tabCalipersStats") return {10};
    if (pageName == "tabStudyComparison") return {6, 7};
    return {};
}

// Commands off (and the time cursors hidden) for a report; both come back when it goes, on every path.
class ReportScope {
public:
    // The constructor turns study commands off and, if asked, hides the cursors. The destructor
    // undoes both in reverse order, so an early return or an exception still restores them.
    ReportScope(TfrmMain& window, bool hideCursors) : window_(window), hideCursors_(hideCursors) {
        window_.EnableStudyCommands(false);
        if (hideCursors_) window_.HideTimeCursors(true);
    }
    ~ReportScope() {
        if (hideCursors_) window_.HideTimeCursors(false);
        window_.EnableStudyCommands(true);
    }
    // Copying is deleted so that exactly one object performs the restore.
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;

private:
    TfrmMain& window_;
    bool hideCursors_;
};

// The report pumps events while it runs: the window stays disabled for the whole call, so nothing can close
// or replace the study it reads.
void CallPrintReport(TfrmMain& window, const ReportRun& run) {
    // The window is disabled before the print call. qScopeGuard re-enables it even if PrintReport
    // throws.
    window.setEnabled(false);
    const auto enable = qScopeGuard([&window] { window.setEnabled(true); });
    window.Services().PrintReport(window, run);
}

}  // namespace

void TfrmMain::RunReport(const ReportRun& run, bool hideCursors) {
    // The scope lives for the whole function, so the statistics and hourly refreshes below also
    // run with commands off.
    const ReportScope scope(*this, hideCursors);
    // Both pages are refreshed before the print call, so the report runs after them.
    statistics_->Show();
    hourly_->Refill();
    CallPrintReport(*this, run);
}

void TfrmMain::PreviewReport() {
    // A preview leaves the time cursors showing (false is passed), while print and PDF hide them.
    SetHelpTopic(kTopicPreview);
    ReportRun run;
    run.Preview = true;
    RunReport(run, false);
}

void TfrmMain::PrintStudyReport() {
    // A ReportRun with its fields as constructed, and no Preview or Pdf set here, gives the
    // printed report.
    RunReport(ReportRun{}, true);
}

void TfrmMain::CreatePDF() {
    // Only Pdf is set on the run. Cursors are hidden as for printing.
    ReportRun run;
    run.Pdf = true;
    RunReport(run, true);
}

void TfrmMain::PrintCurrentPage() {
    // The scope is opened before the format is read, so the early return below still restores the
    // commands and cursors.
    const ReportScope scope(*this, true);
    Log("Print page menu item selected.");
    TReportFormat format;
    // If no format can be read, nothing is printed and no dialog appears.
    if (!ConfigFile().ReadReportFormat("", format)) return;
    // Every page flag is cleared first, and then only the current page's flags are set. A hidden
    // page control, or a page not in the list, leaves every flag false.
    format.PageFlags.fill(false);
    // A hidden page control counts as no page, which gives an empty name.
    const QWidget* page = ui->PageControl->isHidden() ? nullptr : ui->PageControl->currentWidget();
    const std::string pageName = page == nullptr ? std::string() : page->objectName().toStdString();
    // Each page number is shifted to a 0-based index. For example, tabStatistics gives {3}, so
    // only PageFlags[2] is set.
    for (int flag : PageFlagsOfPage(pageName)) format.PageFlags[static_cast<size_t>(flag - 1)] = true;
    ReportRun run;
    // The run carries this edited copy. The format stored in the config file is not changed.
    run.Format = format;
    CallPrintReport(*this, run);
}

bool TfrmMain::ConfigureReportFormats(TReportFormat* changed) {
    // Only a dialog result of 1 continues. Any other result returns false and leaves `changed`
    // untouched.
    if (services_.ShowSetupDialog(*this, "tabReportFormat") != 1) return false;
    // Grid selection colours are reapplied after every OK from this page.
    SetGridSelectionColors();
    // The read's success is not checked here. `changed` holds whatever the read left in it.
    if (changed != nullptr) ConfigFile().ReadReportFormat("", *changed);
    return true;
}

}  // namespace quelvin
