// The Monitor menu's commands without the main window: the view over actions and a page control of its own,
// settings of the test's own, monitors and services that record what the view asks. Retrieve saves into real
// study files in a temporary patient folder; the study is the program's object, since the program's leases
// open that one.
#include "ui/download/MonitorCommandsView.h"

#include "MonitorRecorders.h"

#include "clinic/download/DownloadRoad.h"
#include "clinic/study/StudyAccess.h"
#include "core/runtime/ResourceDLL.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "core/text/Format.h"
#include "platform/MessageBoxes.h"
#include "platform/TextCodec.h"

#include "clinic/study/StudyAccessReset.h"
#include "support/QtApp.h"
#include "support/StudyBuilder.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quelvin;

constexpr const char* kProgramStudyTopic = "Topics\\3._Creating_a_patient_study\\Programing_monitor.htm";

// Every call in order, with what it was given; the dialogs answer as the test sets.
class RecordingServices : public MonitorCommandsServices {
public:
    struct State {
        std::vector<std::string> Calls;
        bool PatientDialogOk = true;
    };
    explicit RecordingServices(State& state) : s_(state) {}

    void SetHelpTopic(const char* topic) override {
        s_.Calls.push_back(std::string("SetHelpTopic ") + topic);
    }
    void WatchActivity(bool on) override {
        s_.Calls.push_back(on ? "WatchActivity on" : "WatchActivity off");
    }
    void RestartAutoLogoff() override { s_.Calls.push_back("RestartAutoLogoff"); }
    bool PickPatientFile(std::string&) override {
        s_.Calls.push_back("PickPatientFile");
        return false;
    }
    bool AskPatientFileName(const std::string& prefix, std::string&) override {
        s_.Calls.push_back("AskPatientFileName " + prefix);
        return false;
    }
    bool ShowPatientInfoDialog(const std::string& name, const std::string& id) override {
        s_.Calls.push_back("ShowPatientInfoDialog " + name + "|" + id);
        return s_.PatientDialogOk;
    }
    void EnableWindow(bool enabled) override {
        s_.Calls.push_back(enabled ? "EnableWindow" : "DisableWindow");
    }
    void LoadCalipers() override { s_.Calls.push_back("LoadCalipers"); }
    void ShowStudy(TQuelvinProFile& study) override {
        s_.Calls.push_back("ShowStudy " + std::filesystem::path(study.FileName()).filename().string());
    }
    void FillCaliperList() override { s_.Calls.push_back("FillCaliperList"); }
    void ViewMonitorConfig() override { s_.Calls.push_back("ViewMonitorConfig"); }
    void LoadGlyph(QAction* action) override {
        s_.Calls.push_back("LoadGlyph " + action->objectName().toStdString() + " " +
                           action->property("glyphName").toString().toStdString());
    }

private:
    State& s_;
};

class MonitorCommandsViewTest : public testsupport::QtAppFirst, public ::testing::Test {
protected:
    MonitorCommandsViewTest() {
        testsupport::InstallTestKeys();
        TheStudyAccess().InstallGuards();
        SetResourceTextSource([](int n) {
            const std::map<int, std::string> texts = {
                {178, ".qvp"}, {225, "yyyymmdd-hhnn-"}, {163, "saved in %s"}};
            const auto found = texts.find(n);
            return found != texts.end() ? found->second : "text " + std::to_string(n);
        });
        SetMessageResponder([this](const MessageRequest& box) {
            Boxes.push_back(ToCp1252(box.Text));
            return box.Kind == MessageKind::Confirmation ? Answer : 1;
        });
        folder = dir.file("patients");
        std::filesystem::create_directories(folder);
        settings.Open(dir.file("quelcfg32.ini"));
        settings.SelectConfig("Default");
        settings.SetDevice(3);
        settings.SetPatientFilePath(folder);

        for (QAction* action : {&upload, &download, &programStudy}) action->setParent(&pages);
        upload.setObjectName("sbtUpload");
        upload.setProperty("glyphName", "sbtUpload");
        download.setObjectName("sbtDownload");
        download.setProperty("glyphName", "sbtDownload");
        programStudy.setObjectName("miProgramStudy");
        calipers = new QWidget;
        thresholds = new QWidget;
        pages.addTab(calipers, "Calipers");
        pages.addTab(thresholds, "Thresholds");
        calipersStats = new QWidget(&pages);
        monitors.Calls = &state.Calls;

        MonitorCommandsWidgets w;
        w.sbtUpload = &upload;
        w.sbtDownload = &download;
        w.miProgramStudy = &programStudy;
        w.pageGraphControls = &pages;
        w.tabThresholds = thresholds;
        w.tabCalipersStats = calipersStats;
        view = std::make_unique<MonitorCommandsView>(w, StudyFile(), settings, monitors,
                                                     std::make_unique<RecordingServices>(state),
                                                     dir.file("program") + "/");
    }
    ~MonitorCommandsViewTest() override {
        view.reset();
        SetMessageResponder({});
        SetResourceTextSource({});
        testsupport::ResetStudyAccess();
    }

    testsupport::TempDir dir;
    std::string folder;
    TConfigFile settings;
    QTabWidget pages;
    QAction upload;
    QAction download;
    QAction programStudy;
    QWidget* calipers = nullptr;
    QWidget* thresholds = nullptr;
    QWidget* calipersStats = nullptr;
    RecordingServices::State state;
    monitortest::ThreeReadings monitors;
    std::unique_ptr<MonitorCommandsView> view;
    std::vector<std::string> Boxes;
    int Answer = 6;  // Yes: a new file
};

const std::string kMerlo2 = std::to_string(static_cast<int>(MonitorModel::Merlo2));

// Program Study's enabled state and the two pictures follow "Device"; a code without a picture keeps the one
// before, and each change loads both pictures again.
TEST_F(MonitorCommandsViewTest, TheToolbarFollowsTheDevice) {
    for (const monitortest::ToolbarRow& row : monitortest::ToolbarByDevice()) {
        SCOPED_TRACE(row.device);
        state.Calls.clear();
        settings.SetDevice(row.device);
        view->UpdateMonitorButtons();
        EXPECT_EQ(upload.isEnabled(), row.uploadEnabled);
        EXPECT_EQ(programStudy.isEnabled(), row.uploadEnabled);
        EXPECT_TRUE(download.isEnabled());
        EXPECT_EQ(state.Calls,
                  (std::vector<std::string>{std::string("LoadGlyph sbtUpload ") + row.upload,
                                            std::string("LoadGlyph sbtDownload ") + row.download}));
    }
}

// Program Study sets its help topic, then runs the generation's upload dialog with the activity watch off;
// a generation that cannot be programmed, or a code without one, shows nothing.
TEST_F(MonitorCommandsViewTest, ProgramStudyRunsTheUploadDialogOfTheDeviceInsideTheWatch) {
    const std::vector<std::string> programmed = {std::string("SetHelpTopic ") + kProgramStudyTopic,
                                                 "WatchActivity off", "ShowUploadDialog " + kMerlo2,
                                                 "WatchActivity on", "RestartAutoLogoff"};
    const std::vector<std::string> nothing = {std::string("SetHelpTopic ") + kProgramStudyTopic};
    for (const auto& [device, calls] :
         std::vector<std::pair<int, std::vector<std::string>>>{{3, programmed}, {1, nothing}, {9, nothing}}) {
        SCOPED_TRACE(device);
        state.Calls.clear();
        settings.SetDevice(device);
        view->UploadStudy();
        EXPECT_EQ(state.Calls, calls);
    }
    // The command file's upload and download are the second generation's, whatever "Device" says.
    state.Calls.clear();
    monitors.DialogResult = 2;
    view->UploadMerlo2();
    EXPECT_EQ(view->RunMerlo2Download(), 2);
    EXPECT_EQ(state.Calls, (std::vector<std::string>{"WatchActivity off", "ShowUploadDialog " + kMerlo2,
                                                     "WatchActivity on", "RestartAutoLogoff",
                                                     "WatchActivity off", "ShowDownloadDialog " + kMerlo2,
                                                     "WatchActivity on", "RestartAutoLogoff"}));
}

// After Retrieve appended the download to a new file: the thresholds to front, then the calipers read, the
// study shown and the list refilled; the study is the new file's under its lease.
TEST_F(MonitorCommandsViewTest, RetrieveShowsTheNewTestAfterItsCalipers) {
    pages.setCurrentWidget(calipers);
    view->DownloadStudy();
    ASSERT_EQ(monitors.Saved.size(), 1u);
    const std::string file = std::filesystem::path(monitors.Saved[0]).filename().string();
    EXPECT_EQ(state.Calls, (std::vector<std::string>{"WatchActivity off", "ShowDownloadDialog " + kMerlo2,
                                                     "WatchActivity on", "RestartAutoLogoff",
                                                     "ShowPatientInfoDialog Doe, Jane|J-1", "LoadCalipers",
                                                     "ShowStudy " + file, "FillCaliperList"}));
    EXPECT_EQ(Boxes.back(), Format("saved in %s", {monitors.Saved[0]}));
    EXPECT_EQ(pages.currentWidget(), thresholds);
    EXPECT_EQ(StudyFile().FileName(), monitors.Saved[0]);
    EXPECT_TRUE(TheStudyAccess().CanWrite());
    TQuelvinProFile check;
    check.Open(monitors.Saved[0]);
    EXPECT_EQ(check.GetReadingCount(), 3);
}

// A download given up, or a transfer that did not finish, leaves the pages and the study alone.
TEST_F(MonitorCommandsViewTest, ARetrieveWithoutADownloadLeavesThePagesAlone) {
    for (const int dialogResult : {1, 2}) {
        SCOPED_TRACE(dialogResult);
        state.Calls.clear();
        monitors.DialogResult = dialogResult;
        Answer = 2;  // every question closed: the readings are given up
        pages.setCurrentWidget(calipers);
        view->DownloadStudy();
        EXPECT_TRUE(monitors.Saved.empty());
        EXPECT_EQ(pages.currentWidget(), calipers);
        EXPECT_FALSE(StudyFile().IsOpen());
        for (const char* call : {"LoadCalipers", "FillCaliperList"})
            EXPECT_EQ(std::count(state.Calls.begin(), state.Calls.end(), call), 0) << call;
    }
}

// Services and monitors put in later serve the road from then on; the configuration view is the services'.
TEST_F(MonitorCommandsViewTest, LaterServicesAndMonitorsServeTheRoad) {
    RecordingServices::State later;
    view->UseServices(std::make_unique<RecordingServices>(later));
    monitortest::ThreeReadings others;
    std::vector<std::string> otherCalls;
    others.Calls = &otherCalls;
    others.DialogResult = 2;
    view->UseMonitors(others);
    view->DownloadStudy();
    view->ViewMonitorConfig();
    EXPECT_TRUE(state.Calls.empty());
    EXPECT_EQ(otherCalls, std::vector<std::string>{"ShowDownloadDialog " + kMerlo2});
    EXPECT_EQ(later.Calls, (std::vector<std::string>{"WatchActivity off", "WatchActivity on",
                                                     "RestartAutoLogoff", "ViewMonitorConfig"}));
    EXPECT_EQ(&view->Road().Monitors(), &others);
}

}  // namespace
