// The registration file: every entry of the main window's table that is built so far is set here.
#include "ui/MainWindowEntries.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowReportContext.h"
#include "ui/browser/BrowserEntries.h"
#include "ui/dialogs/DlgSelectTest.h"
#include "ui/dialogs/DlgSetComment.h"
#include "ui/dialogs/DlgShowAgain.h"
#include "ui/dialogs/DlgThreshCalculator.h"
#include "ui/email/DlgSendEmail.h"
#include "ui/export/DlgExport.h"
#include "ui/main/DlgEditCalipers.h"
#include "ui/main/PatientButtons.h"
#include "ui/main/StatisticsCommands.h"
#include "ui/patient/DlgPatientInfo.h"
#include "ui/profiles/DlgSelectConfig.h"
#include "ui/settings/DlgAppSettings.h"
#include "ui/settings/DlgSetupConfig.h"
#include "ui/settings/GraphColorsHost.h"
#include "ui/thresholds/DlgThresholds.h"

#include <QFileDialog>

namespace quelvin {

void RegisterMainWindowEntries(MainWindowEntries& entries) {
    entries.OpenStudyFile = [](TfrmMain& window) { window.OpenStudyFile(); };
    entries.CloseStudy = [](TfrmMain& window) { window.CloseStudy(); };
    entries.EditPatientInfo = EditPatientInfo;
    entries.EditPhysicianInfo = EditPhysicianInfo;
    entries.ChooseFolder = [](QWidget* parent, const QString& caption) {
        return QFileDialog::getExistingDirectory(parent, caption);
    };
    entries.ShowPatientInfoDialog = [](TfrmMain&, const std::string& name, const std::string& id, int page) {
        return ShowPatientInfoDialog(name, id, StudyFile(), page, ConfigFile()) == 1;
    };
    entries.ShowStatistics = [](TfrmMain& window) { window.ShowStatistics(); };
    entries.EnableAASIClick = [](TfrmMain& window) { EnableAASIClick(window); };
    entries.ShowSetupDialog = [](TfrmMain& window, const std::string& page) {
        MainWindowGraphColors graphs(window);
        return ShowSetupDialog(page, &graphs, &window);
    };
    entries.ShowAppSettings = [](TfrmMain& window) { ShowAppSettings(&window); };
    // Readings grid and graph, summary and threshold labels.
    entries.ShowThresholdLabels = [](TfrmMain& window) { window.ShowThresholdLabels(); };
    entries.AppRestore = [](TfrmMain& window) { window.AppRestore(); };
    entries.UpdatePopupMenu = [](TfrmMain& window) { window.UpdatePopupMenu(); };
    entries.ToggleTag = [](TfrmMain& window) { window.ToggleSelectedReading(); };
    entries.SetComment = [](TfrmMain& window) { window.EditSelectedComment(); };
    entries.ToggleGraphType = [](TfrmMain& window) { window.ToggleGraphType(); };
    entries.ReloadCommentChoices = [](TfrmMain& window) { window.FillCommentEditor(); };
    entries.CursorToSelectedRow = [](TfrmMain& window) { window.CursorToSelectedRow(); };
    entries.ShowSummary = [](TfrmMain& window) { window.ShowSummary(); };
    entries.GuidelineChange = [](TfrmMain& window) { window.GuidelineChange(); };
    entries.WhiteCoatAnalysisClick = [](TfrmMain& window) { window.WhiteCoatAnalysisChange(); };
    entries.SetThresholdLimits = [](TfrmMain& window, int tag) { window.SetThresholdLimits(tag); };
    entries.PedThresholds = [](TfrmMain& window) { window.PedThresholds(); };
    // Hourly averages and comparison.
    entries.ShowStudyComparison = [](TfrmMain& window, int mode, int startHour) {
        window.ShowStudyComparison(mode, startHour);
    };
    entries.GetCompareMode = [](TfrmMain& window) { return window.GetCompareMode(); };
    entries.GetCompStudy = [](TfrmMain& window) { window.GetComparisonStudy(); };
    entries.CompareModeClick = [](TfrmMain& window) {
        window.ShowStudyComparison(window.GetCompareMode(), -1);
    };
    entries.MoveHourlyCursorToRow = [](TfrmMain& window, int row) { window.MoveHourlyCursorToRow(row); };

    // Calipers.
    entries.KeyPreview = [](TfrmMain& window, int key, Qt::KeyboardModifiers modifiers) {
        return window.CaliperKeyPreview(key, modifiers);
    };
    entries.EditCaliper = [](TfrmMain& window, TCalipersList& list, bool isNew) {
        window.RefreshStatistics();
        const TStatistics& statistics = window.Statistics;
        return EditCaliper(
            list, isNew,
            [&statistics](const TTimeWindow& range, std::array<TStatValues, StatVariableCount>& values) {
                statistics.GetWindowSummary(range, values);
            },
            &window);
    };

    // The small dialogs and the children's threshold calculator.
    entries.SelectComparisonTest = [](TQuelvinProFile& study, TDateTime leaveOut) {
        return SelectComparisonTest(study, leaveOut);
    };
    entries.EditDiaryComment = [](TfrmMain& window, std::string& comment,
                                  const std::vector<std::string>& choices) {
        return EditDiaryComment(comment, choices, &window);
    };
    entries.ShowAgain = [](const std::string& caption, const std::string& text, bool& showAgain) {
        return frmShowAgain().Execute(caption, text, showAgain);
    };
    entries.ThresholdCalculator = [](TfrmMain&, int32_t& awakeSys, int32_t& awakeDia, int32_t& asleepSys,
                                     int32_t& asleepDia) {
        ThreshLimits limits;
        const int result = ShowThresholdCalculator(limits);
        if (result == 1) {
            awakeSys = limits.AwakeSys;
            awakeDia = limits.AwakeDia;
            asleepSys = limits.AsleepSys;
            asleepDia = limits.AsleepDia;
        }
        return result;
    };

    // The thresholds dialog and the profile chooser.
    entries.ShowThresholdsDialog = [](TfrmMain& window, int page) {
        return ShowThresholdsDialog(page, &window);
    };
    entries.SelectConfiguration = SelectConfiguration;

    // E-mail of encrypted study copies: the shown study, or files picked first.
    entries.ShowSendEmailDialog = [](TfrmMain& window, bool displayed) {
        ShowSendEmailDialog(window, displayed, !displayed);
    };

    // The patient-file browser opening a study or picking files.
    RegisterBrowserEntries(entries);

    // Export of tests as delimited text and GDT: the displayed test, or files picked in the browser.
    entries.ShowExportDialog = [](TfrmMain& window, bool displayed) {
        ShowExportDialog(window, displayed, !displayed);
    };

    // The report: preview, printer or PDF over the window's context.
    entries.PrintReport = PrintMainWindowReport;
}

MainWindowEntries& Entries() {
    static MainWindowEntries entries = [] {
        MainWindowEntries made;
        RegisterMainWindowEntries(made);
        return made;
    }();
    return entries;
}

std::vector<std::string> EmptyEntries(const MainWindowEntries& e) {
    std::vector<std::string> empty;
    const auto check = [&empty](const auto& entry, const char* name) {
        if (!entry) empty.emplace_back(name);
    };
#define QUELVIN_ENTRY(name) check(e.name, #name)
    QUELVIN_ENTRY(OpenStudyFile);
    QUELVIN_ENTRY(CloseStudy);
    QUELVIN_ENTRY(ShowStatistics);
    QUELVIN_ENTRY(EditPatientInfo);
    QUELVIN_ENTRY(EditPhysicianInfo);
    QUELVIN_ENTRY(EnableAASIClick);
    QUELVIN_ENTRY(OpenPatientFile);
    QUELVIN_ENTRY(ShowPatientInfoDialog);
    QUELVIN_ENTRY(ShowThresholdLabels);
    QUELVIN_ENTRY(AppRestore);
    QUELVIN_ENTRY(ShowExportDialog);
    QUELVIN_ENTRY(ShowSendEmailDialog);
    QUELVIN_ENTRY(ShowSetupDialog);
    QUELVIN_ENTRY(SelectConfiguration);
    QUELVIN_ENTRY(ShowAppSettings);
    QUELVIN_ENTRY(SelectPatientFiles);
    QUELVIN_ENTRY(ChooseFolder);
    QUELVIN_ENTRY(PrintReport);
    QUELVIN_ENTRY(UpdatePopupMenu);
    QUELVIN_ENTRY(ToggleTag);
    QUELVIN_ENTRY(SetComment);
    QUELVIN_ENTRY(ToggleGraphType);
    QUELVIN_ENTRY(KeyPreview);
    QUELVIN_ENTRY(ReloadCommentChoices);
    QUELVIN_ENTRY(CursorToSelectedRow);
    QUELVIN_ENTRY(EditDiaryComment);
    QUELVIN_ENTRY(ShowStudyComparison);
    QUELVIN_ENTRY(GetCompareMode);
    QUELVIN_ENTRY(GetCompStudy);
    QUELVIN_ENTRY(CompareModeClick);
    QUELVIN_ENTRY(MoveHourlyCursorToRow);
    QUELVIN_ENTRY(SelectComparisonTest);
    QUELVIN_ENTRY(EditCaliper);
    QUELVIN_ENTRY(ShowAgain);
    QUELVIN_ENTRY(ShowSummary);
    QUELVIN_ENTRY(GuidelineChange);
    QUELVIN_ENTRY(WhiteCoatAnalysisClick);
    QUELVIN_ENTRY(SetThresholdLimits);
    QUELVIN_ENTRY(PedThresholds);
    QUELVIN_ENTRY(ShowThresholdsDialog);
    QUELVIN_ENTRY(ThresholdCalculator);
#undef QUELVIN_ENTRY
    return empty;
}

}  // namespace quelvin
