/*
 * Declares the running program's WindowServices, whose overrides hand each main-window request to
 * the matching browser, dialog or report function. The main window reaches them only through the
 * base interface, so a replacement for it must implement the same overrides.
 */
#pragma once
// The program's services of the main window: the browser, the dialogs and the report as the running
// program shows them.

#include "ui/WindowServices.h"

namespace quelvin {

// Final, so no class can derive from it and change how one of these requests is served.
class ProgramWindowServices final : public WindowServices {
public:
    void OpenStudyFile(TfrmMain& window) override;
    void CloseStudy(TfrmMain& window) override;
    void EditPatientInfo(TfrmMain& window) override;
    void EditPhysicianInfo(TfrmMain& window) override;
    bool OpenPatientFile(TfrmMain& window) override;
    // The implementation ignores the window and works on StudyFile() and ConfigFile() instead.
    bool ShowPatientInfoDialog(TfrmMain& window, const std::string& name, const std::string& id,
                               int page) override;
    void ShowExportDialog(TfrmMain& window, bool displayed) override;
    void ShowSendEmailDialog(TfrmMain& window, bool displayed) override;
    int ShowSetupDialog(TfrmMain& window, const std::string& page) override;
    int SelectConfiguration(TfrmMain& window) override;
    void ShowAppSettings(TfrmMain& window) override;
    bool SelectPatientFiles(TfrmMain& window, const std::string& caption, bool offerConversion,
                            std::vector<std::string>& files) override;
    QString ChooseFolder(QWidget* parent, const QString& caption) override;
    void PrintReport(TfrmMain& window, const ReportRun& run) override;
    int SelectComparisonTest(TQuelvinProFile& study, TDateTime leaveOut) override;
    int EditCaliper(TfrmMain& window, TCalipersList& list, bool isNew) override;
    int ShowAgain(const std::string& caption, const std::string& text, bool& showAgain) override;
};

}  // namespace quelvin
