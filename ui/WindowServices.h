#pragma once
// What the main window's commands ask outside the window: the browser, the dialogs of their own and the
// report. The program's implementation is ProgramWindowServices (ui/ProgramWindowServices.h); the window is
// given one when it is made and keeps it for its life.

#include "core/text/DateTime.h"
#include "ui/ReportRun.h"

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace quelvin {

class TCalipersList;
class TfrmMain;
class TQuelvinProFile;

class WindowServices {
public:
    virtual ~WindowServices() = default;

    // Showing a study: open command, close, patient and physician buttons.
    virtual void OpenStudyFile(TfrmMain& window) = 0;
    virtual void CloseStudy(TfrmMain& window) = 0;
    virtual void EditPatientInfo(TfrmMain& window) = 0;
    virtual void EditPhysicianInfo(TfrmMain& window) = 0;
    // The patient-file browser in open mode with the test question on: true on OK, when it has opened the
    // chosen file and test in StudyFile() through StudyAccess::OpenForEdit.
    virtual bool OpenPatientFile(TfrmMain& window) = 0;
    // The patient-information dialog (name and ID "*": keep the file's), on a page (0 patient, 1 physician);
    // true on OK.
    virtual bool ShowPatientInfoDialog(TfrmMain& window, const std::string& name, const std::string& id,
                                       int page) = 0;

    // Dialogs of their own: export (displayed study or files to pick), e-mail likewise, settings dialog on a
    // page (1 OK), profiles (1 OK), diagnostics settings.
    virtual void ShowExportDialog(TfrmMain& window, bool displayed) = 0;
    virtual void ShowSendEmailDialog(TfrmMain& window, bool displayed) = 0;
    virtual int ShowSetupDialog(TfrmMain& window, const std::string& page) = 0;
    virtual int SelectConfiguration(TfrmMain& window) = 0;
    virtual void ShowAppSettings(TfrmMain& window) = 0;

    // The patient-file browser picking files: caption, conversion offer; true on OK with `files` filled.
    virtual bool SelectPatientFiles(TfrmMain& window, const std::string& caption, bool offerConversion,
                                    std::vector<std::string>& files) = 0;
    // The folder dialog of the copy command; an empty result means cancelled.
    virtual QString ChooseFolder(QWidget* parent, const QString& caption) = 0;

    // The report: preview, printer or PDF.
    virtual void PrintReport(TfrmMain& window, const ReportRun& run) = 0;

    // The browser's comparison test picker (the hourly page asks its own services, in main/HourlyView.h):
    // the tests of `study` that do not begin at `leaveOut`; 1 when one was chosen (the study object is then
    // on it), 2 cancelled, 7 when there is no other test.
    virtual int SelectComparisonTest(TQuelvinProFile& study, TDateTime leaveOut) = 0;

    // The calipers' two dialogs (main/CalipersView.h asks them through its own services).
    // The caliper editor on the list's current item (new: just added from the graph): 1 saved, 2 cancelled.
    virtual int EditCaliper(TfrmMain& window, TCalipersList& list, bool isNew) = 0;
    // The message with a do-not-show-again switch (shown only while `showAgain` is true; the switch as the
    // user leaves it comes back). Returns 1.
    virtual int ShowAgain(const std::string& caption, const std::string& text, bool& showAgain) = 0;
};

}  // namespace quelvin
