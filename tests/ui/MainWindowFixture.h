#pragma once
// The real main window on the offscreen platform with the test language library, a settings file and a log
// in a fresh folder, every entry of the main window's table recording its calls, the hourly page's comparison
// picker and the summary view's two dialogs answered by the test, and every message box answered by a
// recorder. The program's application object catches what handlers throw.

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
#include "ui/ProgramWindowServices.h"
#include "ui/QuelvinApplication.h"
#include "ui/download/MonitorCommandsView.h"
#include "ui/main/CalipersView.h"
#include "ui/main/HourlyView.h"
#include "ui/main/MainWindowHourlyHost.h"
#include "ui/main/MainWindowReadingsHost.h"
#include "ui/main/MainWindowSummaryHost.h"
#include "ui/main/StatisticsView.h"
#include "ui/main/SummaryView.h"
#include "ui/review/SummaryRules.h"
#include "ui_MainWindow.h"

#include "FakeWindowServices.h"
#include "support/LogMessages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QUrl>

#include <fstream>
#include <functional>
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

// The window's own hourly services, but for the comparison picker, which the test answers.
class PickerAnsweredByTest final : public quelvin::HourlyServices {
public:
    using Picker = std::function<int(quelvin::TQuelvinProFile& comparison, quelvin::TDateTime leaveOut)>;
    PickerAnsweredByTest(std::unique_ptr<quelvin::HourlyServices> window, Picker picker)
        : window_(std::move(window)), picker_(std::move(picker)) {}
    quelvin::TStatistics& Statistics() override { return window_->Statistics(); }
    int SelectComparisonTest(quelvin::TQuelvinProFile& comparison, quelvin::TDateTime leaveOut) override {
        return picker_(comparison, leaveOut);
    }
    void MoveCursorToReading(quelvin::TFrameGraph& frame, int reading) override {
        window_->MoveCursorToReading(frame, reading);
    }
    void ScrollGraphTo(quelvin::TFrameGraph& frame, quelvin::TDateTime t) override {
        window_->ScrollGraphTo(frame, t);
    }

private:
    std::unique_ptr<quelvin::HourlyServices> window_;
    Picker picker_;
};

// The summary view's services of the window, except that the thresholds dialog and the children's calculator
// answer through the test's functions.
class SummaryDialogs final : public quelvin::SummaryServices {
public:
    SummaryDialogs(std::unique_ptr<quelvin::SummaryServices> window, std::function<int(int page)>& dialog,
                   std::function<int(quelvin::ThresholdLimits&)>& calculator)
        : window_(std::move(window)), dialog_(dialog), calculator_(calculator) {}
    quelvin::TStatistics& Statistics() override { return window_->Statistics(); }
    void StatisticsChanged() override { window_->StatisticsChanged(); }
    bool StudyWritable() override { return window_->StudyWritable(); }
    int ShowThresholdsDialog(int page) override { return dialog_(page); }
    int ThresholdCalculator(quelvin::ThresholdLimits& limits) override { return calculator_(limits); }
    void RefillReadingsGraph() override { window_->RefillReadingsGraph(); }
    void CursorToSelectedGridRow() override { window_->CursorToSelectedGridRow(); }

private:
    std::unique_ptr<quelvin::SummaryServices> window_;
    std::function<int(int page)>& dialog_;
    std::function<int(quelvin::ThresholdLimits&)>& calculator_;
};

// The readings view's services of the program with the diary-comment dialog replaced (a test that reaches
// the modal dialog gets an answer instead of a window waiting for a user) and the graph's reselections of the
// caliper range counted.
class ReadingsRecorder final : public quelvin::ReadingsServices {
public:
    using Dialog = std::function<int(std::string& comment, const std::vector<std::string>& choices)>;
    ReadingsRecorder(std::unique_ptr<quelvin::ReadingsServices> program, const Dialog& dialog, int& reselects)
        : program_(std::move(program)), dialog_(dialog), reselects_(reselects) {}
    bool StudyWritable() override { return program_->StudyWritable(); }
    void ReadingStatusChanged(quelvin::TQuelvinProFile& study) override {
        program_->ReadingStatusChanged(study);
    }
    int EditDiaryComment(std::string& comment, const std::vector<std::string>& choices) override {
        return dialog_(comment, choices);
    }
    bool InCaliperMode() override { return program_->InCaliperMode(); }
    void ShowCaliperValues(int firstColumn, int lastColumn) override {
        program_->ShowCaliperValues(firstColumn, lastColumn);
    }
    void FinishCaliperDrag(int anchor, int x) override { program_->FinishCaliperDrag(anchor, x); }
    void ReselectCaliperRange() override {
        ++reselects_;
        program_->ReselectCaliperRange();
    }

private:
    std::unique_ptr<quelvin::ReadingsServices> program_;
    const Dialog& dialog_;
    int& reselects_;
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
        InstallRecorders();
        quelvin::SetMessageResponder([this](const quelvin::MessageRequest& box) {
            Boxes.push_back(quelvin::ToCp1252(box.Text));
            return 1;
        });
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, &urls, "Open");
        window = std::make_unique<quelvin::TfrmMain>(Services);
        window->Hourly().UseServices(std::make_unique<PickerAnsweredByTest>(
            quelvin::MainWindowHourlyHost(*window),
            [this](quelvin::TQuelvinProFile& comparison, quelvin::TDateTime leaveOut) {
                return ComparisonPicker(comparison, leaveOut);
            }));
        quelvin::LocalizeForm(*library, window.get());
        quelvin::LoadFormGlyphs(*library, window.get());
        window->LoadToolbarGlyphs(*library);
        window->EnableStudyCommands(false);
        window->Summary().UseServices(std::make_unique<SummaryDialogs>(
            quelvin::MainWindowSummaryHost(*window), ThresholdsDialog, ThresholdCalculator));
        window->Readings().UseServices(std::make_unique<ReadingsRecorder>(
            quelvin::MainWindowReadingsHost(*window), DiaryComment, Reselects));
    }

    ~MainWindowTest() override {
        window.reset();
        quelvin::TheStudyAccess().Close();
        for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
        quelvin::SetMessageResponder({});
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
    // The window's services: recorders (InstallRecorders), which a test may replace.
    testsupport::FakeWindowServices Services;
    UrlRecorder urls;
    std::unique_ptr<quelvin::TfrmMain> window;
    std::vector<std::string> Calls;  // entries called, by name
    std::vector<std::string> Boxes;  // texts of the boxes shown
    std::vector<quelvin::ReportRun> Reports;
    // Whether the statistics page was stale as each report began.
    std::vector<bool> StatisticsStaleAtReport;
    std::vector<std::string> PickedFiles;  // what the patient-file browser answers
    // The hourly page's comparison picker: recorded as "SelectComparisonTest" and cancelled unless a test
    // answers otherwise.
    PickerAnsweredByTest::Picker ComparisonPicker = [this](quelvin::TQuelvinProFile&, quelvin::TDateTime) {
        Calls.push_back("SelectComparisonTest");
        return 2;
    };
    // The readings view's diary-comment dialog (a recorder that cancels unless a test answers otherwise).
    std::function<int(std::string& comment, const std::vector<std::string>& choices)> DiaryComment =
        [this](std::string&, const std::vector<std::string>&) {
            Calls.push_back("EditDiaryComment");
            return 2;
        };
    int Reselects = 0;  // the readings graph's paints with the caliper page in front
    QString ChosenFolder;
    // The summary view's thresholds dialog (page) and children's calculator: modal results, 2 (cancelled)
    // unless a test answers otherwise.
    std::function<int(int page)> ThresholdsDialog = [this](int page) {
        Calls.push_back("ShowThresholdsDialog " + std::to_string(page));
        return 2;
    };
    std::function<int(quelvin::ThresholdLimits&)> ThresholdCalculator = [this](quelvin::ThresholdLimits&) {
        Calls.push_back("ThresholdCalculator");
        return 2;
    };

private:
    size_t logLinesSeen_ = 0;
};

inline void MainWindowTest::InstallRecorders() {
    using quelvin::TfrmMain;
    auto& e = Services.On;
    const auto plain = [this](const char* name) {
        return [this, name](TfrmMain&) { Calls.push_back(name); };
    };
    e.OpenStudyFile = plain("OpenStudyFile");
    e.CloseStudy = plain("CloseStudy");
    e.EditPatientInfo = plain("EditPatientInfo");
    e.EditPhysicianInfo = plain("EditPhysicianInfo");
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
    e.PrintReport = [this](TfrmMain& shown, const quelvin::ReportRun& run) {
        Calls.push_back("PrintReport");
        Reports.push_back(run);
        StatisticsStaleAtReport.push_back(shown.StatisticsPage().Stale());
    };
    // The modal dialogs: a test that reaches one gets an answer instead of a window waiting for a user.
    e.SelectComparisonTest = [this](quelvin::TQuelvinProFile&, quelvin::TDateTime) {
        Calls.push_back("SelectComparisonTest");
        return 2;
    };
    e.ShowAgain = [this](const std::string& caption, const std::string&, bool&) {
        Calls.push_back("ShowAgain " + caption);
        return 1;
    };
}

}  // namespace mainwintest
