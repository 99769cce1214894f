/*
 * Each override of quelvin::WindowServices passes its own name and its arguments to the matching
 * member of On through the private Run template. Run takes the result type from that
 * std::function. A test assigns members of On before the window calls them, then reads Unset
 * afterwards to find the services it did not answer. Reference arguments such as the
 * selected-files list and the show-again flag reach the test's function as references, so it can
 * fill them.
 */
#pragma once
// The main window's services for tests: one std::function per service in On, set by the test. A service the
// test left unset answers as a cancelled dialog (false, 0, an empty folder) and does nothing else, and its
// name is kept in Unset.
#include "ui/WindowServices.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class FakeWindowServices final : public quelvin::WindowServices {
public:
    using TfrmMain = quelvin::TfrmMain;

    // The answers, one per service.
    struct Answers {
        std::function<void(TfrmMain&)> OpenStudyFile;
        std::function<void(TfrmMain&)> CloseStudy;
        std::function<void(TfrmMain&)> EditPatientInfo;
        std::function<void(TfrmMain&)> EditPhysicianInfo;
        std::function<bool(TfrmMain&)> OpenPatientFile;
        std::function<bool(TfrmMain&, const std::string&, const std::string&, int)> ShowPatientInfoDialog;
        std::function<void(TfrmMain&, bool)> ShowExportDialog;
        std::function<void(TfrmMain&, bool)> ShowSendEmailDialog;
        std::function<int(TfrmMain&, const std::string&)> ShowSetupDialog;
        std::function<int(TfrmMain&)> SelectConfiguration;
        std::function<void(TfrmMain&)> ShowAppSettings;
        std::function<bool(TfrmMain&, const std::string&, bool, std::vector<std::string>&)>
            SelectPatientFiles;
        std::function<QString(QWidget*, const QString&)> ChooseFolder;
        std::function<void(TfrmMain&, const quelvin::ReportRun&)> PrintReport;
        std::function<int(quelvin::TQuelvinProFile&, quelvin::TDateTime)> SelectComparisonTest;
        std::function<int(TfrmMain&, quelvin::TCalipersList&, bool)> EditCaliper;
        std::function<int(const std::string&, const std::string&, bool&)> ShowAgain;
    };
    // Public so a test can assign, replace or clear any answer at any time; a cleared answer falls
    // back to the unset path.
    Answers On;
    std::vector<std::string> Unset;  // the services asked that the test left unset, in order

    void OpenStudyFile(TfrmMain& w) override { Run("OpenStudyFile", On.OpenStudyFile, w); }
    void CloseStudy(TfrmMain& w) override { Run("CloseStudy", On.CloseStudy, w); }
    void EditPatientInfo(TfrmMain& w) override { Run("EditPatientInfo", On.EditPatientInfo, w); }
    void EditPhysicianInfo(TfrmMain& w) override { Run("EditPhysicianInfo", On.EditPhysicianInfo, w); }
    bool OpenPatientFile(TfrmMain& w) override { return Run("OpenPatientFile", On.OpenPatientFile, w); }
    bool ShowPatientInfoDialog(TfrmMain& w, const std::string& name, const std::string& id,
                               int page) override {
        return Run("ShowPatientInfoDialog", On.ShowPatientInfoDialog, w, name, id, page);
    }
    void ShowExportDialog(TfrmMain& w, bool displayed) override {
        Run("ShowExportDialog", On.ShowExportDialog, w, displayed);
    }
    void ShowSendEmailDialog(TfrmMain& w, bool displayed) override {
        Run("ShowSendEmailDialog", On.ShowSendEmailDialog, w, displayed);
    }
    int ShowSetupDialog(TfrmMain& w, const std::string& page) override {
        return Run("ShowSetupDialog", On.ShowSetupDialog, w, page);
    }
    int SelectConfiguration(TfrmMain& w) override {
        return Run("SelectConfiguration", On.SelectConfiguration, w);
    }
    void ShowAppSettings(TfrmMain& w) override { Run("ShowAppSettings", On.ShowAppSettings, w); }
    bool SelectPatientFiles(TfrmMain& w, const std::string& caption, bool offer,
                            std::vector<std::string>& files) override {
        // files arrives by reference, so the test's function fills the selection. When unset,
        // files stays as the caller passed it.
        return Run("SelectPatientFiles", On.SelectPatientFiles, w, caption, offer, files);
    }
    QString ChooseFolder(QWidget* parent, const QString& caption) override {
        return Run("ChooseFolder", On.ChooseFolder, parent, caption);
    }
    void PrintReport(TfrmMain& w, const quelvin::ReportRun& run) override {
        Run("PrintReport", On.PrintReport, w, run);
    }
    int SelectComparisonTest(quelvin::TQuelvinProFile& study, quelvin::TDateTime leaveOut) override {
        return Run("SelectComparisonTest", On.SelectComparisonTest, study, leaveOut);
    }
    int EditCaliper(TfrmMain& w, quelvin::TCalipersList& list, bool isNew) override {
        return Run("EditCaliper", On.EditCaliper, w, list, isNew);
    }
    // showAgain arrives by reference for the test's function to set.
    int ShowAgain(const std::string& caption, const std::string& text, bool& showAgain) override {
        return Run("ShowAgain", On.ShowAgain, caption, text, showAgain);
    }

private:
    // R and P are deduced from the std::function's type, while A are the caller's arguments.
    // Forwarding keeps references such as files and showAgain as references.
    template <typename R, typename... P, typename... A>
    R Run(const char* name, const std::function<R(P...)>& service, A&&... args) {
        // An empty std::function tests false, so only an assigned answer is called.
        if (service) return service(std::forward<A>(args)...);
        Unset.emplace_back(name);
        // Void services return nothing here; all others return a value-initialized R.
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

}  // namespace testsupport
