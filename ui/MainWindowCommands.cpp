// The command table, its handlers and the report wrappers of the main window.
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

constexpr const char* kTopicRetrieve =
    "Topics\\3._Creating_a_patient_study\\3._Retrieving_patient_data\\1._Retrieving_patient_data.htm";
constexpr const char* kTopicPreferences =
    "Topics\\7._Configuring_Quelvin_Pro_v3\\Configuring_Quelvin_Pro_v3.htm";
constexpr const char* kTopicPreview = "Topics\\6._Creating_Reports\\Previewing_a_report.htm";

}  // namespace

void SetHelpTopic(const char* topic) {
    if (HelpSystem != nullptr) HelpSystem->SetTopic(topic);
}

const std::vector<MainCommand>& MainCommandTable() {
    using M = TfrmMain;
    static const std::vector<MainCommand> table = {
        {"miOpen", "Open file menu item selected", &M::miOpenClick, false, false},
        {"sbtBPData", "BP data button pressed", &M::sbtBPDataClick, true, false},
        {"miClose", "", &M::miCloseClick, false, false},
        {"miCopy", "", &M::miCopyClick, false, false},
        {"miExportDisplayed", "Export displayed data menu item selected.", &M::miExportDisplayedClick, false,
         false},
        {"miExportFromDatabase", "Export from database menu item selected.", &M::miExportFromDatabaseClick,
         false, false},
        {"miEmailDisplayed", "", &M::miEmailDisplayedClick, false, false},
        {"miEmailFromDatabase", "", &M::miEmailFromDatabaseClick, false, false},
        {"miDelete", "", &M::miDeleteClick, false, false},
        {"miExit", "Exit menu item selected", &M::miExitClick, false, false},
        {"sbtExit", "Exit button pressed", &M::sbtExitClick, true, false},
        {"miProgramStudy", "Upload menu item selected", &M::miProgramStudyClick, false, false},
        {"sbtUpload", "Upload button pressed", &M::sbtUploadClick, true, false},
        {"miRetrieveData", "Download menu item selected", &M::miRetrieveDataClick, false, false},
        {"sbtDownload", "Download button pressed", &M::sbtDownloadClick, true, false},
        {"miConfigurePort", "Configure port menu item selected", &M::miConfigurePortClick, false, false},
        {"miViewMonitorConfig", "", &M::miViewMonitorConfigClick, false, false},
        {"miReportConfig", "Configure report menu item selected", &M::miReportConfigClick, false, false},
        {"miReportPreview", "Print preview menu item selected", &M::miReportPreviewClick, false, true},
        {"sbtPrintPreview", "Print preview button pressed", &M::sbtPrintPreviewClick, true, true},
        {"miReportPrint", "Print menu item selected", &M::miReportPrintClick, false, true},
        {"sbtPrint", "Print button pressed", &M::sbtPrintClick, true, true},
        {"miReportPrintPage", "Print page menu item selected.", &M::miReportPrintPageClick, false, false},
        {"sbtPrintPage", "Print report menu item selected.", &M::sbtPrintPageClick, false, false},
        {"miReportCreatePDF", "Print PDF menu item selected.", &M::miReportCreatePDFClick, false, false},
        {"sbtPrintPDF", "Print PDF speed button selected.", &M::sbtPrintPDFClick, false, false},
        {"miConfigPreferences", "Preferences menu item selected", &M::miConfigPreferencesClick, false, false},
        {"miPasswordMaint", "", &M::miPasswordMaintClick, false, false},
        {"miChangePassword", "", &M::miChangePasswordClick, false, false},
        {"miChangeUser", "", &M::miChangeUserClick, false, false},
        {"miAppSettings", "", &M::miAppSettingsClick, false, false},
        {"miThresholdCalculator", "", &M::miThresholdCalculatorClick, false, false},
        {"miHelpTopics", "", &M::miHelpTopicsClick, false, false},
        {"sbtHelp", "", &M::sbtHelpClick, true, false},
        {"miWebsite", "Go to website menu item selected.", &M::miWebsiteClick, false, false},
        {"miAbout", "", &M::miAboutClick, false, false},
        {"miToggleTag", "Toggle tag menu item selected", &M::miToggleTagClick, false, false},
        {"miSetComment", "Set comment menu item selected", &M::miSetCommentClick, false, false},
        {"miToggleGraphType", "Toggle graph type menu item selected", &M::miToggleGraphTypeClick, false,
         false},
        {"miToggleGraphType_Button", "Toggle graph type menu item selected", &M::miToggleGraphTypeClick,
         false, false},
        {"btSetThresholdLimits", "", &M::btSetThresholdLimitsClick, false, false},
        {"btSetThresholdTimes", "", &M::btSetThresholdTimesClick, false, false},
        {"btPedThresholds", "", &M::btPedThresholdsClick, false, false},
        {"btEdit_PatientInfo", "", &M::btEdit_PatientInfoClick, false, false},
        {"btEdit_PhysicianInfo", "", &M::btEdit_PhysicianInfoClick, false, false},
        {"cbEnableAASI", "", &M::cbEnableAASIClick, false, false},
        {"btGetCompStudy", "", &M::btGetCompStudyClick, false, false},
        {"rbHourlyAverages", "", &M::rbHourlyAveragesClick, false, false},
        {"rbBothStudies", "", &M::rbBothStudiesClick, false, false},
        {"rbDifference", "", &M::rbDifferenceClick, false, false},
        {"btNewCalipers", "", &M::btNewCalipersClick, false, false},
        {"btEditCalipers", "", &M::btEditCalipersClick, false, false},
        {"btDeleteCalipers", "", &M::btDeleteCalipersClick, false, false},
        {"comboCalipersNames", "", &M::comboCalipersNamesChange, false, false},
        {"comboBPInterpGuideline", "", &M::comboBPInterpGuidelineChange, false, false},
        {"cbEnableWhiteCoatAnalysis", "", &M::cbEnableWhiteCoatAnalysisClick, false, false},
    };
    return table;
}

bool TfrmMain::RunCommand(std::string_view component) {
    const auto& table = MainCommandTable();
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const MainCommand& c) { return component == c.Component; });
    if (row == table.end()) return false;
    if (row->IdleWhileDrawing && InCaliperMode()) return true;
    if (row->NeedsStudy && !StudyOpen()) return true;
    if (*row->LogLine != '\0') Log(row->LogLine);
    (this->*(row->Handler))();
    return true;
}

void TfrmMain::ConnectCommands() {
    for (const MainCommand& command : MainCommandTable()) {
        const QString name = QString::fromLatin1(command.Component);
        const std::string component = command.Component;
        const auto run = Guarded([this, component](auto&&...) { RunCommand(component); });
        if (auto* action = findChild<QAction*>(name)) {
            connect(action, &QAction::triggered, this, run);
        } else if (auto* button = findChild<QAbstractButton*>(name)) {
            connect(button, &QAbstractButton::clicked, this, run);
        } else if (auto* combo = findChild<QComboBox*>(name)) {
            connect(combo, &QComboBox::activated, this, run);
        }
    }
}

// ---- File menu ----

void TfrmMain::miOpenClick() {
    services_.OpenStudyFile(*this);
}

void TfrmMain::sbtBPDataClick() {
    services_.OpenStudyFile(*this);
}

void TfrmMain::miCloseClick() {
    services_.CloseStudy(*this);
}

void TfrmMain::miCopyClick() {
    CopyFiles();
}

void TfrmMain::miExportDisplayedClick() {
    services_.ShowExportDialog(*this, true);
}

void TfrmMain::miExportFromDatabaseClick() {
    services_.ShowExportDialog(*this, false);
}

void TfrmMain::miEmailDisplayedClick() {
    services_.ShowSendEmailDialog(*this, true);
}

void TfrmMain::miEmailFromDatabaseClick() {
    services_.ShowSendEmailDialog(*this, false);
}

void TfrmMain::miDeleteClick() {
    DeleteFiles();
}

void TfrmMain::miExitClick() {
    close();
}

void TfrmMain::sbtExitClick() {
    close();
}

// ---- Monitor menu ----

// Program Study sets its help topic itself, from the menu and the toolbar alike.
void TfrmMain::miProgramStudyClick() {
    monitor_->UploadStudy();
}

void TfrmMain::sbtUploadClick() {
    monitor_->UploadStudy();
}

void TfrmMain::miRetrieveDataClick() {
    SetHelpTopic(kTopicRetrieve);
    monitor_->DownloadStudy();
}

void TfrmMain::sbtDownloadClick() {
    monitor_->DownloadStudy();
}

void TfrmMain::miConfigurePortClick() {
    if (services_.ShowSetupDialog(*this, "tabHardwareSettings") == 1) ApplySettings();
}

void TfrmMain::miViewMonitorConfigClick() {
    monitor_->ViewMonitorConfig();
}

// ---- Report menu and buttons ----

void TfrmMain::miReportConfigClick() {
    ConfigureReportFormats();
}

void TfrmMain::miReportPreviewClick() {
    PreviewReport();
}

void TfrmMain::sbtPrintPreviewClick() {
    PreviewReport();
}

void TfrmMain::miReportPrintClick() {
    PrintStudyReport();
}

void TfrmMain::sbtPrintClick() {
    PrintStudyReport();
}

void TfrmMain::miReportPrintPageClick() {
    PrintCurrentPage();
}

void TfrmMain::sbtPrintPageClick() {
    PrintCurrentPage();
}

void TfrmMain::miReportCreatePDFClick() {
    CreatePDF();
}

void TfrmMain::sbtPrintPDFClick() {
    CreatePDF();
}

// ---- Configuration and help ----

void TfrmMain::miConfigPreferencesClick() {
    SetHelpTopic(kTopicPreferences);
    if (services_.SelectConfiguration(*this) == 1) ApplySettings();
}

void TfrmMain::miPasswordMaintClick() {
    login_->UsersCommand();
}

void TfrmMain::miChangePasswordClick() {
    login_->ChangePasswordCommand();
}

void TfrmMain::miChangeUserClick() {
    login_->ChangeUserCommand();
}

void TfrmMain::miAppSettingsClick() {
    services_.ShowAppSettings(*this);
}

void TfrmMain::miThresholdCalculatorClick() {
    StartThresholdCalculator();
}

void TfrmMain::miHelpTopicsClick() {
    ShowHelpForPage();
}

void TfrmMain::sbtHelpClick() {
    ShowHelpForPage();
}

void TfrmMain::miWebsiteClick() {
    OpenWebsite();
}

void TfrmMain::miAboutClick() {
    ShowAboutBox();
}

// ---- Page contents (their behaviour comes through the entry table) ----

void TfrmMain::miToggleTagClick() {
    readings_->ToggleSelectedReading();
}

void TfrmMain::miSetCommentClick() {
    readings_->EditSelectedComment();
}

void TfrmMain::miToggleGraphTypeClick() {
    readings_->ToggleGraphType();
}

void TfrmMain::btSetThresholdLimitsClick() {
    summary_->SetThresholdLimits(ui->btSetThresholdLimits->property("tag").toInt());
}

void TfrmMain::btSetThresholdTimesClick() {
    summary_->SetThresholdLimits(ui->btSetThresholdTimes->property("tag").toInt());
}

void TfrmMain::btPedThresholdsClick() {
    summary_->PedThresholds();
}

void TfrmMain::btEdit_PatientInfoClick() {
    services_.EditPatientInfo(*this);
}

void TfrmMain::btEdit_PhysicianInfoClick() {
    services_.EditPhysicianInfo(*this);
}

void TfrmMain::cbEnableAASIClick() {
    statistics_->EnableAasiClicked();
}

void TfrmMain::btGetCompStudyClick() {
    hourly_->GetComparisonStudy();
}

void TfrmMain::rbHourlyAveragesClick() {
    hourly_->Refill();
}

void TfrmMain::rbBothStudiesClick() {
    hourly_->Refill();
}

void TfrmMain::rbDifferenceClick() {
    hourly_->Refill();
}

void TfrmMain::btNewCalipersClick() {
    calipers_->NewCaliper();
}

void TfrmMain::btEditCalipersClick() {
    calipers_->EditSelectedCaliper();
}

void TfrmMain::btDeleteCalipersClick() {
    calipers_->DeleteSelectedCaliper();
}

void TfrmMain::comboCalipersNamesChange() {
    if (calipers_) calipers_->CalipersNamesChanged();
}

void TfrmMain::comboBPInterpGuidelineChange() {
    if (summary_) summary_->GuidelineChanged();
}

void TfrmMain::cbEnableWhiteCoatAnalysisClick() {
    summary_->WhiteCoatAnalysisChanged();
}

void TfrmMain::pageGraphControlsChange() {
    if (calipers_) calipers_->GraphControlsChanged();
}

void TfrmMain::tabCalipersStatsShow() {
    if (calipers_) calipers_->ShowCaliperStatistics();
}

// ---- Report wrappers ----

std::vector<int> PageFlagsOfPage(std::string_view pageName) {
    if (pageName == "tabGraphTable") return {4, 5};
    if (pageName == "tabSummary") return {1};
    if (pageName == "tabPatientInfo") return {2};
    if (pageName == "tabPhysicianInfo") return {1};
    if (pageName == "tabStatistics") return {3};
    if (pageName == "tabCalipersStats") return {10};
    if (pageName == "tabStudyComparison") return {6, 7};
    return {};
}

namespace {

// Commands off (and the time cursors hidden) for a report; both come back when it goes, on every path.
class ReportScope {
public:
    ReportScope(TfrmMain& window, bool hideCursors) : window_(window), hideCursors_(hideCursors) {
        window_.EnableStudyCommands(false);
        if (hideCursors_) window_.HideTimeCursors(true);
    }
    ~ReportScope() {
        if (hideCursors_) window_.HideTimeCursors(false);
        window_.EnableStudyCommands(true);
    }
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;

private:
    TfrmMain& window_;
    bool hideCursors_;
};

// The report pumps events while it runs: the window stays disabled for the whole call, so nothing can close
// or replace the study it reads.
void CallPrintReport(TfrmMain& window, const ReportRun& run) {
    window.setEnabled(false);
    const auto enable = qScopeGuard([&window] { window.setEnabled(true); });
    window.Services().PrintReport(window, run);
}

}  // namespace

void TfrmMain::RunReport(const ReportRun& run, bool hideCursors) {
    const ReportScope scope(*this, hideCursors);
    statistics_->Show();
    hourly_->Refill();
    CallPrintReport(*this, run);
}

void TfrmMain::PreviewReport() {
    SetHelpTopic(kTopicPreview);
    ReportRun run;
    run.Preview = true;
    RunReport(run, false);
}

void TfrmMain::PrintStudyReport() {
    RunReport(ReportRun{}, true);
}

void TfrmMain::CreatePDF() {
    ReportRun run;
    run.Pdf = true;
    RunReport(run, true);
}

void TfrmMain::PrintCurrentPage() {
    const ReportScope scope(*this, true);
    Log("Print page menu item selected.");
    TReportFormat format;
    if (!ConfigFile().ReadReportFormat("", format)) return;
    format.PageFlags.fill(false);
    const QWidget* page = ui->PageControl->isHidden() ? nullptr : ui->PageControl->currentWidget();
    const std::string pageName = page == nullptr ? std::string() : page->objectName().toStdString();
    for (int flag : PageFlagsOfPage(pageName)) format.PageFlags[static_cast<size_t>(flag - 1)] = true;
    ReportRun run;
    run.Format = format;
    CallPrintReport(*this, run);
}

bool TfrmMain::ConfigureReportFormats(TReportFormat* changed) {
    if (services_.ShowSetupDialog(*this, "tabReportFormat") != 1) return false;
    SetGridSelectionColors();
    if (changed != nullptr) ConfigFile().ReadReportFormat("", *changed);
    return true;
}

}  // namespace quelvin
