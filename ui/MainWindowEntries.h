#pragma once
// The routines that the main window's commands call, one std::function each. They are set in one place,
// ui/MainWindowEntries.cpp; a command whose entry is empty writes its log line and does nothing else. Tests
// install recorders here (and put the table back).

#include "core/settings/ConfigRecords.h"
#include "core/text/DateTime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quelvin {

class TCalipersList;
class TfrmMain;
class TQuelvinProFile;

// What a report run asks of the report: preview and PDF switches, and the format to use (none: the current
// format of the settings).
struct ReportRun {
    bool Preview = false;
    bool Pdf = false;
    std::optional<TReportFormat> Format;
};

struct MainWindowEntries {
    // Showing a study: open command, close, patient and physician buttons.
    std::function<void(TfrmMain&)> OpenStudyFile;
    std::function<void(TfrmMain&)> CloseStudy;
    std::function<void(TfrmMain&)> EditPatientInfo;
    std::function<void(TfrmMain&)> EditPhysicianInfo;
    // The patient-file browser in open mode with the test question on: true on OK, when it has opened the
    // chosen file and test in StudyFile() through StudyAccess::OpenForEdit.
    std::function<bool(TfrmMain&)> OpenPatientFile;
    // The patient-information dialog (name and ID "*": keep the file's), on a page (0 patient, 1 physician);
    // true on OK.
    std::function<bool(TfrmMain&, const std::string& name, const std::string& id, int page)>
        ShowPatientInfoDialog;
    // The application's restore hook.
    std::function<void(TfrmMain&)> AppRestore;

    // Dialogs of their own: export (displayed study or files to pick), e-mail likewise, settings dialog on a
    // page (1 OK), profiles (1 OK), diagnostics settings.
    std::function<void(TfrmMain&, bool displayed)> ShowExportDialog;
    std::function<void(TfrmMain&, bool displayed)> ShowSendEmailDialog;
    std::function<int(TfrmMain&, const std::string& page)> ShowSetupDialog;
    std::function<int(TfrmMain&)> SelectConfiguration;
    std::function<void(TfrmMain&)> ShowAppSettings;

    // The patient-file browser picking files: caption, conversion offer; true on OK with `files` filled.
    std::function<bool(TfrmMain&, const std::string& caption, bool offerConversion,
                       std::vector<std::string>& files)>
        SelectPatientFiles;
    // The folder dialog of the copy command; an empty result means cancelled.
    std::function<QString(QWidget* parent, const QString& caption)> ChooseFolder;

    // The report.
    std::function<void(TfrmMain&, const ReportRun& run)> PrintReport;

    // The patient-file browser's comparison test picker (the hourly page asks its own services, in
    // main/HourlyView.h): the tests of `study` that do not begin at `leaveOut`; 1 when one was chosen (the
    // study object is then on it), 2 cancelled, 7 when there is no other test.
    std::function<int(TQuelvinProFile& study, TDateTime leaveOut)> SelectComparisonTest;

    // Calipers (the pages' commands go to the window's CalipersView, main/CalipersView.h, whose services
    // ask these two dialogs).
    // The caliper editor on the list's current item (new: just added from the graph): 1 saved, 2 cancelled.
    std::function<int(TfrmMain&, TCalipersList& list, bool isNew)> EditCaliper;
    // The message with a do-not-show-again switch (shown only while `showAgain` is true; the switch as the
    // user leaves it comes back). Returns 1.
    std::function<int(const std::string& caption, const std::string& text, bool& showAgain)> ShowAgain;
};

// The program's table, filled by RegisterMainWindowEntries on first use.
MainWindowEntries& Entries();
// Sets every entry that is built so far (the registration file).
void RegisterMainWindowEntries(MainWindowEntries& entries);
// The names of the entries still empty, in declaration order.
std::vector<std::string> EmptyEntries(const MainWindowEntries& entries);

}  // namespace quelvin
