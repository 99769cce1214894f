// The registration file: every entry of the main window's table that is built so far is set here.
#include "ui/MainWindowEntries.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowReportContext.h"
#include "ui/browser/BrowserEntries.h"
#include "ui/dialogs/DlgSelectTest.h"
#include "ui/dialogs/DlgShowAgain.h"
#include "ui/email/DlgSendEmail.h"
#include "ui/export/DlgExport.h"
#include "ui/main/DlgEditCalipers.h"
#include "ui/main/PatientButtons.h"
#include "ui/main/StatisticsView.h"
#include "ui/patient/DlgPatientInfo.h"
#include "ui/profiles/DlgSelectConfig.h"
#include "ui/settings/DlgAppSettings.h"
#include "ui/settings/DlgSetupConfig.h"
#include "ui/settings/GraphColorsHost.h"

#include <QFileDialog>

namespace quelvin {

// Every entry is assigned in this body except OpenPatientFile and SelectPatientFiles, which are
// left to RegisterBrowserEntries; EmptyEntries names any that are still empty afterwards.
void RegisterMainWindowEntries(MainWindowEntries& entries) {
    entries.OpenStudyFile = [](TfrmMain& window) { window.OpenStudyFile(); };
    entries.CloseStudy = [](TfrmMain& window) { window.CloseStudy(); };
    entries.EditPatientInfo = EditPatientInfo;
    entries.EditPhysicianInfo = EditPhysicianInfo;
    entries.ChooseFolder = [](QWidget* parent, const QString& caption) {
        return QFileDialog::getExistingDirectory(parent, caption);
    };
    entries.ShowPatientInfoDialog = [](TfrmMain&, const std::string& name, const std::string& id, int page) {
        // The dialog's int result becomes the entry's bool, and only a result of 1 counts as OK.
        return ShowPatientInfoDialog(name, id, StudyFile(), page, ConfigFile()) == 1;
    };
    entries.ShowSetupDialog = [](TfrmMain& window, const std::string& page) {
        // The colours host lives on this lambda's stack, so the pointer handed to ShowSetupDialog
        // is valid only for the length of that call.
        MainWindowGraphColors graphs(window);
        return ShowSetupDialog(page, &graphs, &window);
    };
    entries.ShowAppSettings = [](TfrmMain& window) { ShowAppSettings(&window); };
    // Readings grid and graph.
    entries.AppRestore = [](TfrmMain& window) { window.AppRestore(); };
    // Calipers.
    entries.EditCaliper = [](TfrmMain& window, TCalipersList& list, bool isNew) {
        // The reference is taken once, when the editor opens, and the callback captures it by
        // reference, so it is valid only while EditCaliper runs.
        const TStatistics& statistics = window.StatisticsPage().Current();
        return EditCaliper(
            list, isNew,
            [&statistics](const TTimeWindow& range, std::array<TStatValues, StatVariableCount>& values) {
                // Each time the editor asks, this fills one value set per statistics variable for
                // the caliper's time window, using the window's current statistics.
                statistics.GetWindowSummary(range, values);
            },
            &window);
    };

    // The small dialogs.
    entries.SelectComparisonTest = [](TQuelvinProFile& study, TDateTime leaveOut) {
        return SelectComparisonTest(study, leaveOut);
    };
    entries.ShowAgain = [](const std::string& caption, const std::string& text, bool& showAgain) {
        // The dialog's Execute result is passed straight back; the header promises 1.
        return frmShowAgain().Execute(caption, text, showAgain);
    };

    // The profile chooser.
    entries.SelectConfiguration = SelectConfiguration;

    // E-mail of encrypted study copies: the shown study, or files picked first.
    entries.ShowSendEmailDialog = [](TfrmMain& window, bool displayed) {
        // The two flags are always opposite: true shows the displayed study, and false asks for
        // files to be picked first.
        ShowSendEmailDialog(window, displayed, !displayed);
    };

    // The patient-file browser opening a study or picking files.
    RegisterBrowserEntries(entries);

    // Export of tests as delimited text and GDT: the displayed test, or files picked in the browser.
    entries.ShowExportDialog = [](TfrmMain& window, bool displayed) {
        // Uses the same pairing as e-mail: displayed true exports the shown test, and false picks
        // files in the browser.
        ShowExportDialog(window, displayed, !displayed);
    };

    // The report: preview, printer or PDF over the window's context.
    entries.PrintReport = PrintMainWindowReport;
}

// The function-local static is built on the first call only and by the language's once-only
// initialisation; the mutable reference lets tests swap entries and put them back.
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
    // Works for every std::function type, because an empty one converts to false.
    const auto check = [&empty](const auto& entry, const char* name) {
        if (!entry) empty.emplace_back(name);
    };
// #name turns the member's own name into the reported string, so the list keeps the order of the
// calls below.
#define QUELVIN_ENTRY(name) check(e.name, #name)
    QUELVIN_ENTRY(OpenStudyFile);
    QUELVIN_ENTRY(CloseStudy);
    QUELVIN_ENTRY(EditPatientInfo);
    QUELVIN_ENTRY(EditPhysicianInfo);
    QUELVIN_ENTRY(OpenPatientFile);
    QUELVIN_ENTRY(ShowPatientInfoDialog);
    QUELVIN_ENTRY(AppRestore);
    QUELVIN_ENTRY(ShowExportDialog);
    QUELVIN_ENTRY(ShowSendEmailDialog);
    QUELVIN_ENTRY(ShowSetupDialog);
    QUELVIN_ENTRY(SelectConfiguration);
    QUELVIN_ENTRY(ShowAppSettings);
    QUELVIN_ENTRY(SelectPatientFiles);
    QUELVIN_ENTRY(ChooseFolder);
    QUELVIN_ENTRY(PrintReport);
    QUELVIN_ENTRY(SelectComparisonTest);
    QUELVIN_ENTRY(EditCaliper);
    QUELVIN_ENTRY(ShowAgain);
#undef QUELVIN_ENTRY
    return empty;
}

}  // namespace quelvin
