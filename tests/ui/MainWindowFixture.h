#pragma once
// The real main window on the offscreen platform with the test language library, a settings file and a log
// in a fresh folder, every entry of the main window's table recording its calls, and every message box
// answered by a recorder. The program's application object catches what handlers throw.

#include "clinic/study/StudyAccess.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "platform/Localizer.h"
#include "platform/MessageBoxes.h"
#include "platform/ResourceLoader.h"
#include "platform/TextCodec.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowEntries.h"
#include "ui/QuelvinApplication.h"
#include "ui/download/MonitorCommandsView.h"
#include "ui/main/CalipersView.h"
#include "ui_MainWindow.h"

#include "support/LogMessages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QUrl>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace mainwintest {

inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new quelvin::TQuelvinApplication(argc, argv);
}

// Records the addresses handed to QDesktopServices::openUrl.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QString> Opened;
public slots:
    void Open(const QUrl& url) { Opened.push_back(url.toString()); }
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        EnsureApp();
        library = quelvin::LoadResourceDLL(std::string(TEST_LANG_DIR) + "/uitext.dll");
        log = std::make_unique<quelvin::TLog>(Path("quellog.txt"));
        quelvin::InstallProgramLog(log.get());
        quelvin::ConfigFile().Open(Path("quelcfg32.ini"));
        quelvin::ConfigFile().SelectConfig("Default");
        // As the program does at start: study files are written only under a lease.
        quelvin::TheStudyAccess().InstallGuards();
        saved = quelvin::Entries();
        InstallRecorders();
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& box) {
            Boxes.push_back(quelvin::ToCp1252(box.Text));
            return 1;
        });
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, &urls, "Open");
        window = std::make_unique<quelvin::TfrmMain>();
        quelvin::LocalizeForm(*library, window.get());
        quelvin::LoadFormGlyphs(*library, window.get());
        window->LoadToolbarGlyphs(*library);
        window->EnableStudyCommands(false);
    }

    ~MainWindowTest() override {
        window.reset();
        quelvin::TheStudyAccess().Close();
        for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
        quelvin::SetMessageResponder({});
        quelvin::Entries() = saved;
        quelvin::InstallProgramLog(nullptr);
    }

    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    // The log's messages so far (time stamp and tag taken off); the next call gives only the newer ones.
    std::vector<std::string> NewLogLines() {
        std::vector<std::string> lines = testsupport::LogMessages(Path("quellog.txt"), logLinesSeen_);
        logLinesSeen_ += lines.size();
        return lines;
    }

    // A study file that opens (an empty document with a header), opened in StudyFile() under its lease.
    void OpenStudy(const std::string& name) {
        std::ofstream(Path(name), std::ios::binary) << "[Header]\r\nVersion=1\r\n";
        ASSERT_EQ(quelvin::TheStudyAccess().OpenForEdit(Path(name), 1),
                  quelvin::StudyAccess::OpenResult::Opened);
    }

    void InstallRecorders();

    testsupport::TempDir dir;
    std::unique_ptr<quelvin::TResourceDLL> library;
    std::unique_ptr<quelvin::TLog> log;
    quelvin::MainWindowEntries saved;
    UrlRecorder urls;
    std::unique_ptr<quelvin::TfrmMain> window;
    std::vector<std::string> Calls;  // entries called, by name
    std::vector<std::string> Boxes;  // texts of the boxes shown
    std::vector<quelvin::ReportRun> Reports;
    std::vector<std::string> PickedFiles;  // what the patient-file browser answers
    QString ChosenFolder;

private:
    size_t logLinesSeen_ = 0;
};

inline void MainWindowTest::InstallRecorders() {
    using quelvin::TfrmMain;
    auto& e = quelvin::Entries();
    const auto plain = [this](const char* name) {
        return [this, name](TfrmMain&) { Calls.push_back(name); };
    };
    e.OpenStudyFile = plain("OpenStudyFile");
    e.CloseStudy = plain("CloseStudy");
    e.ShowStatistics = plain("ShowStatistics");
    e.EditPatientInfo = plain("EditPatientInfo");
    e.EditPhysicianInfo = plain("EditPhysicianInfo");
    e.EnableAASIClick = plain("EnableAASIClick");
    e.ShowExportDialog = [this](TfrmMain&, bool displayed) {
        Calls.push_back(displayed ? "ShowExportDialog displayed" : "ShowExportDialog files");
    };
    e.ShowSendEmailDialog = [this](TfrmMain&, bool displayed) {
        Calls.push_back(displayed ? "ShowSendEmailDialog displayed" : "ShowSendEmailDialog files");
    };
    e.ShowSetupDialog = [this](TfrmMain&, const std::string& page) {
        Calls.push_back("ShowSetupDialog " + page);
        return 2;
    };
    e.SelectConfiguration = [this](TfrmMain&) {
        Calls.push_back("SelectConfiguration");
        return 2;
    };
    e.ShowAppSettings = plain("ShowAppSettings");
    e.SelectPatientFiles = [this](TfrmMain&, const std::string& caption, bool offer,
                                  std::vector<std::string>& files) {
        Calls.push_back("SelectPatientFiles " + caption + (offer ? " offer" : ""));
        files = PickedFiles;
        return !PickedFiles.empty();
    };
    e.ChooseFolder = [this](QWidget*, const QString& caption) {
        Calls.push_back("ChooseFolder " + quelvin::ToCp1252(caption));
        return ChosenFolder;
    };
    e.PrintReport = [this](TfrmMain&, const quelvin::ReportRun& run) {
        Calls.push_back("PrintReport");
        Reports.push_back(run);
    };
    e.UpdatePopupMenu = plain("UpdatePopupMenu");
    e.ToggleTag = plain("ToggleTag");
    e.SetComment = plain("SetComment");
    e.ToggleGraphType = plain("ToggleGraphType");
    e.ShowStudyComparison = [this](TfrmMain&, int mode, int hour) {
        Calls.push_back("ShowStudyComparison " + std::to_string(mode) + " " + std::to_string(hour));
    };
    e.GetCompareMode = [](TfrmMain&) { return 0; };
    e.GetCompStudy = plain("GetCompStudy");
    e.CompareModeClick = plain("CompareModeClick");
    e.ShowSummary = plain("ShowSummary");
    e.GuidelineChange = plain("GuidelineChange");
    e.WhiteCoatAnalysisClick = plain("WhiteCoatAnalysisClick");
    e.SetThresholdLimits = [this](TfrmMain&, int tag) {
        Calls.push_back("SetThresholdLimits " + std::to_string(tag));
    };
    e.PedThresholds = plain("PedThresholds");
    // The modal dialogs: a test that reaches one gets an answer instead of a window waiting for a user.
    e.EditDiaryComment = [this](TfrmMain&, std::string&, const std::vector<std::string>&) {
        Calls.push_back("EditDiaryComment");
        return 2;
    };
    e.SelectComparisonTest = [this](quelvin::TQuelvinProFile&, quelvin::TDateTime) {
        Calls.push_back("SelectComparisonTest");
        return 2;
    };
    e.ShowAgain = [this](const std::string& caption, const std::string&, bool&) {
        Calls.push_back("ShowAgain " + caption);
        return 1;
    };
    e.ThresholdCalculator = [this](TfrmMain&, int32_t&, int32_t&, int32_t&, int32_t&) {
        Calls.push_back("ThresholdCalculator");
        return 2;
    };
}

}  // namespace mainwintest
