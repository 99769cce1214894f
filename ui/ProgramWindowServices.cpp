// The program's services of the main window.
#include "ui/ProgramWindowServices.h"

#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowReportContext.h"
#include "ui/browser/BrowserEntries.h"
#include "ui/browser/DlgSelectPatient.h"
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

// Only forwards to the window's own method; the opening is done by TfrmMain.
void ProgramWindowServices::OpenStudyFile(TfrmMain& window) {
    window.OpenStudyFile();
}

void ProgramWindowServices::CloseStudy(TfrmMain& window) {
    window.CloseStudy();
}

void ProgramWindowServices::EditPatientInfo(TfrmMain& window) {
    quelvin::EditPatientInfo(window);
}

void ProgramWindowServices::EditPhysicianInfo(TfrmMain& window) {
    quelvin::EditPhysicianInfo(window);
}

// The browser dialog returns an int, and only 1 counts as OK; every other result, such as a
// cancel, becomes false.
bool ProgramWindowServices::OpenPatientFile(TfrmMain& window) {
    return SelectPatientDialog(window).OpenPatientFile(true) == 1;
}

bool ProgramWindowServices::ShowPatientInfoDialog(TfrmMain&, const std::string& name, const std::string& id,
                                                  int page) {
    // The window is unused: the dialog reads and writes the program-wide StudyFile() and
    // ConfigFile(). A result of 1 maps to true.
    return quelvin::ShowPatientInfoDialog(name, id, StudyFile(), page, ConfigFile()) == 1;
}

// Export of tests as delimited text and GDT: the displayed test, or files picked in the browser.
void ProgramWindowServices::ShowExportDialog(TfrmMain& window, bool displayed) {
    // Exactly one of the two flags is set: displayed=true passes (true, false), and
    // displayed=false passes (false, true).
    quelvin::ShowExportDialog(window, displayed, !displayed);
}

// E-mail of encrypted study copies: the shown study, or files picked first.
void ProgramWindowServices::ShowSendEmailDialog(TfrmMain& window, bool displayed) {
    quelvin::ShowSendEmailDialog(window, displayed, !displayed);
}

int ProgramWindowServices::ShowSetupDialog(TfrmMain& window, const std::string& page) {
    // The wrapper is local, so the address given to the dialog is valid only until ShowSetupDialog
    // returns.
    MainWindowGraphColors graphs(window);
    return quelvin::ShowSetupDialog(page, &graphs, &window);
}

int ProgramWindowServices::SelectConfiguration(TfrmMain& window) {
    return quelvin::SelectConfiguration(window);
}

void ProgramWindowServices::ShowAppSettings(TfrmMain& window) {
    quelvin::ShowAppSettings(&window);
}

bool ProgramWindowServices::SelectPatientFiles(TfrmMain& window, const std::string& caption,
                                               bool offerConversion, std::vector<std::string>& files) {
    // The dialog takes its arguments in a different order from this interface: the files come
    // first, then the caption and the offer. A result of 1 maps to true.
    return SelectPatientDialog(window).SelectPatientFiles(files, caption, offerConversion) == 1;
}

QString ProgramWindowServices::ChooseFolder(QWidget* parent, const QString& caption) {
    // Qt returns an empty string when the user cancels, which is the interface's "cancelled"
    // result.
    return QFileDialog::getExistingDirectory(parent, caption);
}

// The report: preview, printer or PDF over the window's context.
void ProgramWindowServices::PrintReport(TfrmMain& window, const ReportRun& run) {
    PrintMainWindowReport(window, run);
}

int ProgramWindowServices::SelectComparisonTest(TQuelvinProFile& study, TDateTime leaveOut) {
    return quelvin::SelectComparisonTest(study, leaveOut);
}

int ProgramWindowServices::EditCaliper(TfrmMain& window, TCalipersList& list, bool isNew) {
    // Current() is read once, before the editor opens. Every window summary the editor later asks
    // for comes from that same statistics object through the reference the lambda captures.
    const TStatistics& statistics = window.StatisticsPage().Current();
    return quelvin::EditCaliper(
        list, isNew,
        [&statistics](const TTimeWindow& range, std::array<TStatValues, StatVariableCount>& values) {
            // Fills `values` with one entry per statistics variable for the given time window.
            statistics.GetWindowSummary(range, values);
        },
        &window);
}

int ProgramWindowServices::ShowAgain(const std::string& caption, const std::string& text, bool& showAgain) {
    // A new dialog object is made for each call. `showAgain` is both read and written back.
    return frmShowAgain().Execute(caption, text, showAgain);
}

}  // namespace quelvin
